/*
 * Keeps one 16-bit word, m_wNewValue, and shows it as bits, decimal and hexadecimal at once.
 * SetValue must come before exec, which fills the controls through OnInitDialog at each opening.
 * An edit of the bits or of either field is first turned into a word, and ShowNewValue then
 * spreads it to the other displays. The code's limits are tested against the finished word at OK.
 */
#include "app/views/parameters/DlgHex.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/model_tables.h"
#include "app/shell/shell_message.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// Sets the text by the widget's kind: a cast to the wrong kind gives null, so a widget that is
// neither label nor button is left alone.
void Relabel(QWidget* widget, const char* key) {
  const std::string text = GetLangText(key);
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(Qs(text));
  if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(Qs(text));
}

}  // namespace

CDlgHex::CDlgHex(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgHex");
  setProperty(kDialogIdProperty, IDD);
  setWindowTitle("Radix");
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(2);
  grid->addWidget(NumberedLabel(this, 1186, "Value"), 0, 0);
  m_oldBits.Create(this, grid, 0, kGivenBitIds, {});
  grid->addWidget(NumberedLabel(this, 1187, "New value"), 1, 0);
  m_newBits.Create(this, grid, 1, kNewBitIds, [this](int bit) { ToggleBit(bit); });
  // The given value is for comparison only: its bits have no click handler and are disabled as
  // well.
  for (int bit = 0; bit < 16; ++bit) m_oldBits.Button(bit)->setEnabled(false);

  auto* fields = new QGridLayout;
  m_editOldDec = NumberedEdit(this, 1151);
  m_editOldHex = NumberedEdit(this, 1152);
  m_editNewDec = NumberedEdit(this, 1155);
  m_editNewHex = NumberedEdit(this, 1156);
  m_editOldDec->setReadOnly(true);
  m_editOldHex->setReadOnly(true);
  fields->addWidget(NumberedLabel(this, 1188, "Decimal"), 0, 0);
  fields->addWidget(m_editOldDec, 0, 1);
  fields->addWidget(NumberedLabel(this, 1190, "Hexadecimal"), 0, 2);
  fields->addWidget(m_editOldHex, 0, 3);
  fields->addWidget(NumberedLabel(this, 1189, "Decimal"), 1, 0);
  fields->addWidget(m_editNewDec, 1, 1);
  fields->addWidget(NumberedLabel(this, 1191, "Hexadecimal"), 1, 2);
  fields->addWidget(m_editNewHex, 1, 3);
  fields->addWidget(NumberedLabel(this, 1192, "(new value)"), 1, 4);
  fields->addWidget(NumberedLabel(this, 1193, "(value)"), 0, 4);

  QBoxLayout* buttons = OkCancelRow(this, &m_pOk);
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addLayout(fields);
  all->addLayout(buttons);

  m_editNewHex->setValidator(new CWordValidator(m_editNewHex, true));
  // textEdited fires for the user's typing but not for setText, so the texts ShowNewValue writes
  // do not come back here as new input.
  connect(m_editNewDec, &QLineEdit::textEdited, this, [this] { OnEnChangeDec(); });
  connect(m_editNewHex, &QLineEdit::textEdited, this, [this] { OnEnChangeHex(); });
  connect(m_pOk, &QPushButton::clicked, this, &CDlgHex::OnBnClickedOk);
}

// Only stores the inputs; the controls keep their old contents until exec runs OnInitDialog.
void CDlgHex::SetValue(std::uint16_t raw, const std::string& model, const std::string& version, int code) {
  m_wOldValue = raw;
  m_strModel = model;
  m_strVersion = version;
  m_nCode = code;
}

int CDlgHex::exec() {
  OnInitDialog();
  return QDialog::exec();
}

// Splits the code into group and index and looks it up in the model's tables: 0x30005 is group 3,
// index 5. Returns null for an unknown model, a group out of range (a negative code gives a
// negative group) or an index at or past the group's count.
const tagFunCode* CDlgHex::Entry() const {
  const tagModelTables* tables = FindModelTables(m_strModel, m_strVersion);
  const int group = m_nCode >> 16, index = m_nCode & 0xFFFF;
  if (!tables || group < 0 || group >= FUN_GROUP_COUNT) return nullptr;
  const tagFunGroup& g = tables->groups[static_cast<std::size_t>(group)];
  return index < g.count ? &g.entries[static_cast<std::size_t>(index)] : nullptr;
}

