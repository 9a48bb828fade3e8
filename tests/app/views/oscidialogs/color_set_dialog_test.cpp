// The colour settings dialog offscreen: the globals it opens with, the file it writes beside the
// project file, and a close that changes nothing.
#include "dialog_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/scope/settings/color_set_file.h"
#include "app/views/oscidialogs/DlgColorSet.h"

namespace {

// The colour dialog runs here with its outside questions answered from a script: the subclass
// takes chooser answers, the browsed folder and the project path from its own members and collects
// the messages. Values travel from the colour globals into the dialog at OnInitDialog and, on
// save, back into the globals and into OsciColorSet.ocst beside the project file. The fixture
// therefore sets the globals before a dialog is opened and puts the earlier colour set back
// afterwards.
class ScriptedColorSet : public CDlgColorSet {
 public:
  // The base class is built before the members, so its callback may run only after construction:
  // saved is set to 0 later than the base constructor.
  explicit ScriptedColorSet(std::string project) : CDlgColorSet([this] { ++saved; }), projectPath(std::move(project)) {}
  std::string projectPath;
  std::vector<COLORREF> colours;
  std::string folder;
  std::vector<std::string> messages;
  int saved = 0;

 protected:
  bool ChooseColour(COLORREF& colour) override { return TakeScripted(colours, colour); }
  // An empty folder stands for a cancelled browse, so a test has to fill folder before it calls
  // OnBrowse.
  bool BrowseFolder(std::string& f) override {
    f = folder;
    return !f.empty();
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::string ProjectPath() const override { return projectPath; }
};

class ColorSetDialog : public OsciDialogTest {
 protected:
  void SetUp() override {
    OsciDialogTest::SetUp();
    saved = osci_settings::CurrentColorSet();
    osci_settings::ApplyColorSet(osci_settings::tagOsciColorSet{});
    g_strOsciAutoSaveDir = "/data/p1";
  }
  void TearDown() override {
    osci_settings::ApplyColorSet(saved);
    OsciDialogTest::TearDown();
  }
  // OnInitDialog is called by hand and copies the globals into the dialog, so later changes to the
  // globals need a new dialog to be seen.
  std::unique_ptr<ScriptedColorSet> Open(const std::string& project) {
    auto d = std::make_unique<ScriptedColorSet>(project);
    d->OnInitDialog();
    return d;
  }
  // Only the folder part matters to these tests: plant.zek itself is not created.
  std::string Project() const { return (dir / "plant.zek").string(); }

  osci_settings::tagOsciColorSet saved;
};

TEST_F(ColorSetDialog, SavingTheDefaultsWritesTheFile) {
  auto d = Open(Project());
  EXPECT_FALSE(d->AutoSaveBox()->isChecked());
  EXPECT_FALSE(d->BrowseButton()->isEnabled());
  EXPECT_FALSE(d->FolderEdit()->isEnabled());
  EXPECT_EQ(d->FolderEdit()->text(), "/data/p1");
  d->OnBnClickedSave();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->saved, 1);
  // The explicit length of 20 (five colours of four bytes) is needed because the text holds zero
  // bytes; without it the string would end after its first three.
  const std::string colours("\xFF\xFF\xFF\x00\xE6\xE6\xE6\x00\x00\x00\x00\x00\x00\x00\xFF\x00\xC8\xC8\xC8\x00", 20);
  // Auto-save off: the flag line says so and the folder line keeps the last folder.
  EXPECT_EQ(ReadFile(dir / "OsciColorSet.ocst"),
            "KELOOsciColorSet20140731\r\n" + colours + "FALSE\r\n/data/p1\r\n12345678\r\n");
}

TEST_F(ColorSetDialog, ChosenColoursAndAutoSaveComeBackAfterARestart) {
  auto d = Open(Project());
  d->colours = {0x0A0B0C, 0x010203, 0x00FF00, 0x112233, 0x445566};
  // Each call takes one scripted colour, so the order of the ids pairs with the list: 1142 gets
  // 0x0A0B0C, the background, and 1239 gets 0x445566, the ruler.
  for (int id : {1142, 1178, 1237, 1238, 1239}) d->OnChooseColour(id);
  d->AutoSaveBox()->setChecked(true);
  EXPECT_TRUE(d->BrowseButton()->isEnabled());
  d->folder = dir.string();
  d->OnBrowse();
  EXPECT_EQ(d->FolderEdit()->text().toStdString(), dir.string());
  d->OnBnClickedSave();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(g_crOsciBackground, 0x0A0B0Cu);
  EXPECT_EQ(g_strOsciAutoSaveDir, dir.string());

  // The next start reads them back from the file.
  osci_settings::ApplyColorSet(osci_settings::tagOsciColorSet{});
  // With the globals just put back to defaults, the chosen values expected below can only have
  // come from the file.
  bool fromFile = false;
  ASSERT_EQ(osci_settings::LoadColorSetGlobals(Project(), fromFile), osci_settings::enReadResult::Ok);
  EXPECT_TRUE(fromFile);
  EXPECT_EQ(g_crOsciBackground, 0x0A0B0Cu);
  EXPECT_EQ(g_crOsciSurround, 0x010203u);
  EXPECT_EQ(g_crOsciFont, 0x00FF00u);
  EXPECT_EQ(g_crOsciGrid, 0x112233u);
  EXPECT_EQ(g_crOsciRuler, 0x445566u);
  EXPECT_EQ(g_bOsciAutoSave.load(), 1);
  EXPECT_EQ(g_strOsciAutoSaveDir, dir.string());
  auto again = Open(Project());
  EXPECT_TRUE(again->AutoSaveBox()->isChecked());
  EXPECT_EQ(again->m_clrGrid, 0x112233u);
}

TEST_F(ColorSetDialog, ClosingChangesNothing) {
  auto d = Open(Project());
  d->colours = {0x123456};
  d->OnChooseColour(1142);
  d->AutoSaveBox()->setChecked(true);
  d->reject();
  // The chosen 0x123456 stayed in the dialog: the global changes on save, not on choosing.
  EXPECT_EQ(g_crOsciBackground, 0xFFFFFFu);
  EXPECT_EQ(g_bOsciAutoSave.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "OsciColorSet.ocst"));
}

TEST_F(ColorSetDialog, WithoutAProjectTheColoursHoldForTheRunOnly) {
  auto d = Open("");
  d->colours = {0x123456};
  d->OnChooseColour(1142);
  d->OnBnClickedSave();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(g_crOsciBackground, 0x123456u);
  // An empty project path gives the file no place, so the save applies the globals, shows one
  // message and still closes.
  EXPECT_EQ(d->messages.size(), 1u);

  // A file that cannot be written keeps the dialog open and says so.
  auto unwritable = Open((dir / "gone" / "plant.zek").string());
  // The folder "gone" does not exist, which makes the write fail.
  unwritable->OnBnClickedSave();
  EXPECT_NE(unwritable->result(), QDialog::Accepted);
  EXPECT_EQ(unwritable->messages.size(), 1u);
}

}  // namespace
