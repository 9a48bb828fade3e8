// The main frame's project and drive commands on a real project in a scratch program folder, with
// the drive tests' model and fake link manager (no link opens): new, open, save as and close with
// the project file checked on disk, drives added (those refused named in one message) and deleted
// with the oscilloscope's channels renumbered, connect and disconnect all, the login check.
#include "app/controls/TreeListCtrl.h"
#include "app/model/drive_list.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_store.h"
#include "app/shell/DlgLoading.h"
#include "app/shell/MainFrm.h"
#include "app/shell/NewProjectDlg.h"
#include "app/shell/SelectDelDlg.h"
#include "app/shell/main_frame_commands.h"
#include "app/shell/password_store.h"
#include "app/shell/shell_message.h"
#include "dialog_controls.h"
#include "project_drives.h"
#include "shell_fixture.h"
#include "filebase/ProjectAllFile.h"
#include "tests/app/model/drive/drive_fixture.h"
#include "tests/app/modal_driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <memory>

namespace {

tagConverterInfo Serial(const std::string& name, int station, const std::string& model = kTestModel) {
  tagConverterInfo e = SerialEntry(name, 2, station, 9600);
  e.model = model;
  return e;
}

// The names and the name counter of a project file as another project object reads it.
struct tagOnDisk {
  std::vector<std::string> names;
  std::string maxNum;
};
tagOnDisk OnDisk(const std::filesystem::path& path) {
  CProjectAllFile file;
  tagOnDisk out;
  if (file.OpenProject(path.string()) != EM_SUCCESS) return out;
  const tagProjectSaveInfo info = file.GetInfo();
  for (int i = 0; i < info.count; ++i) out.names.push_back(info.items[static_cast<std::size_t>(i)]->name);
  out.maxNum = info.maxNum;
  return out;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FrameCommandsTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    std::ofstream(dir / "Language/en.ini", std::ios::app)
        << "IDS_CMainFrame_str13=str13\nIDS_CMainFrame_str14=str14\nIDS_CMainFrame_str16=str16\n"
           "IDS_CMainFrame_str17=str17\nIDS_CMainFrame_str18=str18\nIDS_CMainFrame_str38=str38\n"
           "IDS_CChildFrame_str1=close?\nIDS_CMainFrame_cmd1=not added: %s\nIDS_CDlgLoading_str3=login?\n"
           "IDS_CMainFrame_open1=unreadable %s\nIDS_CMainFrame_open3=no project %s\nIDS_CMainFrame_open4=damaged %s\n"
           "IDS_CMainFrame_open7=moved aside: %s\n";
    g_pProjectFile = new CProjectAllFile();
    g_bLoggedIn = true;
    SetMessageHook([this](const tagShownMessage& m) { messages.push_back(m.text.toStdString()); });
    frame = std::make_unique<CMainFrame>();
  }
  void TearDown() override {
    frame.reset();
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    g_strProjectPath.clear();
    g_bLoggedIn = false;
    SetMessageHook({});
    SetProjectFileChooserForTest({});
    SetAddDriveDialogForTest({});
    DriveTest::TearDown();
  }
  // The project P in the scratch folder with the given drives.
  void MakeProject(const std::vector<tagConverterInfo>& entries) {
    ASSERT_TRUE(CreateNewProject(dir.string(), "P", &entries[0]));
    for (std::size_t i = 1; i < entries.size(); ++i) ASSERT_TRUE(AddMachine(&entries[i]));
    frame->ShowOpenedProject();
  }
  std::filesystem::path ProjectFile() const { return dir / "P" / "P.zek"; }
  std::vector<std::string> DriveNames() const {
    std::vector<std::string> out;
    for (CMachine* d : g_DriveList) out.push_back(d->m_pRecordStore.load()->GetInfo().name);
    return out;
  }
  void ChooseFile(const std::string& path) {
    SetProjectFileChooserForTest([path](QWidget*, bool) { return path; });
  }
  // The new-project dialog gets the name and the scratch folder.
  void AnswerNewProject(const std::string& name) {
    modals.Expect<CNewProjectDlg>([this, name](CNewProjectDlg* d) {
      Ctrl<QLineEdit>(d, CNewProjectDlg::IDC_EDIT_NAME)->setText(QString::fromStdString(name));
      Ctrl<QLineEdit>(d, CNewProjectDlg::IDC_EDIT_FOLDER)->setText(QString::fromStdString(dir.string()));
      d->accept();
    });
  }
  void AddDrivesDialog(std::vector<tagConverterInfo> records, std::int32_t counterAfter) {
    SetAddDriveDialogForTest([records, counterAfter](QWidget*, std::int32_t& counter, std::vector<tagConverterInfo>& out) {
      out = records;
      counter = counterAfter;
      return true;
    });
  }