void CDlgHex::OnInitDialog() {
  TranslateDialog(this, IDD);
  const tagFunCode* entry = Entry();
  m_code = entry ? RadixCodeOf(*entry) : tagRadixCode{};
  // The new value starts as the old one, so OK without an edit returns the word unchanged.
  m_wNewValue = m_wOldValue;
  m_oldBits.Show(m_wOldValue);
  m_newBits.Show(m_wNewValue);
  m_newBits.Enable(EnabledBits(m_code));
  // The validator depends on m_code, which may differ at each opening, so the previous one is
  // replaced. On the first opening the pointer is null and delete does nothing.
  delete m_pDecValidator;
  m_pDecValidator = new CWordValidator(m_editNewDec, false, m_code);
  m_editNewDec->setValidator(m_pDecValidator);
  m_editOldDec->setText(Qs(DecimalText(m_code, m_wOldValue)));
  m_editOldHex->setText(Qs(HexText(m_wOldValue)));
  m_editNewDec->setText(Qs(DecimalText(m_code, m_wNewValue)));
  m_editNewHex->setText(Qs(HexText(m_wNewValue)));
  // Nothing may be built for a code that is not written.
  m_editNewDec->setReadOnly(!m_code.writable);
  m_editNewHex->setReadOnly(!m_code.writable);
  m_pOk->setEnabled(m_code.writable);
  struct tagKey {
    int id;
    const char* key;
  };
  // The rows share captions: 1189 takes the text of 1188, 1191 that of 1190, and 1193 that of
  // 1192.
  static constexpr tagKey kKeys[] = {{1186, "IDD411_1186"}, {1187, "IDD411_1187"}, {1188, "IDD411_1188"},
                                     {1189, "IDD411_1188"}, {1190, "IDD411_1190"}, {1191, "IDD411_1190"},
                                     {1192, "IDD411_1192"}, {1193, "IDD411_1192"}, {1, "IDD411_1"},
                                     {2, "IDD411_2"}};
  for (QWidget* w : findChildren<QWidget*>()) {
    const QVariant id = w->property(kCtrlIdProperty);
    if (!id.isValid()) continue;
    for (const tagKey& k : kKeys)
      if (k.id == id.toInt()) Relabel(w, k.key);
  }
  setWindowTitle(Qs(GetLangText("IDD411_Title")));
}

// The field being typed in is skipped, since rewriting it would replace the user's text and move
// the caret. A null typedIn, as after a bit click, refreshes both fields.
void CDlgHex::ShowNewValue(const QLineEdit* typedIn) {
  m_newBits.Show(m_wNewValue);
  if (typedIn != m_editNewDec) m_editNewDec->setText(Qs(DecimalText(m_code, m_wNewValue)));
  if (typedIn != m_editNewHex) m_editNewHex->setText(Qs(HexText(m_wNewValue)));
}

void CDlgHex::ToggleBit(int bit) {
  if (!m_code.writable || bit < 0 || bit > 15) return;
  // XOR flips just this bit: 0x0005 with bit 1 gives 0x0007, and a second click restores 0x0005.
  m_wNewValue = static_cast<std::uint16_t>(m_wNewValue ^ (1u << bit));
  ShowNewValue(nullptr);
}

void CDlgHex::OnEnChangeDec() {
  const std::optional<std::uint16_t> word = WordFromDecimal(m_code, m_editNewDec->text().toStdString());
  if (!word) return;  // a lone '-' while a signed value is typed
  m_wNewValue = *word;
  ShowNewValue(m_editNewDec);
}

void CDlgHex::OnEnChangeHex() {
  const std::optional<std::uint16_t> word = WordFromHex(m_editNewHex->text().toStdString());
  // Text that gives no word leaves the last value, and the other displays, as they were.
  if (!word) return;
  m_wNewValue = *word;
  ShowNewValue(m_editNewHex);
}

// Refuses a code missing from the tables or a word outside its limits, and keeps the dialog open
// for another try. m_wNewValue follows the edits even if the dialog is then cancelled, so the
// caller must check the result of exec before using GetNewValue.
void CDlgHex::OnBnClickedOk() {
  if (!m_code.writable) return;
  const tagFunCode* entry = Entry();
  if (!entry || !WordWithinLimits(RadixCodeOf(*entry), m_wNewValue)) {
    ShowMessage(this, GetLangText("IDS_CDlgHex_str1"));
    return;
  }
  accept();
}
