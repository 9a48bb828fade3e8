/*
 * Takes a reference value as decimal text and checks it against the caller's range. In hexadecimal
 * mode the bits, the decimal field and the hexadecimal field all show m_nValue, and an edit of one
 * refreshes the others. Otherwise only the decimal field is in use and m_nValue stays 0. OK reads
 * the decimal field in both modes, so that field must be kept current. The kind and the range must
 * be set before exec.
 */
#include "app/views/parameters/DlgSetHex.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "app/shell/shell_message.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// Outside hexadecimal mode: digits, a '-' only in front, a '.' only after something and once.
const QRegularExpression kDecimalText("-?[0-9]*|(-|-?[0-9]+)\\.[0-9]*");
// A text the range check can read: at least one digit.
const QRegularExpression kNumberText(QRegularExpression::anchoredPattern("-?([0-9]+|[0-9]*\\.[0-9]+|[0-9]+\\.)"));

}  // namespace

CDlgSetHex::CDlgSetHex() : QDialog(nullptr) {
  setObjectName("CDlgSetHex");
  setProperty(kDialogIdProperty, IDD);
  auto* box = new QGroupBox(this);
  box->setProperty(kCtrlIdProperty, 1215);
  auto* grid = new QGridLayout(box);
  grid->setHorizontalSpacing(2);
  auto* bitsLabel = NumberedLabel(box, 1192);
  grid->addWidget(bitsLabel, 0, 0);
  m_bits.Create(box, grid, 0, kNewBitIds, [this](int bit) { ToggleBit(bit); });
  m_editDec = NumberedEdit(this, 1155);
  m_editHex = NumberedEdit(this, 1156);
  auto* decLabel = NumberedLabel(this, 1188);
  auto* hexLabel = NumberedLabel(this, 1190);
  auto* fields = new QGridLayout;
  fields->addWidget(decLabel, 0, 0);
  fields->addWidget(m_editDec, 0, 1);
  fields->addWidget(hexLabel, 0, 2);
  fields->addWidget(m_editHex, 0, 3);
  QBoxLayout* buttons = OkCancelRow(this, &m_pOk, &m_pCancel);
  auto* all = new QVBoxLayout(this);
  all->addWidget(box);
  all->addLayout(fields);
  all->addLayout(buttons);

  m_editHex->setValidator(new CWordValidator(m_editHex, true));
  connect(m_editDec, &QLineEdit::textEdited, this, [this] { OnEnChangeDec(); });
  connect(m_editHex, &QLineEdit::textEdited, this, [this] { OnEnChangeHex(); });
  connect(m_pOk, &QPushButton::clicked, this, &CDlgSetHex::OnBnClickedOk);

  struct tagKey {
    QWidget* widget;
    const char* key;
  };
  for (const tagKey& k : {tagKey{box, "IDD426_2000"}, tagKey{decLabel, "IDD426_1188"},
                          tagKey{hexLabel, "IDD426_1190"}, tagKey{bitsLabel, "IDD426_1192"},
                          tagKey{m_pOk, "IDD426_1"}, tagKey{m_pCancel, "IDD426_2"}}) {
    const QString text = Qs(GetLangText(k.key));
    // Each widget is one of these three kinds, so exactly one of the casts succeeds.
    if (auto* g = qobject_cast<QGroupBox*>(k.widget)) g->setTitle(text);
    if (auto* l = qobject_cast<QLabel*>(k.widget)) l->setText(text);
    if (auto* b = qobject_cast<QPushButton*>(k.widget)) b->setText(text);
  }
  setWindowTitle(Qs(GetLangText("IDD426_Title")));
}

int CDlgSetHex::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CDlgSetHex::OnInitDialog() {
  TranslateDialog(this, IDD);
  // The mode decides what may be typed: whole 16-bit words in hexadecimal mode, otherwise a text
  // with an optional sign and decimal point.
  if (HexMode()) {
    m_editDec->setValidator(new CWordValidator(m_editDec, false));
  } else {
    m_editDec->setValidator(new QRegularExpressionValidator(kDecimalText, m_editDec));
  }
  // Each opening starts from 0, not from the value entered last time.
  m_nValue = 0;
  m_editDec->setText("0");
  m_editHex->setText("0");
  m_bits.Show(0);
  m_bits.Enable(HexMode() ? 0xFFFF : 0);
  m_editHex->setEnabled(HexMode());
}

void CDlgSetHex::ShowValue(const QLineEdit* typedIn) {
  // The fields show the low 16 bits as an unsigned number: with all bits set the decimal field
  // reads 65535, not -1.
  const auto word = static_cast<std::uint16_t>(m_nValue);
  m_bits.Show(word);
  if (typedIn != m_editDec) m_editDec->setText(QString::number(word));
  if (typedIn != m_editHex) m_editHex->setText(Qs(HexText(word)));
}

void CDlgSetHex::ToggleBit(int bit) {
  if (!HexMode() || bit < 0 || bit > 15) return;
  // Flips one bit: 8 with bit 3 becomes 0, and the next click makes it 8 again.
  m_nValue ^= 1 << bit;
  ShowValue(nullptr);
}

void CDlgSetHex::OnEnChangeDec() {
  if (!HexMode()) return;  // the decimal text stands as typed
  const std::optional<std::uint16_t> word = WordFromDecimal({}, m_editDec->text().toStdString());
  if (!word) return;
  m_nValue = *word;
  ShowValue(m_editDec);
}

void CDlgSetHex::OnEnChangeHex() {
  const std::optional<std::uint16_t> word = WordFromHex(m_editHex->text().toStdString());
  // An unreadable text changes nothing, so the last good value stands.
  if (!word) return;
  m_nValue = *word;
  ShowValue(m_editHex);
}

void CDlgSetHex::OnBnClickedOk() {
  const QString text = m_editDec->text();
  const double x = TextToDouble(text.toStdString());
  // The pattern refuses an empty text or a lone '-', which hold no number. The small margin keeps
  // rounding from refusing a value at the limit: with a maximum of 50, 50.000005 passes and
  // 50.00002 does not.
  if (!kNumberText.match(text).hasMatch() || x < m_dMin - 0.00001 || x > m_dMax + 0.00001) {
    ShowMessage(this, GetLangText("IDS_CDlgHex_str2"));
    return;
  }
  // Stored as typed and only after the check, so a cancelled dialog leaves the text of the last OK
  // in place.
  m_strText = text.toStdString();
  accept();
}