  std::unique_ptr<CMainFrame> frame;
  std::vector<std::string> messages;
  QuestionLog questions;
  ModalDriver modals;
};

TEST_F(FrameCommandsTest, NewProjectMakesTheFileWithEveryDriveAndSelectsTheFirst) {
  AnswerNewProject("P");
  AddDrivesDialog({Serial("A", 1), Serial("B", 2)}, 7);
  frame->OnProjectNew();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(g_strProjectPath, ProjectFile().string());
  EXPECT_EQ(DriveNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(frame->m_pCurMachine, g_DriveList[0]);
  EXPECT_EQ(g_pCurMachine, g_DriveList[0]);
  frame->CloseProjectSequence();  // the file as the next open reads it
  const tagOnDisk disk = OnDisk(ProjectFile());
  EXPECT_EQ(disk.names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(disk.maxNum, "7");  // the dialog's name counter
}

TEST_F(FrameCommandsTest, NewProjectWhoseSecondDriveIsRefusedLeavesNoProjectAndOneMessage) {
  AnswerNewProject("P");
  AddDrivesDialog({Serial("A", 1), Serial("B", 2, "NOPE"), Serial("C", 3)}, 4);
  frame->OnProjectNew();
  EXPECT_EQ(messages, (std::vector<std::string>{"str38\nnot added: B"}));
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_TRUE(g_DriveList.empty());
  EXPECT_EQ(frame->m_pCurMachine, nullptr);
}

TEST_F(FrameCommandsTest, NewProjectWhoseFirstDriveIsRefusedLeavesNoProject) {
  AnswerNewProject("P");
  AddDrivesDialog({Serial("A", 1, "NOPE")}, 2);
  frame->OnProjectNew();
  EXPECT_EQ(messages, (std::vector<std::string>{"str38"}));
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_TRUE(g_DriveList.empty());
}

// A folder that does not exist is refused by the project dialog, which stays open with the
// entries: no drive dialog runs, no project is made.
TEST_F(FrameCommandsTest, NewProjectIntoAMissingFolderIsRefusedBeforeTheDriveStep) {
  std::ofstream(dir / "Language/en.ini", std::ios::app) << "IDS_CNewProjectDlg_str6=no folder %s\n";
  const std::string missing = (dir / "no such folder").string();
  bool stayedOpen = false;
  modals.Expect<CNewProjectDlg>([&](CNewProjectDlg* d) {
    Ctrl<QLineEdit>(d, CNewProjectDlg::IDC_EDIT_NAME)->setText("P");
    Ctrl<QLineEdit>(d, CNewProjectDlg::IDC_EDIT_FOLDER)->setText(QString::fromStdString(missing));
    d->accept();
    stayedOpen = d->isVisible() && d->result() == 0;
    d->reject();
  });
  bool drivesAsked = false;
  SetAddDriveDialogForTest([&](QWidget*, std::int32_t&, std::vector<tagConverterInfo>&) { return drivesAsked = true; });
  frame->OnProjectNew();
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(drivesAsked);
  EXPECT_EQ(messages, (std::vector<std::string>{"no folder " + missing}));
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_TRUE(g_DriveList.empty());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FrameCommandsTest, NewProjectOverAnOpenOneAsksFirstAndACancelledDriveDialogLeavesNone) {
  MakeProject({Serial("A", 1)});
  questions.answers = {false};
  frame->OnProjectNew();
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"str14"}));
  EXPECT_EQ(g_strProjectPath, ProjectFile().string());  // No: untouched
  ASSERT_EQ(g_DriveList.size(), 1u);

  questions.answers = {true};
  AnswerNewProject("Q");
  SetAddDriveDialogForTest([](QWidget*, std::int32_t&, std::vector<tagConverterInfo>&) { return false; });
  frame->OnProjectNew();
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_TRUE(g_DriveList.empty());
  EXPECT_EQ(frame->m_pCurMachine, nullptr);
}

