/*
 * Edits the oscilloscope colours and the auto-save settings on working copies held in the dialog's
 * members. OnInitDialog loads the copies from the globals, so it must run after construction and
 * before the dialog is used, as Run does. The colour buttons, the check box and the folder browser
 * change only the copies. OnBnClickedSave moves them to the globals, writes the colour file into
 * the project's folder and calls the callback so that the caller can react.
 */
#include "app/views/oscidialogs/DlgColorSet.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/model/language_text.h"
#include "app/views/oscidialogs/osci_dialog_boxes.h"
#include "app/model/settings.h"
#include "app/scope/osci_store.h"
#include "app/scope/settings/color_set_file.h"
#include "app/scope/settings/osci_paths.h"

namespace {

QString Lang(const char* key) { return QString::fromStdString(GetLangText(key)); }

}  // namespace

CDlgColorSet::CDlgColorSet(std::function<void()> colorsSaved, QWidget* parent)
    : QDialog(parent),
      m_colorsSaved(std::move(colorsSaved)),
      m_btnAutoSave(new QCheckBox(this)),
      m_editSaveDir(new QLineEdit(this)),
      m_btnSaveDir(new QPushButton(this)) {
  auto* layout = new QGridLayout(this);
  // Returns the box for the outer layout together with the grid inside it for the buttons.
  const auto group = [this](const char* key) {
    auto* box = new QGroupBox(Lang(key), this);
    return std::pair{box, new QGridLayout(box)};
  };
  // The id is captured by value, as the lambda outlives this call; it is the key that ColourOf
  // maps to a field.
  const auto colourButton = [this](int id, const char* key) {
    auto* b = new QPushButton(Lang(key), this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, id] { OnChooseColour(id); });
    return b;
  };
  auto [background, backgroundGrid] = group("CDlgColorSet_106");
  backgroundGrid->addWidget(colourButton(1142, "CDlgColorSet_107"), 0, 0);
  backgroundGrid->addWidget(colourButton(1178, "CDlgColorSet_108"), 0, 1);
  auto [lines, linesGrid] = group("CDlgColorSet_109");
  linesGrid->addWidget(colourButton(1237, "CDlgColorSet_110"), 0, 0);
  linesGrid->addWidget(colourButton(1238, "CDlgColorSet_111"), 0, 1);
  linesGrid->addWidget(colourButton(1239, "CDlgColorSet_112"), 0, 2);
  auto [storage, storageGrid] = group("CDlgColorSet_113");
  m_btnAutoSave->setText(Lang("CDlgColorSet_114"));
  m_btnSaveDir->setText(Lang("CDlgColorSet_115"));
  m_btnSaveDir->setAutoDefault(false);
  // The folder cannot be typed; the text changes only through OnInitDialog and OnBrowse, which
  // keep it equal to m_strSaveDir.
  m_editSaveDir->setEnabled(false);
  storageGrid->addWidget(m_btnAutoSave, 0, 0, 1, 2);
  storageGrid->addWidget(m_editSaveDir, 1, 0);
  storageGrid->addWidget(m_btnSaveDir, 1, 1);
  auto* save = new QPushButton(Lang("CDlgColorSet_104"), this);
  auto* close = new QPushButton(Lang("CDlgColorSet_105"), this);
  // Save is the default button, and the others give up autoDefault, so that Enter does not trigger
  // one of them.
  save->setDefault(true);
  close->setAutoDefault(false);
  layout->addWidget(background, 0, 0, 1, 2);
  layout->addWidget(lines, 1, 0, 1, 2);
  layout->addWidget(storage, 2, 0, 1, 2);
  layout->addWidget(save, 3, 0);
  layout->addWidget(close, 3, 1);
  setWindowTitle(Lang("CDlgColorSet_103"));
  connect(m_btnAutoSave, &QCheckBox::toggled, this, &CDlgColorSet::OnAutoSave);
  connect(m_btnSaveDir, &QPushButton::clicked, this, &CDlgColorSet::OnBrowse);
  connect(save, &QPushButton::clicked, this, &CDlgColorSet::OnBnClickedSave);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgColorSet::~CDlgColorSet() = default;

bool CDlgColorSet::Run(std::function<void()> colorsSaved, QWidget* parent) {
  // The callback is moved on, so it is empty in this method from here on.
  CDlgColorSet dialog(std::move(colorsSaved), parent);
  dialog.OnInitDialog();
  return dialog.exec() == QDialog::Accepted;
}

