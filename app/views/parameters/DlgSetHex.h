#pragma once
// The value-entry dialog of the control panel's reference value: a decimal text within a
// minimum and a maximum; for a hexadecimal code the value can also be built bit by bit or typed
// in hexadecimal. It talks to no drive: OK hands the decimal text to the caller.
#include "app/views/parameters/value_bits.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

class CDlgSetHex : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 426;

  CDlgSetHex();

  // Set by the caller before the dialog is shown: the code's kind (2 hexadecimal) and the
  // accepted range of the decimal value.
  int m_nKind = 0;
  double m_dMax = 0;
  double m_dMin = 0;

  int exec() override;
  // The decimal text after OK.
  std::string GetText() const { return m_strText; }

  void ToggleBit(int bit);
  void OnEnChangeDec();
  void OnEnChangeHex();
  void OnBnClickedOk();

  QPushButton* Bit(int bit) const { return m_bits.Button(bit); }
  QLineEdit* DecEdit() const { return m_editDec; }
  QLineEdit* HexEdit() const { return m_editHex; }
  QPushButton* OkButton() const { return m_pOk; }

 private:
  void OnInitDialog();
  bool HexMode() const { return m_nKind == 2; }
  void ShowValue(const QLineEdit* typedIn);

  int m_nValue = 0;
  std::string m_strText;
  CBitButtonRow m_bits;
  QLineEdit* m_editDec = nullptr;
  QLineEdit* m_editHex = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
};