TEST_F(FrameCommandsTest, AddDrivesNamesTheRefusedOnesInOneMessageAndKeepsTheCurrentDrive) {
  MakeProject({Serial("A", 1)});
  CMachine* current = frame->m_pCurMachine;
  AddDrivesDialog({Serial("B", 2), Serial("X", 3, "NOPE"), Serial("C", 4), Serial("Y", 5, "NOPE")}, 9);
  frame->OnMachineAdd();
  EXPECT_EQ(messages, (std::vector<std::string>{"not added: X, Y"}));
  EXPECT_EQ(DriveNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(frame->m_pCurMachine, current);
  frame->CloseProjectSequence();  // the file as the next open reads it
  const tagOnDisk disk = OnDisk(ProjectFile());
  EXPECT_EQ(disk.names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(disk.maxNum, "9");
}

TEST_F(FrameCommandsTest, OpenTheOpenProjectChangesNothingAndAnotherIsOpenedAfterTheQuestion) {
  MakeProject({Serial("A", 1), Serial("B", 2)});
  const std::string first = ProjectFile().string();
  CMachine* a = g_DriveList[0];
  ChooseFile(first);
  frame->OnProjectOpen();
  EXPECT_EQ(messages, (std::vector<std::string>{"str13"}));
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(g_DriveList[0], a);

  // Save as under another name, then open that copy over the original.
  const std::string copy = (dir / "Copy.zek").string();
  ChooseFile(copy);
  messages.clear();
  frame->OnProjectSaveAs();
  EXPECT_EQ(messages, (std::vector<std::string>{"str16"}));
  EXPECT_EQ(g_strProjectPath, first);  // the open project stays the one that was open
  const std::filesystem::path saved = dir / "Copy" / "Copy.zek";
  ASSERT_TRUE(std::filesystem::exists(saved));
  ChooseFile(saved.string());

  questions.answers = {false};
  frame->OnProjectOpen();
  EXPECT_EQ(g_strProjectPath, first);
  questions.answers = {true};
  frame->OnProjectOpen();
  EXPECT_EQ(g_strProjectPath, saved.string());
  EXPECT_EQ(DriveNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(frame->m_pCurMachine, g_DriveList[0]);
}

TEST_F(FrameCommandsTest, OpenWithADriveOfAnUnknownModelNamesItAndLeavesNoProject) {
  MakeProject({Serial("A", 1), Serial("B", 2)});
  // The project on disk names a model this program has no tables for.
  frame->CloseProjectSequence();
  {
    CProjectAllFile file;
    ASSERT_EQ(file.OpenProject(ProjectFile().string()), EM_SUCCESS);
    tagConverterInfo b = *file.GetInfo().items[1];
    b.model = "NOPE1";
    ASSERT_TRUE(file.ModifyInfo(&b));
    file.CloseProject();
  }
  ChooseFile(ProjectFile().string());
  frame->OnProjectOpen();
  EXPECT_EQ(messages, (std::vector<std::string>{"str38\nnot added: B"}));
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_TRUE(g_DriveList.empty());
}

// A file that is not a project, or a project whose text lost a bit, is refused before the open
// project is closed, with the file library's reason; a project with one damaged day file opens
// and names the file it moved aside.
TEST_F(FrameCommandsTest, AFileThatCannotBeOpenedLeavesTheOpenProjectOpen) {
  MakeProject({Serial("A", 1), Serial("B", 2)});
  const std::string first = ProjectFile().string();
  const std::vector<CMachine*> drives = g_DriveList;
  const std::filesystem::path garbage = dir / "garbage.zek";
  std::ofstream(garbage, std::ios::binary) << "these bytes are no project";
  const std::filesystem::path copy = dir / "Copy" / "Copy.zek";
  ChooseFile((dir / "Copy.zek").string());
  frame->OnProjectSaveAs();
  ASSERT_TRUE(std::filesystem::exists(copy));
  {
    // One bit of the separator behind drive B's name: "/^/B/^/" reads "/^/B/_/".
    std::string bytes = ReadFile(copy);
    const std::string marker = {static_cast<char>(~'/'), static_cast<char>(~'^'), static_cast<char>(~'/'),
                                static_cast<char>(~'B'), static_cast<char>(~'/'), static_cast<char>(~'^')};
    const std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = static_cast<char>(bytes[at + 5] ^ 0x01);
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::string damagedText = ReadFile(copy);
  struct Case {
    std::filesystem::path file;
    std::string message;
  };
  const Case cases[] = {
      {garbage, "str38\nno project " + garbage.string()},
      {copy, "str38\ndamaged " + copy.string()},
      {dir / "missing.zek", "str38\nunreadable " + (dir / "missing.zek").string()},
  };
  for (const Case& c : cases) {
    messages.clear();
    ChooseFile(c.file.string());
    frame->OnProjectOpen();
    EXPECT_EQ(messages, (std::vector<std::string>{c.message}));
    EXPECT_TRUE(questions.asked.empty()) << "the open project was offered to be closed";
    EXPECT_EQ(g_strProjectPath, first);
    EXPECT_EQ(g_DriveList, drives);
    EXPECT_EQ(frame->m_pCurMachine, drives[0]);
  }
  EXPECT_EQ(ReadFile(copy), damagedText);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.zek"));

  // The copy mended, but a day file of drive A flipped: the project opens and says what it moved.
  std::filesystem::remove_all(dir / "Copy");
  ChooseFile((dir / "Copy.zek").string());
  frame->OnProjectSaveAs();
  const std::filesystem::path runtime = dir / "Copy" / "A" / "runtime.db";
  std::ofstream(runtime, std::ios::binary | std::ios::trunc) << "";
  messages.clear();
  ChooseFile(copy.string());
  questions.answers = {true};
  frame->OnProjectOpen();
  EXPECT_EQ(g_strProjectPath, copy.string());
  EXPECT_EQ(DriveNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"moved aside: " + runtime.string() + ".damaged"}));
  EXPECT_TRUE(std::filesystem::exists(runtime.string() + ".damaged"));
}

TEST_F(FrameCommandsTest, CloseAsksAndStampsTheCloseDate) {
  MakeProject({Serial("A", 1)});
  const std::string before = ReadFile(ProjectFile());
  questions.answers = {false};
  frame->OnProjectClose();
  EXPECT_EQ(g_strProjectPath, ProjectFile().string());
  questions.answers = {true};
  frame->OnProjectClose();
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"close?", "close?"}));
  EXPECT_TRUE(g_strProjectPath.empty());
  EXPECT_TRUE(g_DriveList.empty());
  EXPECT_EQ(frame->m_pCurMachine, nullptr);
  EXPECT_EQ(g_pCurMachine, nullptr);
  EXPECT_NE(ReadFile(ProjectFile()), before);  // the close date was written
}

