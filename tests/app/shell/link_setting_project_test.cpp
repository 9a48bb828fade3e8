// The link settings dialog on a real project: the drive list's own conflict test, link sharers
// and link change, with the drive tests' model and fake link manager (no link opens). A port's
// new settings reach every drive on it, in the record stores and in the project file.
#include "app/model/drive_list.h"
#include "app/model/machine_list.h"
#include "app/shell/DlgSetCommu.h"
#include "app/shell/shell_message.h"
#include "dialog_controls.h"
#include "filebase/ProjectAllFile.h"
#include "tests/app/model/drive/drive_fixture.h"

#include <QTest>

#include <memory>

namespace {

// Every drive gets COM port 2 and the same settings, so the drives share one link and differ only
// in name and station.
tagConverterInfo Serial(const std::string& name, int station) {
  tagConverterInfo e;
  e.model = kTestModel;
  e.name = name;
  e.linkKind = kLinkSerial;
  e.comPort = 2;
  e.station = station;
  e.baud = 9600;
  e.dataBits = 8;
  e.parity = 'e';
  e.stopBits = 1;
  return e;
}

class LinkSettingProjectTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // The key is given itself as its text, so a shown message can be compared with the key.
    // Appending keeps what the language file already holds, and the temporary stream closes the
    // file at the end of the statement.
    std::ofstream(dir / "Language/en.ini", std::ios::app) << "IDS_CMachine_str42=IDS_CMachine_str42\n";
    g_pProjectFile = new CProjectAllFile();
    // The hook captures the fixture, so TearDown has to remove it before the fixture is gone.
    SetMessageHook([this](const tagShownMessage& m) { messages.push_back(m.text.toStdString()); });
    const tagConverterInfo first = Serial("S1", 1);
    // S1 comes with the new project, S2 and S3 are added after it. The drive at position i
    // therefore has station i + 1, which the tests rely on.
    ASSERT_TRUE(CreateNewProject(dir.string(), "P", &first));
    for (int station : {2, 3}) {
      const tagConverterInfo e = Serial("S" + std::to_string(station), station);
      ASSERT_TRUE(AddMachine(&e));
    }
  }
  void TearDown() override {
    // The dialog was built on a drive of the list, so it goes before the project is closed, and
    // the project file object is deleted only after the closing.
    dlg.reset();
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    g_strProjectPath.clear();
    SetMessageHook({});
    DriveTest::TearDown();
  }
  void Open(int position) {
    dlg = std::make_unique<CDlgSetCommu>(g_DriveList[static_cast<std::size_t>(position)]);
    dlg->show();
  }
  // Reads the project file's own entries, not the drives' record stores, so a change that reached
  // only one of the two is noticed.
  std::vector<int> ProjectBauds() {
    std::vector<int> out;
    const tagProjectSaveInfo& info = g_pProjectFile->GetInfo();
    for (int i = 0; i < info.count; ++i) out.push_back(info.items[static_cast<std::size_t>(i)]->baud);
    return out;
  }

  std::unique_ptr<CDlgSetCommu> dlg;
  std::vector<std::string> messages;
  QuestionLog questions;
};

TEST_F(LinkSettingProjectTest, ThePortsDrivesTakeTheNewBaudRateInTheProjectFile) {
  // Position 1 is S2, a drive in the middle, so the change has to reach drives both before and
  // after the edited one.
  Open(1);
  QComboBox* baud = Ctrl<QComboBox>(dlg.get(), CDlgSetCommu::IDC_BAUD);
  baud->setCurrentIndex(baud->findText("19200"));
  questions.answers = {true};
  // Control 1 is the OK button. One question is expected for the whole port, not one for each
  // drive.
  QTest::mouseClick(Ctrl<QAbstractButton>(dlg.get(), 1), Qt::LeftButton);
  EXPECT_EQ(questions.asked.size(), 1u);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(ProjectBauds(), (std::vector<int>{19200, 19200, 19200}));
  for (int i = 0; i < 3; ++i) {
    const tagConverterInfo r = g_DriveList[static_cast<std::size_t>(i)]->m_pRecordStore.load()->GetInfo();
    EXPECT_EQ(r.baud, 19200);
    // The stations must stay 1, 2 and 3: the sharers take over the port's settings, not the whole
    // record of the edited drive.
    EXPECT_EQ(r.station, i + 1);
  }
  // What the next open reads.
  const std::string path = g_strProjectPath;
  // Closing and opening again shows that the new rate was saved and not only changed in memory.
  CloseProjectFile();
  ASSERT_TRUE(OpenProjectFile(path));
  EXPECT_EQ(ProjectBauds(), (std::vector<int>{19200, 19200, 19200}));
}

TEST_F(LinkSettingProjectTest, AStationTakenOnThePortIsRefused) {
  Open(1);
  // Station 3 belongs to S3 on the same port. The conflict is reported before the question about
  // the other drives, so nothing is asked.
  Ctrl<QLineEdit>(dlg.get(), CDlgSetCommu::IDC_STATION)->setText("3");
  QTest::mouseClick(Ctrl<QAbstractButton>(dlg.get(), 1), Qt::LeftButton);
  EXPECT_EQ(messages, std::vector<std::string>{"IDS_CMachine_str42"});
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(dlg->result(), 0);
  EXPECT_EQ(ProjectBauds(), (std::vector<int>{9600, 9600, 9600}));
}

}  // namespace