void CDlgColorSet::OnInitDialog() {
  // Reduced to 0 or 1: a stored 5 becomes 1.
  m_bAutoSave = g_bOsciAutoSave != 0 ? 1 : 0;
  m_strSaveDir = g_strOsciAutoSaveDir;
  m_btnAutoSave->setChecked(m_bAutoSave != 0);
  m_editSaveDir->setText(QString::fromStdString(m_strSaveDir));
  // Set directly because toggled fires only on a change. With a stored 0 the box is already clear,
  // OnAutoSave is not called, and the browse button would stay enabled.
  m_btnSaveDir->setEnabled(m_bAutoSave != 0);
  m_clrBackground = g_crOsciBackground;
  m_clrSurround = g_crOsciSurround;
  m_clrFont = g_crOsciFont;
  m_clrRuler = g_crOsciRuler;
  m_clrGrid = g_crOsciGrid;
}

void CDlgColorSet::OnAutoSave(bool on) {
  m_bAutoSave = on ? 1 : 0;
  m_btnSaveDir->setEnabled(on);
}

// Maps a button number to the working copy it edits, or null for an unknown number. Grid is 1238
// and ruler 1239, the reverse of the order in which the members are declared.
COLORREF* CDlgColorSet::ColourOf(int buttonId) {
  switch (buttonId) {
    case 1142: return &m_clrBackground;
    case 1178: return &m_clrSurround;
    case 1237: return &m_clrFont;
    case 1238: return &m_clrGrid;
    case 1239: return &m_clrRuler;
  }
  return nullptr;
}

void CDlgColorSet::OnChooseColour(int buttonId) {
  COLORREF* field = ColourOf(buttonId);
  // The choice goes to a local first, so cancelling leaves the field as it was. The chooser
  // therefore starts from black and not from the current colour.
  COLORREF colour = 0;
  if (field && ChooseColour(colour)) *field = colour;
}

void CDlgColorSet::OnBrowse() {
  std::string folder;
  // A cancelled or empty choice keeps the previous folder.
  if (!BrowseFolder(folder) || folder.empty()) return;
  m_strSaveDir = folder;
  m_editSaveDir->setText(QString::fromStdString(folder));
}

void CDlgColorSet::OnBnClickedSave() {
  g_bOsciAutoSave = m_bAutoSave;
  // The folder is taken only with auto-save on. If a new folder is picked and the box is then
  // cleared, the global keeps its old folder.
  if (m_bAutoSave) g_strOsciAutoSaveDir = m_strSaveDir;
  g_crOsciBackground = m_clrBackground;
  g_crOsciSurround = m_clrSurround;
  g_crOsciFont = m_clrFont;
  g_crOsciRuler = m_clrRuler;
  g_crOsciGrid = m_clrGrid;
  std::string path;
  // The globals are set before this point because CurrentColorSet takes no arguments and so cannot
  // see the dialog's copies.
  const osci_settings::enPathResult r =
      osci_settings::ProjectFilePath(ProjectPath(), osci_settings::kColorSetFileName, path);
  // A missing path is reported but does not stop the save: the callback still runs and the dialog
  // closes as accepted. A failed write, in contrast, returns early and keeps the dialog open.
  if (r != osci_settings::enPathResult::Ok) {
    // The colours hold for this run; without a project there is no file to keep them in.
    ShowMessage(osci_settings::PathResultText(r));
  } else if (!osci_settings::WriteColorSetFile(path, osci_settings::CurrentColorSet())) {
    ShowMessage(FormatLangText("IDS_CFormviewOsciView_str4", path));
    return;
  }
  // The callback may be empty, which is its default, and calling an empty std::function throws.
  if (m_colorsSaved) m_colorsSaved();
  accept();
}

bool CDlgColorSet::ChooseColour(COLORREF& colour) { return ChooseOsciColour(this, colour); }

bool CDlgColorSet::BrowseFolder(std::string& folder) {
  // Qt returns an empty string on cancel, which becomes the false result.
  folder = QFileDialog::getExistingDirectory(this).toStdString();
  return !folder.empty();
}

void CDlgColorSet::ShowMessage(const std::string& text) { ShowOsciMessage(this, text); }

std::string CDlgColorSet::ProjectPath() const { return GetProjectPath(); }