TEST_F(FrameCommandsTest, TheLoginCheckEndsACommandThatIsNotLoggedIn) {
  g_bLoggedIn = false;
  bool chooserAsked = false;
  SetProjectFileChooserForTest([&](QWidget*, bool) {
    chooserAsked = true;
    return std::string();
  });
  modals.Expect<QMessageBox>([](QMessageBox* box) { box->reject(); });
  frame->OnProjectOpen();
  EXPECT_FALSE(chooserAsked);
}

// With a password set, each guarded command asks in the shipped texts to log in (not that no
// password exists), OK or Cancel; after OK the login with that password lets the command go on.
TEST_F(FrameCommandsTest, TheLoginQuestionAsksToLogInWhenAPasswordIsSet) {
  g_bLoggedIn = false;
  SetProjectFileChooserForTest([](QWidget*, bool) { return std::string(); });
  std::vector<std::string> seen;  // each modal window met: the question's text, else its class
  QString password;               // typed into the login dialog; empty: the dialog is cancelled
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.push_back(box->text().toStdString());
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
      box->done(password.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok);
      return;
    }
    seen.push_back(modal->metaObject()->className());
    auto* edit = modal->findChild<QLineEdit*>("editPassword");
    if (std::string(modal->metaObject()->className()) == "CDlgLoading" && edit && !password.isEmpty()) {
      edit->setText(password);
      QMetaObject::invokeMethod(modal, "accept");
      return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  poll.start(5);
  // Whatever comes up is left after a time-out, so a wrong turn fails instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });

  const std::string own = g_strLanguageFile;
  for (const char* file : {"English.ini", "Deutsch.ini"}) {
    g_strLanguageFile = (BinDir() / "Language" / file).string();
    // What the login dialog says while no password is set up (PALO missing).
    Write("setting.ini", "[Setting]\nLanguage=EN\n");
    messages.clear();
    {
      CDlgLoading login;
      login.findChild<QLineEdit*>("editPassword")->setText("x");
      login.accept();
    }
    ASSERT_EQ(messages.size(), 1u) << file;
    const std::string noPassword = messages[0];
    ASSERT_TRUE(StorePassword("Pw1", 1000));
    const std::string question = GetLangText("IDS_CDlgLoading_str3");
    EXPECT_NE(question, noPassword) << file;
    EXPECT_NE(question, "Not Found") << file;
    for (auto command : {&CMainFrame::OnProjectNew, &CMainFrame::OnProjectOpen, &CMainFrame::OnSoftwareSettings,
                         &CMainFrame::OnLoginPassword}) {
      seen.clear();
      guard.start(10000);
      (frame.get()->*command)();
      EXPECT_EQ(seen, std::vector<std::string>{question}) << file;
    }
  }
  g_strLanguageFile = own;

  password = "Pw1";
  seen.clear();
  guard.start(10000);
  frame->OnLoginPassword();
  EXPECT_EQ(seen, (std::vector<std::string>{"login?", "CDlgLoading", "CDlgLoadPass"}));
  EXPECT_TRUE(g_bLoggedIn);
}

