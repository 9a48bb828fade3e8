#pragma once
// The login dialog: one password edit. A verified entry sets g_bLoggedIn and ends with OK;
// an empty or wrong entry keeps it open with a message. After a wrong entry OK stays disabled
// for the login delay.
#include <QDialog>

#include <memory>

namespace Ui {
class CDlgLoading;
}

class CDlgLoading : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 438;
  static constexpr int IDC_EDIT_PASSWORD = 1129;

  explicit CDlgLoading(QWidget* parent = nullptr);
  ~CDlgLoading() override;

  void accept() override;

 private:
  std::unique_ptr<Ui::CDlgLoading> ui;
  std::string m_strPassword;
};
