#pragma once
// The software settings: time-outs and attempts of serial and Ethernet links, the automatic
// reconnection and its interval, the state-record interval and the periodic parameter refresh
// over Ethernet. OK checks every value first and writes only when all are good, through the
// settings writers (which push new time-outs and attempts into the queued tasks); a refused OK
// and Cancel change nothing.
#include <QDialog>

#include <memory>

namespace Ui {
class CDlgSet;
}

class CDlgSet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 416;
  static constexpr int IDC_COM_TIMEOUT = 1092;
  static constexpr int IDC_COM_RETRY = 1020;
  static constexpr int IDC_ETH_TIMEOUT = 1093;
  static constexpr int IDC_ETH_RETRY = 1021;
  static constexpr int IDC_RETRY_CONNECT = 1138;
  static constexpr int IDC_RETRY_TIME = 1089;
  static constexpr int IDC_SAVE_TIME = 1224;
  static constexpr int IDC_REFRESH = 1139;
  static constexpr int IDC_REFRESH_PERIOD = 1094;
  static constexpr int IDC_RESTORE_DEFAULTS = 1225;

  explicit CDlgSet(QWidget* parent = nullptr);
  ~CDlgSet() override;

  // OK: the checks, then the writes; the dialog closes only when every value was accepted.
  void accept() override;

  // After an accepted OK: the refresh period (FUNCODE-TIME) changed. The dialog has then already
  // dropped the current drive's periodic parameter reads and, unless the refresh is off, queued
  // them again with the new period.
  bool RefreshChanged() const { return m_bRefreshChanged; }

  void OnRetryConnectClicked();
  void OnRestoreDefaults();

 private:
  void ShowSettings();
  void SetTexts();

  std::unique_ptr<Ui::CDlgSet> ui;
  int m_nSaveTime = 0;
  bool m_bRefreshChanged = false;
};
