// The new-project dialog and the file-name rule that project and drive names follow.
#include "app/model/file_name_rule.h"
#include "app/shell/NewProjectDlg.h"
#include "dialog_controls.h"
#include "shell_fixture.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The comma is refused along with the separators and reserved characters. Dots are refused only
// when the name consists of nothing else: "..." fails, while "...a" and "a.b" pass.
TEST(FileNameRule, RefusesFolderSeparatorsReservedCharactersAndDotNames) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},          {"Demo", true},      {"My Plant 2", true}, {"a.b", true},   {"...a", true},
      {"Ä-Straße_1", true}, {".", false},        {"..", false},        {"...", false}, {"a,b", false},
      {"a\\b", false},     {"a/b", false},      {"a:b", false},       {"a*b", false}, {"a?b", false},
      {"a\"b", false},     {"a<b", false},      {"a>b", false},       {"a|b", false}, {"../x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidFileName(c.text), c.valid) << c.text;
}

// Only the space character is trimmed: the leading tab in "\tA " stays, as do the two spaces
// inside "My  Plant".
TEST(FileNameRule, TrimsOuterSpacesOnly) {
  EXPECT_EQ(TrimSpaces("  My  Plant  "), "My  Plant");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces("\tA "), "\tA");
}

// The fixture for the new-project dialog, which is built and shown before each test. Tests fill
// the name and folder edits, click a button by id, and then read the messages, the questions asked
// and the dialog result.
class NewProjectTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Most keys are their own text, so a test can compare a message with its key. Keys 6 and 7 are
    // written out because they take the folder through %s, and IDD419_1209 is left out so that its
    // label shows the default.
    UseLanguage("", KeyTexts({"IDD419_Title", "IDD419_1208", "IDS_CNewProjectDlg_str1", "IDS_CNewProjectDlg_str2",
                              "IDS_CNewProjectDlg_str3", "IDS_CNewProjectDlg_str4"}) +
                        "IDS_CNewProjectDlg_str6=IDS_CNewProjectDlg_str6 %s\n"
                        "IDS_CNewProjectDlg_str7=IDS_CNewProjectDlg_str7 %s\n");
    dlg = std::make_unique<CNewProjectDlg>();
    dlg->show();
  }
  void TearDown() override {
    // The dialog goes first, then the folder picker. The picker is set through a static function
    // and would outlive the test, still referring to that test's local variables.
    dlg.reset();
    CNewProjectDlg::SetFolderPickerForTest({});
    ShellTest::TearDown();
  }
  QLineEdit* Name() { return Ctrl<QLineEdit>(dlg.get(), CNewProjectDlg::IDC_EDIT_NAME); }
  QLineEdit* Folder() { return Ctrl<QLineEdit>(dlg.get(), CNewProjectDlg::IDC_EDIT_FOLDER); }
  void Enter(const std::string& name, const std::string& folder) {
    Name()->setText(QString::fromStdString(name));
    Folder()->setText(QString::fromStdString(folder));
  }
  // Sends a real mouse click, which a disabled button ignores. Id 1 is OK and id 2 is Cancel.
  void Click(int id) { QTest::mouseClick(Ctrl<QAbstractButton>(dlg.get(), id), Qt::LeftButton); }

  std::unique_ptr<CNewProjectDlg> dlg;
};

// The offered folder exists: the documents folder, or the home folder without one.
TEST_F(NewProjectTest, OpensWithDemoInTheDocumentsFolderElseTheHomeFolder) {
  // On Linux, Qt finds the documents folder through HOME and the user-dirs file under
  // XDG_CONFIG_HOME. Pointing both into the test folder, with an empty .config, makes it
  // HOME/Documents whatever the machine has set.
  const QByteArray savedHome = qgetenv("HOME");
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  const std::filesystem::path home = dir / "home";
  std::filesystem::create_directories(home / ".config");
  qputenv("HOME", QByteArray::fromStdString(home.string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
  // The pass without a documents folder has to run first, since the second pass creates it.
  for (bool documents : {false, true}) {
    if (documents) std::filesystem::create_directories(home / "Documents");
    // A new dialog for each pass, because the one from SetUp() was built before the environment
    // changed.
    CNewProjectDlg fresh;
    EXPECT_EQ(Ctrl<QLineEdit>(&fresh, CNewProjectDlg::IDC_EDIT_FOLDER)->text().toStdString(),
              (documents ? home / "Documents" : home).string());
  }
  qputenv("HOME", savedHome);
  // qgetenv() returns a null array for a variable that was not set; such a variable is removed
  // again instead of being left set but empty.
  if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", savedConfig);

  EXPECT_EQ(Name()->text().toStdString(), "Demo");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "IDD419_Title");
  EXPECT_EQ(Ctrl<QLabel>(dlg.get(), 1208)->text().toStdString(), "IDD419_1208");
  // A key the language file lacks shows the lookup's default.
  EXPECT_EQ(Ctrl<QLabel>(dlg.get(), 1209)->text().toStdString(), "Not Found");
}

TEST_F(NewProjectTest, RefusalsKeepTheDialogOpenWithItsEntries) {
  // This folder is never created, yet no case reports it as missing: the entries are checked
  // before the folder is looked up on disk.
  const std::string folder = (dir / "projects").string();
  const struct {
    const char* name;
    std::string folder;
    const char* key;
  } cases[] = {
      {"", folder, "IDS_CNewProjectDlg_str4"},       {"    ", folder, "IDS_CNewProjectDlg_str4"},
      {"Demo", "", "IDS_CNewProjectDlg_str4"},       {"Plant?", folder, "IDS_CNewProjectDlg_str3"},
      {"A|B", folder, "IDS_CNewProjectDlg_str3"},    {"up/down", folder, "IDS_CNewProjectDlg_str3"},
      {" .. ", folder, "IDS_CNewProjectDlg_str3"},   {"a,b", folder, "IDS_CNewProjectDlg_str3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.name, c.folder);
    // Messages pile up over the cases, so they are cleared to compare exactly the one from this
    // click.
    messages.clear();
    Click(1);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.key});
    // QDialog::Rejected is 0 too, so the result alone cannot tell an open dialog from a cancelled
    // one; visibility does.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    // The name is trimmed only for checking: " .. " is refused as a dot name but stays in the edit
    // with its spaces.
    EXPECT_EQ(Name()->text().toStdString(), c.name);
    EXPECT_EQ(Folder()->text().toStdString(), c.folder);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "projects"));
}

