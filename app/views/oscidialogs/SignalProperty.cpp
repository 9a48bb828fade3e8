/*
 * Edits one oscilloscope channel: its limits, its colour and a shift of its curve. OnInitDialog
 * fills the fields from OpenSignalProperty and remembers the opening state in m_opened and
 * m_crOpen. OK compares the fields with that state and passes everything to ApplySignalProperty,
 * whose result decides whether the dialog closes. The shift buttons are a separate way out that
 * closes the dialog without applying the fields. The colour is the one value written to the shared
 * store as soon as it is chosen.
 */
#include "app/views/oscidialogs/SignalProperty.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/views/oscidialogs/osci_dialog_boxes.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/param_values.h"
#include "app/model/settings.h"
#include "app/scope/commands/osci_project_drives.h"

namespace {

QLabel* NumberedLabel(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  label->setProperty(kCtrlIdProperty, id);
  return label;
}

// Gives up autoDefault so that Enter goes to OK, which the constructor makes the default button.
QPushButton* NumberedButton(QWidget* parent, int id) {
  auto* button = new QPushButton(parent);
  button->setProperty(kCtrlIdProperty, id);
  button->setAutoDefault(false);
  return button;
}

QString Lang(const char* key) { return QString::fromStdString(GetLangText(key)); }

}  // namespace

