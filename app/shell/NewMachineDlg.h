#pragma once
// Describes one drive, or a range of drives, to add to the project: model and parameter-table
// version from the loaded tables, link kind, name and link settings. One drive is checked against
// the project's drives and returned as typed. For a range of stations or IPv4 addresses the link
// is searched, every drive that answered is named from the drive-name counter, and the user
// chooses among them in the search result.
//
// Use: construct, SetNameCounter(the project's counter), exec(). On QDialog::Accepted the first
// GetRecordCount() records of GetRecords() are the drives to add, in order (possibly none), and
// GetNameCounter() is the counter to store in the project; on Rejected nothing is to be added.
// The dialog adds nothing itself.
#include "filebase/ConverterInfo.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CNewMachineDlg;
}

class CNewMachineDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 421;
  static constexpr int kMaxRecords = 256;  // as many as a project may have drives
  static constexpr int kMaxStation = 247;
  static constexpr int kSerialPortCount = 6;
  // The texts the link-kind list compares; the Ethernet entry is shown as "Ethernet".
  static constexpr const char* kSerialKindText = "COM";
  static constexpr const char* kEthernetKindText = "Enternet";

  explicit CNewMachineDlg(QWidget* parent = nullptr);
  ~CNewMachineDlg() override;

  void SetNameCounter(std::int32_t counter) { m_nameCounter = counter; }
  std::int32_t GetNameCounter() const { return m_nameCounter; }
  int GetRecordCount() const { return m_recordCount; }
  const std::vector<tagConverterInfo>& GetRecords() const { return m_records; }

  // The handlers of the dialog's controls (public so that tests drive them as the user does).
  void OnInitDialog();
  void OnModelChanged();
  void OnLinkKindChanged();
  void OnVersionChanged();
  void OnPortChanged();
  void OnOscPortChanged();
  void OnAddSingle();
  void OnAddMultiple();
  void OnStartIpChanged();
  void OnEndIpChanged();
  void OnStartAddressChanged();
  void OnBnClickedOk();
  void accept() override { OnBnClickedOk(); }

 protected:
  // Swallows the characters a drive name may not hold before any control sees them.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;

 private:
  void SetTexts();
  void ShowSerialLayout();
  void ShowEthernetLayout();
  void PlaceLinkGroups(int basicHeight, int detailTop, int detailHeight, int radioOffset, int buttonsTop,
                       int dialogHeight);
  void Refuse(const char* key);
  // Steps of OK: the entries into record 0 (false after a refusal), the range, the search.
  bool ReadEntries(tagConverterInfo& record);
  bool ReadRange(const tagConverterInfo& record, int& n);
  void SearchRange(const tagConverterInfo& record, int n);

  std::int32_t m_nameCounter = 1;
  std::int32_t m_recordCount = 0;
  std::vector<tagConverterInfo> m_records;
  std::unique_ptr<Ui::CNewMachineDlg> ui;
  bool m_bResized = false;
};