// A folder that cannot hold the project folder is refused here, naming it, before the drive
// step can take the user's entries.
TEST_F(NewProjectTest, AFolderThatIsMissingOrNotWritableIsRefusedByName) {
  Write("a file", "x");
  std::filesystem::create_directories(dir / "read-only");
  // Read and execute without write: the folder can be listed and entered, but nothing can be
  // created in it.
  std::filesystem::permissions(dir / "read-only", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  struct Case {
    std::string folder;
    const char* key;
  };
  std::vector<Case> cases = {{(dir / "missing").string(), "IDS_CNewProjectDlg_str6"},
                             {(dir / "missing/deeper").string(), "IDS_CNewProjectDlg_str6"},
                             {(dir / "a file").string(), "IDS_CNewProjectDlg_str6"}};
  if (::geteuid() != 0) cases.push_back({(dir / "read-only").string(), "IDS_CNewProjectDlg_str7"});  // root writes anywhere
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    Enter("P", c.folder);
    messages.clear();
    Click(1);
    // The expected text is the key, a space and the folder, as the %s templates from SetUp()
    // produce it.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string(c.key) + " " + c.folder});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(Folder()->text().toStdString(), c.folder);
  }
  // Checking a missing folder must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::permissions(dir / "read-only", std::filesystem::perms::owner_all);
}

TEST_F(NewProjectTest, AcceptsTheTrimmedNameAndTheFolderAsTyped) {
  // Backslash and colon are ordinary characters in a Linux folder name. They are refused in the
  // project name but must pass unchanged in the folder, which has to exist for OK to accept it.
  const std::string folder = (dir / "C:\\odd:folder").string();
  std::filesystem::create_directories(folder);
  Enter("  My Plant 2 ", folder);
  Click(1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->GetProjectName(), "My Plant 2");
  EXPECT_EQ(dlg->GetProjectFolder(), folder);
}

TEST_F(NewProjectTest, AnExistingProjectIsReplacedOnlyAfterYes) {
  // The file P/P.zek, named after the project, is what makes the folder count as an existing
  // project.
  Write("projects/P/P.zek", "old project");
  Write("projects/P/OscChSave.ods", "old channels");
  Enter("P", (dir / "projects").string());
  QuestionLog questions;
  questions.answers = {false};
  Click(1);
  EXPECT_EQ(questions.asked, std::vector<std::string>{"IDS_CNewProjectDlg_str2"});
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(std::filesystem::exists(dir / "projects/P/OscChSave.ods"));

  questions.answers = {true};
  Click(1);
  // The log keeps the question from the first click, so two in all means one for each click.
  EXPECT_EQ(questions.asked.size(), 2u);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // After yes the old channel file is gone by the time the dialog closes, while P.zek is still
  // there.
  EXPECT_FALSE(std::filesystem::exists(dir / "projects/P/OscChSave.ods"));
  EXPECT_TRUE(std::filesystem::exists(dir / "projects/P/P.zek"));
}

// A folder P with other files in it raises no question, as only P/P.zek would. The slash after the
// typed folder must not disturb that lookup.
TEST_F(NewProjectTest, AnExistingFolderWithoutProjectFileAsksNothing) {
  Write("projects/P/other.txt", "x");
  Enter("P", (dir / "projects").string() + "/");
  QuestionLog questions;
  Click(1);
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(NewProjectTest, BrowseSetsTheFolderUnlessCancelled) {
  QString answer;
  QString title;
  // The picker captures answer by reference, so changing the variable between clicks changes what
  // the next one returns. Left unset, it stands for a cancelled picker, and "/kept" must survive.
  CNewProjectDlg::SetFolderPickerForTest([&](QWidget*, const QString& t) {
    title = t;
    return answer;
  });
  Folder()->setText("/kept");
  Click(CNewProjectDlg::IDC_BROWSE);
  EXPECT_EQ(title.toStdString(), "IDS_CNewProjectDlg_str1");
  EXPECT_EQ(Folder()->text().toStdString(), "/kept");
  answer = "/chosen/folder";
  Click(CNewProjectDlg::IDC_BROWSE);
  EXPECT_EQ(Folder()->text().toStdString(), "/chosen/folder");
}

TEST_F(NewProjectTest, CancelReturnsRejected) {
  Click(2);
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

}  // namespace
