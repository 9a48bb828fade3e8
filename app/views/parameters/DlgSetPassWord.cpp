/*
 * Asks for a drive password twice and writes it to the drive at OK. The two entries are first
 * compared and turned into a 16-bit value, and only an accepted value goes on to
 * WriteDrivePassword. A failure at either stage shows its message and leaves the dialog open with
 * the entries in place; success clears them and closes it.
 */
#include "app/views/parameters/DlgSetPassWord.h"

#include "app/controls/translate_dialog.h"
#include "app/model/drive_password.h"
#include "app/model/language_text.h"
#include "app/shell/shell_message.h"
#include "app/views/parameters/value_bits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* PasswordField(QWidget* parent, int id) {
  QLineEdit* edit = NumberedEdit(parent, id);
  edit->setEchoMode(QLineEdit::Password);
  // The pattern also matches an empty text, so an empty entry can reach CheckDrivePassword.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

}  // namespace

CDlgSetPassWord::CDlgSetPassWord(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgSetPassWord");
  setProperty(kDialogIdProperty, IDD);
  m_editPassword = PasswordField(this, 1153);
  m_editConfirm = PasswordField(this, 1156);
  auto* label1 = new QLabel(this);
  label1->setProperty(kCtrlIdProperty, 1213);
  auto* label2 = new QLabel(this);
  label2->setProperty(kCtrlIdProperty, 1214);
  QPushButton* cancel = nullptr;
  QBoxLayout* buttons = OkCancelRow(this, &m_pOk, &cancel);

  auto* form = new QFormLayout;
  form->addRow(label1, m_editPassword);
  form->addRow(label2, m_editConfirm);
  auto* all = new QVBoxLayout(this);
  all->addLayout(form);
  all->addLayout(buttons);

  setWindowTitle(Qs(GetLangText("IDD418_Title")));
  label1->setText(Qs(GetLangText("IDD418_1213")));
  label2->setText(Qs(GetLangText("IDD418_1214")));
  m_pOk->setText(Qs(GetLangText("IDD418_1")));
  cancel->setText(Qs(GetLangText("IDD418_2")));
  TranslateDialog(this, IDD);

  connect(m_pOk, &QPushButton::clicked, this, &CDlgSetPassWord::OnBnClickedOk);
}

// The entries do not outlive the dialog.
CDlgSetPassWord::~CDlgSetPassWord() { ClearEntries(); }

// May be called from the destructor: the fields are child widgets, which Qt deletes only later, in
// the base class destructor.
void CDlgSetPassWord::ClearEntries() {
  m_editPassword->clear();
  m_editConfirm->clear();
}

void CDlgSetPassWord::OnBnClickedOk() {
  std::uint16_t value = 0;
  // value is an output of the check and is used only after Accepted; the other results return
  // before the write.
  switch (CheckDrivePassword(m_editPassword->text().toStdString(), m_editConfirm->text().toStdString(), value)) {
    case enPasswordCheck::Different:
      ShowMessage(this, GetLangText("IDS_CDlgSetPassWord_str1"));
      return;
    case enPasswordCheck::TooLarge:
      ShowMessage(this, GetLangText("IDS_CDlgSetPassWord_str2"));
      return;
    case enPasswordCheck::Accepted:
      break;
  }
  // Without a drive nothing is written, and the case is reported like a failed write.
  const enPasswordWrite result = m_pMachine ? WriteDrivePassword(*m_pMachine, value) : enPasswordWrite::NoRegister;
  // A null key means there is nothing to report, and the dialog may close.
  if (const char* key = PasswordWriteMessage(result)) {
    ShowMessage(this, GetLangText(key));
    return;
  }
  ClearEntries();
  accept();
}
