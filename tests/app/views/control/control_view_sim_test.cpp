// The control panel offscreen over a project whose drives run on drivesim, serial and UDP: the
// buttons the user presses reach the ticked drive's control register and the simulated drive
// turns, stops, jogs while the button is held and resets after a trip; the reference value is
// written and read back; after a deletion a run command still goes to the ticked drive.
#include "tests/app/model/links/links_fixture.h"
#include "tests/app/modal_driver.h"

#include "app/controls/TreeListCtrl.h"
#include "app/model/drive_list.h"
#include "app/model/machine_list.h"
#include "app/model/param_transfer_services.h"
#include "app/shell/drive_dispatch.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "app/views/control/ViewControl.h"
#include "app/views/parameters/DlgSetHex.h"
#include "filebase/ProjectAllFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>


namespace {

using links_test::LinkTest;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_views_control";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};
[[maybe_unused]] ::testing::Environment* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Records the drives the panel hands to the parameter export and import.
class FakeTransfer : public IParamTransfer {
 public:
  void ExportParameters(const std::vector<CMachine*>& ticked) override { exported.push_back(ticked); }
  void ImportParameters(const std::vector<CMachine*>& ticked) override { imported.push_back(ticked); }
  std::vector<std::vector<CMachine*>> exported, imported;
};

constexpr int kControlRegister = 8192;  // ZQ150 and ZQ5500, MACHINE_LIST column 3
constexpr int kFrequencyReference = 8193;  // P50.01, scale 100

class ControlViewSim : public LinkTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    g_pProjectFile = new CProjectAllFile();
    SetQuestionHook([this](const QString& q) {
      questions.push_back(q.toStdString());
      return true;
    });
    SetMessageHook([this](const tagShownMessage& m) { shown.push_back(m.text.toStdString()); });
  }
  void TearDown() override {
    view.reset();
    SetQuestionHook({});
    SetMessageHook({});
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    g_strProjectPath.clear();
    LinkTest::TearDown();
  }

  tagConverterInfo Entry(const std::string& model, const std::string& name, int linkKind, int station) {
    tagConverterInfo e;
    e.model = model;
    e.name = name;
    e.linkKind = linkKind;
    if (linkKind == kLinkEthernet) {
      e.ip = static_cast<std::int32_t>(links_test::kIp2);
      e.port = port;
      e.oscPort = port + 1;
    } else {
      e.comPort = 1;
      e.station = station;
      e.baud = 19200;
      e.dataBits = 8;
      e.parity = 'e';
      e.stopBits = 1;
    }
    return e;
  }
  // A project of the entries, every drive online, and the panel over it.
  void OpenProject(const std::vector<tagConverterInfo>& entries) {
    ASSERT_TRUE(CreateNewProject(dir.string(), "P", &entries[0]));
    for (std::size_t i = 1; i < entries.size(); ++i) ASSERT_TRUE(AddMachine(&entries[i]));
    ASSERT_TRUE(WaitMessages([](const auto&) {
      return std::all_of(g_DriveList.begin(), g_DriveList.end(),
                         [](CMachine* d) { return d->m_connState == kConnOnline && d->m_modelIdState == 2; });
    }, 10000));
    recorder->Clear();
    view = std::make_unique<CViewControl>();
    view->resize(900, 700);
    view->show();
    view->SetMachine(g_DriveList.front());
    view->RebuildMachineTree();
  }
  // Ticks exactly the row, as a click on its check box would.
  void TickOnly(int row) {
    for (int i = 0; i < view->TreeList()->GetRowCount(); ++i)
      view->TreeList()->SetCheck(view->TreeList()->GetItemOfRow(i), i == row);
    view->OnDriveListClick();
  }
  // Waits until count writes to reg have been answered without error.
  bool WritesAnswered(int reg, std::size_t count) {
    return recorder->WaitFrames([&](const std::vector<links_test::Frame>& frames) { return Writes(frames, reg).size() >= count; },
                                10000);
  }
  static std::vector<links_test::Frame> Writes(const std::vector<links_test::Frame>& frames, int reg) {
    std::vector<links_test::Frame> out;
    for (const auto& f : frames)
      if (f.function == 6 && f.reg == reg && f.result == 0) out.push_back(f);
    return out;
  }
  // A click of the user on the row's check box, and the panel's refresh that follows it.
  void ClickCheckBox(int row) {
    CTreeListCtrl* list = view->TreeList();
    list->viewport()->grab();  // painting measures the texts that hit testing reads
    RECT r{};
    r.left = static_cast<LONG>(list->GetItemOfRow(row));
    ASSERT_NE(list->SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left - 8, (r.top + r.bottom) / 2));
    QCoreApplication::processEvents();
  }
  void Click(int id) {
    QPushButton* b = view->Button(id);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  std::string Target() const { return GetParam() == kLinkEthernet ? "127.0.0.2" : "1"; }
  // The count-th answered write to reg left value in the simulated drive.
  int SimAfterWrite(const std::string& target, int reg, std::size_t count) {
    return WritesAnswered(reg, count) ? SimValue(target, reg) : -1;
  }
  bool StateWord(CMachine* d, int state) {
    return WaitMessages([&](const auto&) { return d->m_statusValue[0].load() == state; }, 10000);
  }

  std::unique_ptr<CViewControl> view;
  std::vector<std::string> questions, shown;
};

