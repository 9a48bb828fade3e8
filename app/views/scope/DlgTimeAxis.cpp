/*
 * Asks for the time span in seconds. The caller sets m_fTimeSpan and runs exec, which loads it
 * into the field; OnSpanChanged trims a too precise text while it is typed, and accept checks the
 * range. m_fTimeSpan changes only when the dialog is accepted, so after a cancel it still holds
 * the old span.
 */
#include "app/views/scope/DlgTimeAxis.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "app/scope/chart/osci_view_rules.h"
#include "app/shell/shell_message.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The template's dialog units in pixels of the dialog's font.
QRect DialogUnits(const QFontMetrics& fm, int x, int y, int w, int h) {
  // A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
  // font height. Integer division drops the rest: with a width of 7, x = 37 gives 259 / 4 = 64
  // pixels.
  const int cx = fm.averageCharWidth(), cy = fm.height();
  return QRect(x * cx / 4, y * cy / 8, w * cx / 4, h * cy / 8);
}

}  // namespace

CDlgTimeAxis::CDlgTimeAxis(QWidget* parent) : QDialog(parent) {
  setProperty(kDialogIdProperty, IDD);
  setWindowTitle("Time axis");
  const QFontMetrics fm(font());
  // Sizes are taken from the font at construction; a later font change does not rescale the
  // dialog.
  setFixedSize(DialogUnits(fm, 0, 0, 125, 94).size());

  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName("edit307");
  m_pEdit->setProperty(kCtrlIdProperty, IDC_SPAN);
  m_pEdit->setGeometry(DialogUnits(fm, 37, 30, 40, 14));
  auto* unit = new QLabel("s", this);
  unit->setObjectName("static1185");
  unit->setProperty(kCtrlIdProperty, IDC_UNIT);
  unit->setGeometry(DialogUnits(fm, 80, 32, 43, 12));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("button1");
  ok->setProperty(kCtrlIdProperty, 1);
  ok->setDefault(true);
  ok->setGeometry(DialogUnits(fm, 7, 66, 50, 20));
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("button2");
  cancel->setProperty(kCtrlIdProperty, 2);
  cancel->setGeometry(DialogUnits(fm, 68, 66, 50, 20));
  connect(ok, &QPushButton::clicked, this, &CDlgTimeAxis::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgTimeAxis::reject);
  // textChanged also fires for setText, so the text exec fills in and the text OnSpanChanged
  // shortens are both checked.
  connect(m_pEdit, &QLineEdit::textChanged, this, &CDlgTimeAxis::OnSpanChanged);
  // Comes last, when the controls exist and carry their ids.
  TranslateDialog(this, IDD);
}

// The field is filled only here, so showing the dialog by another route would leave it empty.
int CDlgTimeAxis::exec() {
  // Two decimals are shown, so 1.5 appears as "1.50", and a span with more decimals is rounded if
  // accepted unchanged.
  m_pEdit->setText(QString::asprintf("%.2f", static_cast<double>(m_fTimeSpan)));
  m_pEdit->setFocus();
  m_pEdit->selectAll();
  return QDialog::exec();
}

// Shortening the text calls this method again from within setText; the nesting ends at the first
// text that passes, each round being one character shorter.
void CDlgTimeAxis::OnSpanChanged() {
  const QString text = m_pEdit->text();
  if (!TimeAxisTextTooPrecise(text.toStdString())) return;
  ShowMessage(this, GetLangText("IDS_CDlgTimeAxis_str3"), QMessageBox::Warning);
  // The last character goes again; a text still too precise warns once more.
  m_pEdit->setText(text.left(text.size() - 1));
  // Reads the length from the field, not from text, because nested calls may have removed further
  // characters.
  m_pEdit->setCursorPosition(static_cast<int>(m_pEdit->text().size()));
}

// Both refusals return without calling the base class, which keeps the dialog open with the typed
// text for correction.
void CDlgTimeAxis::accept() {
  const double span = TextToDouble(m_pEdit->text().toStdString());
  switch (CheckTimeAxisSpan(span)) {
    case enTimeAxisCheck::NotPositive:
      ShowMessage(this, GetLangText("IDS_CDlgTimeAxis_str1"), QMessageBox::Warning);
      return;
    case enTimeAxisCheck::TooLong:
      ShowMessage(this, FormatLangText("IDS_CDlgTimeAxis_str2", static_cast<int>(kOsciMaxSpanSec)),
                  QMessageBox::Warning);
      return;
    case enTimeAxisCheck::Ok: break;
  }
  // Stored before the base call, so the new span is in place when the accepted signal goes out and
  // exec returns.
  m_fTimeSpan = static_cast<float>(span);
  QDialog::accept();
}
