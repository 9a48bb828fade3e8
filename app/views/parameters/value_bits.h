#pragma once
// What the two value dialogs share: a row of 16 bit buttons (bit 15 on the left, each showing
// "1" or "0", numbered by the dialogs' control table) and the validators of their decimal and
// hexadecimal fields, which take a text only while it stands for a 16-bit word, so digits
// beyond the word are refused as they are typed.
#include "app/model/radix_value.h"

#include <QValidator>

#include <array>
#include <cstdint>
#include <functional>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Control ids of the bit buttons, index = bit.
extern const std::array<int, 16> kNewBitIds;
extern const std::array<int, 16> kGivenBitIds;

class CBitButtonRow {
 public:
  // The buttons go into row of the grid, columns 1 to 16; a click on bit k calls toggled(k).
  void Create(QWidget* parent, QGridLayout* grid, int row, const std::array<int, 16>& ids,
              std::function<void(int)> toggled);
  void Show(std::uint16_t word);
  void Enable(std::uint16_t mask);
  QPushButton* Button(int bit) const { return m_buttons[static_cast<std::size_t>(bit)]; }

 private:
  std::array<QPushButton*, 16> m_buttons{};
};

// Decimal digits that read as a word of the code (a leading '-' for a signed code, alone while
// typing), or, with hex set, hexadecimal digits up to FFFF, turned into upper case.
class CWordValidator : public QValidator {
 public:
  CWordValidator(QObject* parent, bool hex, tagRadixCode code = {}) : QValidator(parent), m_hex(hex), m_code(code) {}
  State validate(QString& input, int& pos) const override;

 private:
  bool m_hex;
  tagRadixCode m_code;
};

// The OK (control 1) and Cancel (2) buttons at the right of a row; OK is the default button,
// Cancel rejects the dialog.
QBoxLayout* OkCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel = nullptr);
// An edit control and a label numbered with their control ids.
QLineEdit* NumberedEdit(QWidget* parent, int id);
QLabel* NumberedLabel(QWidget* parent, int id, const char* text = "");
