#pragma once
// The radix dialog: the raw value of one function code of the current drive, bit by bit next to
// its decimal and hexadecimal forms, and a new value built from the bits or typed in either
// form within the code's limits. It talks to no drive: OK hands the new value to the caller,
// which commits it. A code that may not be written shows its value and takes nothing.
#include "app/model/radix_value.h"
#include "app/views/parameters/value_bits.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

class CDlgHex : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 411;

  explicit CDlgHex(QWidget* parent = nullptr);

  // Before the dialog is shown: the raw value, the drive's model and table version, and the
  // code as group << 16 | index.
  void SetValue(std::uint16_t raw, const std::string& model, const std::string& version, int code);
  int exec() override;
  std::uint16_t GetNewValue() const { return m_wNewValue; }

  void ToggleBit(int bit);
  void OnEnChangeDec();
  void OnEnChangeHex();
  void OnBnClickedOk();

  QPushButton* NewBit(int bit) const { return m_newBits.Button(bit); }
  QPushButton* GivenBit(int bit) const { return m_oldBits.Button(bit); }
  QLineEdit* NewDec() const { return m_editNewDec; }
  QLineEdit* NewHex() const { return m_editNewHex; }
  QLineEdit* OldDec() const { return m_editOldDec; }
  QLineEdit* OldHex() const { return m_editOldHex; }
  QPushButton* OkButton() const { return m_pOk; }

 private:
  void OnInitDialog();
  const tagFunCode* Entry() const;
  // The bits and the field not being typed in show the new value.
  void ShowNewValue(const QLineEdit* typedIn);

  std::uint16_t m_wOldValue = 0;
  std::uint16_t m_wNewValue = 0;
  int m_nCode = 0;
  std::string m_strModel;
  std::string m_strVersion;
  tagRadixCode m_code;
  CBitButtonRow m_oldBits;
  CBitButtonRow m_newBits;
  QLineEdit* m_editOldDec = nullptr;
  QLineEdit* m_editOldHex = nullptr;
  QLineEdit* m_editNewDec = nullptr;
  QLineEdit* m_editNewHex = nullptr;
  QPushButton* m_pOk = nullptr;
  CWordValidator* m_pDecValidator = nullptr;
};
