#pragma once
// The drive password dialog: a number from 0 to 65535 typed twice (digits only, hidden) and
// written straight to the drive's password parameter. OK ends the dialog only once the write
// is queued; the drive's answer comes later as a message box of its own.
#include <QDialog>

class CMachine;
class QLineEdit;
class QPushButton;

class CDlgSetPassWord : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 418;

  explicit CDlgSetPassWord(QWidget* parent = nullptr);
  ~CDlgSetPassWord() override;

  CMachine* m_pMachine = nullptr;  // the drive that receives the password

  void OnBnClickedOk();
  QLineEdit* PasswordEdit() const { return m_editPassword; }
  QLineEdit* ConfirmEdit() const { return m_editConfirm; }
  QPushButton* OkButton() const { return m_pOk; }

 private:
  void ClearEntries();

  QLineEdit* m_editPassword = nullptr;
  QLineEdit* m_editConfirm = nullptr;
  QPushButton* m_pOk = nullptr;
};