TEST_P(ControlViewSim, RunStopResetAndReferenceValue) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1", "127.0.0.2"));
  ASSERT_NO_FATAL_FAILURE(OpenProject({Entry("ZQ150", "S1", kLinkSerial, 1), Entry("ZQ150", "E1", kLinkEthernet, 0)}));
  const int row = GetParam() == kLinkEthernet ? 1 : 0;
  CMachine* drive = g_DriveList[static_cast<std::size_t>(row)];
  TickOnly(row);
  EXPECT_EQ(view->GetMachine(), drive);

  FakeTransfer transfer;
  g_pParamTransfer = &transfer;
  Click(1140);
  Click(1142);
  g_pParamTransfer = nullptr;
  EXPECT_EQ(transfer.exported, (std::vector<std::vector<CMachine*>>{{drive}}));
  EXPECT_EQ(transfer.imported, (std::vector<std::vector<CMachine*>>{{drive}}));

  Click(1045);  // run forward
  EXPECT_EQ(SimAfterWrite(Target(), kControlRegister, 1), 1);
  EXPECT_TRUE(StateWord(drive, 1));
  Click(1048);  // decelerate stop
  EXPECT_EQ(SimAfterWrite(Target(), kControlRegister, 2), 5);
  EXPECT_TRUE(StateWord(drive, 3));

  ASSERT_EQ(sim.Control(Target() + " trip 2"), "ok");
  EXPECT_TRUE(StateWord(drive, 4));
  Click(1050);  // fault reset
  EXPECT_EQ(SimAfterWrite(Target(), kControlRegister, 3), 7);
  EXPECT_TRUE(StateWord(drive, 3));

  QComboBox* codes = view->Combo(1037);
  ASSERT_GT(codes->count(), 0);
  codes->setCurrentIndex(0);
  emit codes->activated(0);
  ASSERT_TRUE(view->Button(1039)->isEnabled());
  {
    // The value is typed into the value-entry dialog, which hands its text to the label.
    ModalDriver modal;
    modal.Expect<CDlgSetHex>([](CDlgSetHex* dlg) {
      EXPECT_FALSE(dlg->HexEdit()->isEnabled());
      dlg->DecEdit()->clear();
      QTest::keyClicks(dlg->DecEdit(), "12.34");
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    Click(1175);
  }
  EXPECT_EQ(view->Label(1038)->text(), "12.34");
  Click(1039);
  EXPECT_EQ(SimAfterWrite(Target(), kFrequencyReference, 1), 1234);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(questions.empty());
}

INSTANTIATE_TEST_SUITE_P(Links, ControlViewSim, ::testing::Values(kLinkSerial, kLinkEthernet),
                         [](const auto& info) { return info.param == kLinkEthernet ? "Udp" : "Serial"; });

TEST_P(ControlViewSim, JogRunsWhileTheButtonIsHeld) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ5500", "1", "127.0.0.2"));
  ASSERT_NO_FATAL_FAILURE(
      OpenProject({Entry("ZQ5500", "S1", kLinkSerial, 1), Entry("ZQ5500", "E1", kLinkEthernet, 0)}));
  const int row = GetParam() == kLinkEthernet ? 1 : 0;
  TickOnly(row);
  QPushButton* jog = view->Button(1043);
  ASSERT_TRUE(jog->isVisible());
  QTest::mousePress(jog, Qt::LeftButton);
  EXPECT_EQ(SimAfterWrite(Target(), kControlRegister, 1), 3);
  QTest::mouseRelease(jog, Qt::LeftButton);
  EXPECT_EQ(SimAfterWrite(Target(), kControlRegister, 2), 8);
  EXPECT_EQ(Writes(recorder->Frames(), kControlRegister).size(), 2u);  // a held button is no click

  // The main frame following the drive's channel selects the entry and writes nothing.
  view->SetControlChannelIndex(1);
  EXPECT_EQ(view->Combo(1089)->currentData().toInt(), 1);
  EXPECT_TRUE(Writes(recorder->Frames(), 1).empty());
  emit view->Combo(1089)->activated(view->Combo(1089)->currentIndex());
  EXPECT_EQ(SimAfterWrite(Target(), 1, 1), 1);

  // Nothing ticked: no command button, no link data, connect refused.
  view->SetAllChecks(false);
  EXPECT_EQ(view->ButtonMask(), 0u);
  for (int id : {1043, 1045, 1048, 1121, 1223}) EXPECT_FALSE(view->Button(id)->isVisible()) << id;
  EXPECT_EQ(view->Label(1144)->text(), "-");
  EXPECT_FALSE(view->Button(1138)->isEnabled());
  EXPECT_FALSE(view->Button(1039)->isEnabled());
}