// Deleting drives at positions 1 and 3 of five with a channel on each drive: the channels of
// the deleted drives lose their drive, those behind move down.
TEST(DeleteRenumbering, ChannelsAndSelectionKeysFollowTheShortenedList) {
  InitOsciStore();
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    g_OsciStore.Channel[k].bEnabled = 0;
    g_OsciStore.Channel[k].nDriveNo = 0;
    g_OsciSelect[k] = {};
  }
  for (int k = 0; k < 5; ++k) {
    g_OsciStore.Channel[k].bEnabled = 1;
    g_OsciStore.Channel[k].nDriveNo = k + 1;
    g_OsciSelect[k] = tagOsciSelect{MakeOsciKey(k + 1, 3, 10 + k), 1};
  }
  // A disabled channel keeps its number; its key still follows its drive.
  g_OsciStore.Channel[5].nDriveNo = 5;
  g_OsciSelect[5] = tagOsciSelect{MakeOsciKey(5, 0, 1), 1};
  std::fill(std::begin(g_DeleteMarks), std::end(g_DeleteMarks), 0);
  g_DeleteMarks[1] = g_DeleteMarks[3] = 1;

  EXPECT_EQ(RenumberOsciChannelsAfterDelete(), 1);
  EXPECT_EQ(RenumberOsciChannelsAfterDelete(), 2);  // the mark at 3 moved down
  EXPECT_EQ(RenumberOsciChannelsAfterDelete(), -1);

  const struct {
    int drive;
    std::uint32_t key;
  } expected[] = {
      {1, MakeOsciKey(1, 3, 10)}, {kOsciDeletedDrive, 0}, {2, MakeOsciKey(2, 3, 12)},
      {kOsciDeletedDrive, 0}, {3, MakeOsciKey(3, 3, 14)}, {5, MakeOsciKey(3, 0, 1)},
  };
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(g_OsciStore.Channel[k].nDriveNo, expected[k].drive) << k;
    EXPECT_EQ(g_OsciSelect[k].nKey, expected[k].key) << k;
  }
  EXPECT_EQ(g_OsciSelect[1].bNew, 0u);
}

