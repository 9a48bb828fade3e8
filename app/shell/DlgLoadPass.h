#pragma once
// Changing the login password: the old password must verify and the new one must be typed
// twice alike; the new one is then stored and read back. A settings file that could not be
// written keeps the dialog open with a message.
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class CDlgLoadPass;
}

class CDlgLoadPass : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 437;
  static constexpr int IDC_EDIT_NEW = 1130;
  static constexpr int IDC_EDIT_REPEAT = 1131;
  static constexpr int IDC_EDIT_OLD = 1228;

  explicit CDlgLoadPass(QWidget* parent = nullptr);
  ~CDlgLoadPass() override;

  void accept() override;

 private:
  std::unique_ptr<Ui::CDlgLoadPass> ui;
  std::string m_strNew;
  std::string m_strOld;
  std::string m_strRepeat;
};