// The slot indexes g_OsciStore.Channel without a range check, so the caller must pass a valid one.
CSignalProperty::CSignalProperty(int slot, std::function<void()> saveChannelFile, QWidget* parent)
    : QDialog(parent),
      m_nSlot(slot),
      m_bZoomLimits(g_OsciStore.bZoomApplied != 0),
      m_saveChannelFile(std::move(saveChannelFile)),
      m_labelName(new QLabel(this)),
      m_editUpper(new QLineEdit(this)),
      m_editLower(new QLineEdit(this)),
      m_editShift(new QLineEdit(this)),
      m_editWidth(new QLineEdit(this)),
      m_comboStyle(new QComboBox(this)),
      m_buttonLeft(NumberedButton(this, 1142)),
      m_buttonRight(NumberedButton(this, 1178)) {
  auto* grid = new QGridLayout(this);
  grid->addWidget(NumberedLabel(this, 1159), 0, 0);
  grid->addWidget(m_labelName, 0, 1, 1, 2);
  grid->addWidget(NumberedLabel(this, 1157), 1, 0);
  grid->addWidget(m_editUpper, 1, 1);
  grid->addWidget(NumberedLabel(this, 1162), 1, 2);
  grid->addWidget(NumberedLabel(this, 1158), 2, 0);
  grid->addWidget(m_editLower, 2, 1);
  grid->addWidget(NumberedLabel(this, 1163), 2, 2);
  QPushButton* colour = NumberedButton(this, 1166);
  grid->addWidget(colour, 3, 0, 1, 3);
  auto* shiftLabel = new QLabel(Lang("IDD406_1167"), this);
  grid->addWidget(shiftLabel, 4, 0);
  grid->addWidget(m_editShift, 4, 1);
  grid->addWidget(m_buttonLeft, 5, 0);
  grid->addWidget(m_buttonRight, 5, 1);
  // Pen width and style: kept by the dialog, never shown.
  QLabel* widthLabel = NumberedLabel(this, 1164);
  QLabel* styleLabel = NumberedLabel(this, 1165);
  // The casts give the list a single element type, which a braced list in a range-for needs.
  for (QWidget* w : {static_cast<QWidget*>(widthLabel), static_cast<QWidget*>(styleLabel),
                     static_cast<QWidget*>(m_editWidth), static_cast<QWidget*>(m_comboStyle)})
    w->hide();
  QPushButton* ok = NumberedButton(this, 1);
  QPushButton* cancel = NumberedButton(this, 2);
  ok->setDefault(true);
  grid->addWidget(ok, 6, 1);
  grid->addWidget(cancel, 6, 2);
  connect(colour, &QPushButton::clicked, this, &CSignalProperty::OnColour);
  // Both buttons share OnShift; the argument is true for left and false for right.
  connect(m_buttonLeft, &QPushButton::clicked, this, [this] { OnShift(true); });
  connect(m_buttonRight, &QPushButton::clicked, this, [this] { OnShift(false); });
  connect(ok, &QPushButton::clicked, this, &CSignalProperty::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CSignalProperty::~CSignalProperty() = default;

bool CSignalProperty::Run(int slot, std::function<void()> saveChannelFile, QWidget* parent) {
  // OnInitDialog has to run before exec, since the constructor leaves the fields empty.
  CSignalProperty dialog(slot, std::move(saveChannelFile), parent);
  dialog.OnInitDialog();
  return dialog.exec() == QDialog::Accepted;
}

void CSignalProperty::OnInitDialog() {
  TranslateDialog(this, kTemplate);
  // Set after TranslateDialog, so these are the texts that stay on the two buttons.
  m_buttonLeft->setText(Lang("IDD406_1168"));
  m_buttonRight->setText(Lang("IDD406_1169"));
  m_editShift->setText("0");
  m_opened = OpenSignalProperty(m_nSlot, m_bZoomLimits, g_bOsciHistoryShown != 0, AnyDriveSampling());
  // The shift controls are enabled or disabled together, as OpenSignalProperty decides from the
  // zoom, history and sampling states.
  for (QWidget* w : {static_cast<QWidget*>(m_buttonLeft), static_cast<QWidget*>(m_buttonRight),
                     static_cast<QWidget*>(m_editShift)})
    w->setEnabled(m_opened.shiftEnabled);
  m_labelName->setText(QString::fromStdString(m_opened.name));
  m_editUpper->setText(QString::fromStdString(m_opened.upper));
  m_editLower->setText(QString::fromStdString(m_opened.lower));
  m_editWidth->setText(QString::fromStdString(m_opened.width));
  m_comboStyle->clear();
  m_comboStyle->addItem(Lang("IDS_CSignalProperty_str1"));
  m_comboStyle->addItem(Lang("IDS_CSignalProperty_str2"));
  m_comboStyle->setCurrentIndex(m_opened.style);
  // Read back because the combo box has only two entries. A stored style of 5 would leave it at
  // -1, and comparing 5 with -1 on OK would look like a change the user never made.
  m_opened.style = m_comboStyle->currentIndex();
  // Kept because OnColour overwrites the channel's colour directly; without it OK could not tell
  // that the colour had changed.
  m_crOpen = g_OsciStore.Channel[m_nSlot].crColour;
}

// Collects the fields as plain text, without checking them; the hidden width and style are
// included.
tagSignalPropertyEntry CSignalProperty::Entry() const {
  return {m_editUpper->text().toStdString(), m_editLower->text().toStdString(), m_editWidth->text().toStdString(),
          m_comboStyle->currentIndex()};
}

void CSignalProperty::OnBnClickedOk() {
  const tagSignalPropertyEntry entry = Entry();
  // Compares the opening state with the current fields and colour; g_bOsciRunning also enters into
  // the decision.
  const bool changed =
      SignalPropertyChanged(m_opened, entry, m_crOpen, g_OsciStore.Channel[m_nSlot].crColour, g_bOsciRunning != 0);
  std::string failed;
  // Only Done closes the dialog. The other results leave it open with the user's entries in place,
  // and failed receives the name of the file that could not be written.
  switch (ApplySignalProperty(m_nSlot, m_bZoomLimits, g_bOsciHistoryShown != 0, changed, entry, Drives(),
                              ProjectPath(), m_saveChannelFile, &failed)) {
    case enSignalPropertyResult::Done:
      accept();
      return;
    case enSignalPropertyResult::LimitsRefused:
      ShowMessage(GetLangText("IDS_CSignalProperty_str3"));
      return;
    case enSignalPropertyResult::WidthRefused:
      // The width field is hidden, so the user could not correct it. It is set to 1 and the next
      // OK works with that value.
      m_editWidth->setText("1");
      return;
    case enSignalPropertyResult::RangeFileFailed:
      // The dialog stays open; the user is told which file could not be written.
      ShowMessage(FormatLangText("IDS_CFormviewOsciView_str4", failed));
      return;
  }
}

void CSignalProperty::OnColour() {
  COLORREF colour = 0;
  // Written to the shared channel at once; a cancelled chooser leaves the colour alone.
  if (ChooseColour(colour)) g_OsciStore.Channel[m_nSlot].crColour = colour;
}

void CSignalProperty::OnShift(bool left) {
  // The shift is carried out here and not on OK. A refused one shows a message and keeps the
  // dialog open.
  if (!OsciShiftRing(m_nSlot, TextToDouble(m_editShift->text().toStdString()), left)) {
    ShowMessage(GetLangText("IDD406_1170"));
    return;
  }
  // Closes as accepted without calling ApplySignalProperty, so edits to the limits in the same
  // session are not taken over.
  accept();
}

bool CSignalProperty::ChooseColour(COLORREF& colour) { return ChooseOsciColour(this, colour); }

void CSignalProperty::ShowMessage(const std::string& text) { ShowOsciMessage(this, text); }

IOsciProjectDrives& CSignalProperty::Drives() { return ProjectOsciFileDrives(); }

std::string CSignalProperty::ProjectPath() const { return GetProjectPath(); }

// True as soon as one drive is sampling; an empty drive list gives false.
bool CSignalProperty::AnyDriveSampling() const {
  for (const CMachine* drive : g_DriveList)
    if (drive->m_bOsciSampling.load()) return true;
  return false;
}