// A key's entry is not its channel's slot (a deleted channel frees its slot and its entry apart):
// each key follows the drive it names.
TEST(DeleteRenumbering, KeysFollowTheirOwnDriveNotTheSlotOfTheSameIndex) {
  InitOsciStore();
  std::fill(std::begin(g_OsciSelect), std::end(g_OsciSelect), tagOsciSelect{});
  g_OsciStore.Channel[0].bEnabled = 1;
  g_OsciStore.Channel[0].nDriveNo = 3;
  g_OsciSelect[0] = tagOsciSelect{MakeOsciKey(1, 0, 4), 0};
  g_OsciSelect[7] = tagOsciSelect{MakeOsciKey(3, 2, 9), 0};
  g_OsciSelect[8] = tagOsciSelect{MakeOsciKey(2, 0, 5), 0};
  std::fill(std::begin(g_DeleteMarks), std::end(g_DeleteMarks), 0);
  g_DeleteMarks[1] = 1;

  EXPECT_EQ(RenumberOsciChannelsAfterDelete(), 1);
  EXPECT_EQ(g_OsciStore.Channel[0].nDriveNo, 2);
  EXPECT_EQ(g_OsciSelect[0].nKey, MakeOsciKey(1, 0, 4));
  EXPECT_EQ(g_OsciSelect[7].nKey, MakeOsciKey(2, 2, 9));
  EXPECT_EQ(g_OsciSelect[8].nKey, 0u);
}

TEST_F(FrameCommandsTest, DeleteTheCurrentDriveSelectsTheKeptOneAndRewritesTheProject) {
  MakeProject({Serial("A", 1), Serial("B", 2), Serial("C", 3)});
  ASSERT_EQ(frame->m_pCurMachine, g_DriveList[0]);
  CMachine* c = g_DriveList[2];
  bool flagDuring = false;
  modals.Expect<CSelectDelDlg>([&](CSelectDelDlg* d) {
    // Tick A and B through the list's check boxes, then OK (the deletion question says yes).
    for (int row : {0, 1}) {
      TVITEMW it{};
      it.mask = TVIF_STATE | TVIF_HANDLE;
      it.hItem = static_cast<HTREEITEM>(row + 1);
      it.state = 0x2000;
      it.stateMask = TVIS_STATEIMAGEMASK;
      d->List()->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    questions.answers = {true, true, true};
    d->accept();
    flagDuring = g_bMachineListChanging.load() != 0;
  });
  frame->OnMachineDelete();
  EXPECT_EQ(g_bMachineListChanging.load(), 0);
  EXPECT_FALSE(flagDuring);  // set only after the dialog's OK
  EXPECT_EQ(DriveNames(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(frame->m_pCurMachine, c);
  frame->CloseProjectSequence();
  EXPECT_EQ(OnDisk(ProjectFile()).names, (std::vector<std::string>{"C"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "P" / "A"));
}

TEST_F(FrameCommandsTest, ConnectAndDisconnectAllGoThroughEveryDrive) {
  MakeProject({Serial("A", 1), Serial("B", 2)});
  frame->OnDisconnectAll();
  for (CMachine* d : g_DriveList) EXPECT_NE(d->m_connState.load(), kConnOnline);
  const int attemptsBefore = port.removals;
  frame->OnConnectAll();
  // The fake gives no serial manager: each drive tried its own link and reported itself offline.
  for (CMachine* d : g_DriveList) EXPECT_EQ(d->m_deviceAddress.load(), d->m_pRecordStore.load()->GetInfo().station);
  EXPECT_GE(port.removals, attemptsBefore);
}

}  // namespace
