/*
 * Supplies the bit buttons, input checks and numbered controls from which the value dialogs are
 * put together. Array position k stands for bit k throughout, in the id tables, the click callback
 * and the enable mask; only the grid column runs the other way.
 */
#include "app/views/parameters/value_bits.h"

#include "app/controls/translate_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Bit 0 comes first, so the ids fall as the bit rises; they are not contiguous (1153 is followed
// by 1150), so an id cannot be computed from the bit.
const std::array<int, 16> kNewBitIds = {1154, 1153, 1150, 1149, 1148, 1147, 1146, 1145,
                                        1144, 1143, 1142, 1141, 1140, 1139, 1138, 1137};
const std::array<int, 16> kGivenBitIds = {1136, 1135, 1134, 1133, 1132, 1131, 1130, 1129,
                                          1128, 1127, 1126, 1125, 1124, 1123, 1122, 1121};

// Must run before Show and Enable, which use the button pointers without a check.
void CBitButtonRow::Create(QWidget* parent, QGridLayout* grid, int row, const std::array<int, 16>& ids,
                           std::function<void(int)> toggled) {
  for (int bit = 0; bit < 16; ++bit) {
    auto* button = new QPushButton("0", parent);
    button->setProperty(kCtrlIdProperty, ids[static_cast<std::size_t>(bit)]);
    button->setFixedWidth(26);
    // Keeps Enter with the dialog's default button even while a bit button has the focus.
    button->setAutoDefault(false);
    // Bit 15 lands in column 1 and bit 0 in column 16; column 0 is not used here.
    grid->addWidget(button, row, 16 - bit);
    if (toggled) QObject::connect(button, &QPushButton::clicked, parent, [toggled, bit] { toggled(bit); });
    m_buttons[static_cast<std::size_t>(bit)] = button;
  }
}

void CBitButtonRow::Show(std::uint16_t word) {
  for (int bit = 0; bit < 16; ++bit) Button(bit)->setText(QString::fromStdString(BitText(word, bit)));
}

// A mask of 0x0005 leaves only bits 0 and 2 clickable.
void CBitButtonRow::Enable(std::uint16_t mask) {
  for (int bit = 0; bit < 16; ++bit) Button(bit)->setEnabled((mask >> bit) & 1);
}

// input is changed in place, so the field itself shows the upper-case digits. Invalid makes the
// line edit refuse the keystroke.
QValidator::State CWordValidator::validate(QString& input, int&) const {
  if (m_hex) {
    input = input.toUpper();
    return WordFromHex(input.toStdString()) ? Acceptable : Invalid;
  }
  // A lone minus is no number yet; Intermediate lets it be typed but does not count as acceptable
  // input.
  if (m_code.isSigned && input == "-") return Intermediate;
  return WordFromDecimal(m_code, input.toStdString()) ? Acceptable : Invalid;
}

// OK is left unconnected, so the caller decides what its click does. ok must not be null, while
// cancelOut may be. The returned layout has no parent until the caller adds it to one.
QBoxLayout* OkCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancelOut) {
  auto* okButton = new QPushButton("OK", dialog);
  okButton->setProperty(kCtrlIdProperty, 1);
  okButton->setDefault(true);
  auto* cancel = new QPushButton("Cancel", dialog);
  cancel->setProperty(kCtrlIdProperty, 2);
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(okButton);
  row->addWidget(cancel);
  *ok = okButton;
  if (cancelOut) *cancelOut = cancel;
  return row;
}

QLineEdit* NumberedEdit(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setProperty(kCtrlIdProperty, id);
  return edit;
}

QLabel* NumberedLabel(QWidget* parent, int id, const char* text) {
  auto* label = new QLabel(text, parent);
  label->setProperty(kCtrlIdProperty, id);
  return label;
}