// Three stations on the one serial line.
using ControlViewDelete = ControlViewSim;

TEST_F(ControlViewDelete, AfterADeletionTheRunGoesToTheTickedDrive) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1,2,3", "127.0.0.2"));
  ASSERT_NO_FATAL_FAILURE(OpenProject({Entry("ZQ150", "S1", kLinkSerial, 1), Entry("ZQ150", "S2", kLinkSerial, 2),
                                       Entry("ZQ150", "S3", kLinkSerial, 3)}));
  TickOnly(2);
  CMachine* third = g_DriveList[2];
  ASSERT_EQ(view->GetMachine(), third);
  DeleteMachine(g_DriveList[1]);
  ASSERT_EQ(view->TreeList()->GetRowCount(), 2);
  EXPECT_EQ(view->CheckedMachines(), std::vector<CMachine*>{third});
  Click(1045);
  ASSERT_TRUE(WritesAnswered(kControlRegister, 1));
  const auto writes = Writes(recorder->Frames(), kControlRegister);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].device, 3u);
  EXPECT_EQ(SimValue("3", kControlRegister), 1);

  // A second tick by the user's click: the link panel shows no single drive, the run buttons
  // stay (both are ZQ150s), and the reference value cannot be set.
  ClickCheckBox(0);
  EXPECT_EQ(view->CheckedMachines(), (std::vector<CMachine*>{g_DriveList[0], third}));
  EXPECT_EQ(view->Label(1144)->text(), "-");
  EXPECT_TRUE(view->Button(1045)->isVisible());
  EXPECT_FALSE(view->Combo(1037)->isVisible());
  ClickCheckBox(0);
  EXPECT_EQ(view->CheckedMachines(), std::vector<CMachine*>{third});
  EXPECT_EQ(view->Label(1144)->text(), "COM-1");

  // The panel's own drive deleted: the panel lets go of it.
  DeleteMachine(third);
  EXPECT_EQ(view->GetMachine(), nullptr);
  EXPECT_TRUE(view->CheckedMachines().empty());
  EXPECT_EQ(view->ButtonMask(), 0u);
}

// The program registers the panel alone (the other document views are not in it yet): the
// main frame's selection still opens the control window, binds the panel to the current drive
// and the project's list fills it.
TEST_F(ControlViewDelete, TheSelectionOpensThePanelAsTheControlWindow) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1,2", "127.0.0.2"));
  ASSERT_NO_FATAL_FAILURE(OpenProject({Entry("ZQ150", "S1", kLinkSerial, 1), Entry("ZQ150", "S2", kLinkSerial, 2)}));
  view.reset();
  ASSERT_EQ(g_pViewControl, nullptr);
  QMdiArea area;
  CMachine* current = nullptr;
  QPointer<QMdiSubWindow> osci, param, control;
  tagDriveFrameHooks hooks;
  hooks.mdiArea = [&area] { return &area; };
  hooks.curMachine = &current;
  hooks.osciFrame = &osci;
  hooks.paramFrame = &param;
  hooks.controlFrame = &control;
  RegisterControlDocView();
  {
    CDriveMessageDispatch dispatch(hooks);
    dispatch.SelectMachine(g_DriveList[1]);
    ASSERT_TRUE(control);
    EXPECT_FALSE(osci);
    EXPECT_FALSE(param);
    auto* panel = dynamic_cast<CViewControl*>(control->widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(g_pViewControl, panel);
    EXPECT_EQ(panel->GetMachine(), g_DriveList[1]);
    panel->RebuildMachineTree();
    EXPECT_EQ(panel->TreeList()->GetRowCount(), 2);
    EXPECT_EQ(panel->CheckedMachines(), std::vector<CMachine*>{g_DriveList[1]});
    EXPECT_EQ(panel->Label(1146)->text(), "2");
    dispatch.ForgetMachine(g_DriveList[1]);
    EXPECT_EQ(panel->GetMachine(), nullptr);
    EXPECT_TRUE(panel->CheckedMachines().empty());
  }
  SetDocViewFactory(enDocWindow::Control, {});
  delete control.data();
  EXPECT_EQ(g_pViewControl, nullptr);
}

}  // namespace
