// The control panel offscreen over a project whose drives run on drivesim, serial and UDP: the
// buttons the user presses reach the ticked drive's control register and the simulated drive
// turns, stops, jogs while the button is held and resets after a trip; the reference value is
// written and read back; after a deletion a run command still goes to the ticked drive. The
// parameter transfers run through the panel's buttons with their real dialogs: a drive read and
// exported, the file imported into a second drive and read back, and the comparison with the
// defaults after two values changed.
#include "tests/app/model/links/links_fixture.h"
#include "tests/app/modal_driver.h"

#include "app/controls/TreeListCtrl.h"
#include "app/model/drive_list.h"
#include "app/model/machine_list.h"
#include "app/model/param_transfer_services.h"
#include "app/shell/drive_dispatch.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "app/shell/DlgFileType.h"
#include "app/shell/DlgProgress.h"
#include "app/shell/DlgUpDownResult.h"
#include "app/model/language_text.h"
#include "app/model/param_file.h"
#include "app/model/transfer_progress.h"
#include "app/model/window_messages.h"
#include "app/views/control/DlgCompareCode.h"
#include "app/views/control/DownloadDlg.h"
#include "app/views/control/param_transfer_dlgs.h"
#include "app/views/control/ViewControl.h"
#include "app/views/parameters/DlgSetHex.h"
#include "filebase/DataFile.h"
#include "filebase/ProjectAllFile.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>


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

// ---- Parameter transfers ----

// The main frame's part: each posted transfer progress goes to the route of its drive.
class ParamTransferSim : public ControlViewSim {
 protected:
  void SetUp() override {
    ControlViewSim::SetUp();
    QObject::connect(&pump, &QTimer::timeout, &pump, [this] {
      while (auto m = sink->TryPop()) {
        seen.push_back(*m);
        if (m->msg == WM_DOWNLOAD_PROGRESS) RouteTransferProgress(reinterpret_cast<CMachine*>(m->wParam), m->lParam);
      }
    });
    pump.start(2);
  }
  void TearDown() override {
    pump.stop();
    SetTransferFileChooserForTest({});
    g_pParamTransfer = nullptr;
    ControlViewSim::TearDown();
  }
  QTimer pump;
};

// Decimal codes of the model that any write may change, with plain limits and room above the
// minimum; the first count of them.
std::vector<links_test::Writable> WritableCodes(const char* model, std::size_t count) {
  std::vector<links_test::Writable> out;
  const tagModelTables* t = FindModelTables(model, "");
  for (int g = 0; t && g < FUN_GROUP_COUNT && out.size() < count; ++g) {
    for (int i = 0; i < t->groups[g].count && out.size() < count; ++i) {
      const tagFunCode& c = t->groups[g].entries[i];
      if (c.attribute == 0 && c.kind == 1 && c.batchMode == 0 && !c.minByRef && !c.maxByRef && c.minimum >= 0 &&
          c.minimum + 10 <= c.maximum && c.maximum < 0xFFFF && c.defaultText != GetLangText("IDS_TYPE_MACHINE"))
        out.push_back({g, i, c.minimum, c.maximum, c.scale});
    }
  }
  return out;
}

// The code texts of a tree-list's rows below its group nodes, in list order.
std::vector<std::string> CodeRows(CTreeListCtrl* list, int column = 0) {
  std::vector<std::string> codes;
  for (auto node = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0)); node;
       node = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, node))) {
    for (auto row = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, node)); row;
         row = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, row))) {
      const LPCWSTR text = list->GetItemText(row, column);
      codes.push_back(text ? QString::fromUtf16(text).toStdString() : std::string());
    }
  }
  return codes;
}

std::string CodeText(const links_test::Writable& w) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%02d.%02d", w.group, w.index);
  return buf;
}

TEST_F(ParamTransferSim, ExportOnlineThenImportIntoASecondDrive) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1,2", "127.0.0.2"));
  ASSERT_NO_FATAL_FAILURE(OpenProject({Entry("ZQ150", "S1", kLinkSerial, 1), Entry("ZQ150", "S2", kLinkSerial, 2)}));
  InstallParamTransfer();
  CMachine* source = g_DriveList[0];
  CMachine* target = g_DriveList[1];
  const auto codes = WritableCodes("ZQ150", 3);
  ASSERT_EQ(codes.size(), 3u);
  // Two values of the source that the target does not have.
  for (std::size_t k = 0; k < 2; ++k) {
    ASSERT_TRUE(source->WriteRegister(source->GetParaAddress(codes[k].group, codes[k].index),
                                      static_cast<std::uint16_t>(codes[k].minimum + 3 + k)));
    ASSERT_TRUE(WritesAnswered(source->GetParaAddress(codes[k].group, codes[k].index), 1));
  }
  const auto path = dir / "source.dat";
  SetTransferFileChooserForTest([&](QWidget*, bool, int) { return path.string(); });

  // Export: read under progress, then written.
  TickOnly(0);
  {
    ModalDriver driver;
    driver.Expect<CDlgFileType>([](CDlgFileType* d) { d->OnBnClickedParaFile(); });
    driver.ExpectMaybe<CDlgProgress>([](CDlgProgress*) {});
    Click(1140);
  }
  ASSERT_TRUE(std::filesystem::exists(path));
  CValueList exported;
  {
    CDataFile f;
    ASSERT_EQ(f.Open(path.string(), false), EM_SUCCESS);
    for (const auto& r : *f.GetAllTip()) exported.push_back(std::make_shared<tagValueInfo>(*r));
    f.Close();
  }
  auto rawOf = [&](const CValueList& records, int group, int index) {
    for (std::size_t n = 1; n < records.size(); ++n) {
      const tagParamRecord r = DecodeParamRecord(*records[n]);
      if (r.group == group && r.index == index) return static_cast<int>(r.raw);
    }
    return -1;
  };
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(rawOf(exported, codes[k].group, codes[k].index), codes[k].minimum + 3 + k);

  // One value beyond its maximum, which the target refuses.
  {
    CDataFile f;
    ASSERT_EQ(f.Open(path.string(), false), EM_SUCCESS);
    for (int n = 1; n < f.GetTipCount(); ++n) {
      const tagParamRecord r = DecodeParamRecord(*f.GetTip(n));
      if (r.group == codes[2].group && r.index == codes[2].index) f.GetTip(n)->values[1] = 0xFFFF;
    }
    ASSERT_TRUE(f.Save());
    f.Close();
  }
  const int refusedReg = target->GetParaAddress(codes[2].group, codes[2].index);
  const int refusedBefore = SimValue("2", refusedReg);
  ASSERT_TRUE(StateWord(target, 3));

  // Import into the second drive: every choosable code chosen (in another order first).
  TickOnly(1);
  std::vector<tagDownResult> failed;
  {
    ModalDriver driver;
    driver.Expect<CDownloadDlg>([&](CDownloadDlg* d) {
      // A click on a chosen candidate's check image clears it; a second click chooses it again.
      CTreeListCtrl* left = d->Candidates();
      const HTREEITEM row = d->CandidateItem(codes[0].group, codes[0].index);
      const HTREEITEM node = d->CandidateItem(codes[0].group, -1);
      EXPECT_EQ(left->GetItemImage(node, 0), kDownloadGroupClosed);
      left->Expand(node, TVE_EXPAND);
      EXPECT_EQ(left->GetItemImage(node, 0), kDownloadGroupOpen);
      left->EnsureVisible(row);
      left->viewport()->grab();
      RECT r{};
      r.left = static_cast<LONG>(row);
      ASSERT_NE(left->SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)), 0);
      const QPoint image(r.left - 8, (r.top + r.bottom) / 2);
      ASSERT_EQ(left->GetItemImage(row, 0), kDownloadChosen);
      QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, image);
      EXPECT_EQ(left->GetItemImage(row, 0), kDownloadNotChosen);
      EXPECT_EQ(d->ChosenItem(codes[0].group, codes[0].index), 0u);
      QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, image);
      EXPECT_EQ(left->GetItemImage(row, 0), kDownloadChosen);
      EXPECT_NE(d->ChosenItem(codes[0].group, codes[0].index), 0u);
      // A click on a row of the right list clears that code.
      CTreeListCtrl* right = d->Chosen();
      const HTREEITEM chosenRow = d->ChosenItem(codes[0].group, codes[0].index);
      right->Expand(d->ChosenItem(codes[0].group, -1), TVE_EXPAND);
      right->EnsureVisible(chosenRow);
      right->viewport()->grab();
      RECT c{};
      c.left = static_cast<LONG>(chosenRow);
      ASSERT_NE(right->SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&c)), 0);
      QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, QPoint(c.left - 8, (c.top + c.bottom) / 2));
      EXPECT_EQ(d->ChosenItem(codes[0].group, codes[0].index), 0u);
      EXPECT_EQ(left->GetItemImage(row, 0), kDownloadNotChosen);
      d->OnCommand(CDownloadDlg::kClearAll);
      EXPECT_TRUE(CodeRows(d->Chosen(), 1).empty());
      d->AddCode(codes[1].group, codes[1].index);
      d->AddCode(codes[0].group, codes[0].index);
      EXPECT_EQ(CodeRows(d->Chosen(), 1), (std::vector<std::string>{CodeText(codes[0]), CodeText(codes[1])}));
      d->RemoveCode(codes[1].group, codes[1].index);
      if (codes[1].group != codes[0].group) {
        EXPECT_EQ(d->ChosenItem(codes[1].group, -1), 0u);
      }
      d->OnCommand(CDownloadDlg::kChooseAll);
      d->accept();
    });
    driver.ExpectMaybe<CDlgProgress>([](CDlgProgress*) {});
    driver.Expect<CDlgUpDownResult>([&](CDlgUpDownResult* d) {
      failed = d->Results();
      d->reject();
    });
    Click(1142);
  }
  for (const tagDownResult& r : failed) EXPECT_EQ(r.reg, refusedReg) << r.text;
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].reg, refusedReg);
  EXPECT_EQ(SimValue("2", refusedReg), refusedBefore);

  // Read back: every chosen code but the refused one holds the file's value.
  CDataFile f;
  ASSERT_EQ(f.Open(path.string(), false), EM_SUCCESS);
  int chosen = 0;
  for (int n = 1; n < f.GetTipCount(); ++n) {
    const tagParamRecord r = DecodeParamRecord(*f.GetTip(n));
    if (!r.flag) continue;
    ++chosen;
    const int reg = target->GetParaAddress(r.group, r.index);
    if (reg == refusedReg) continue;
    EXPECT_EQ(SimValue("2", reg), r.raw) << r.group << "." << r.index;
  }
  f.Close();
  EXPECT_GT(chosen, 10);
}

TEST_F(ParamTransferSim, TheComparisonListsTheTwoChangedValues) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1", "127.0.0.2"));
  ASSERT_NO_FATAL_FAILURE(OpenProject({Entry("ZQ150", "S1", kLinkSerial, 1)}));
  CMachine* drive = g_DriveList[0];
  auto compare = [&] {
    CDlgCompareCode dlg(drive);
    dlg.OnInitDialog();
    ModalDriver driver;
    driver.ExpectMaybe<CDlgProgress>([](CDlgProgress*) {});
    dlg.OnCompare();
    return std::make_pair(CodeRows(dlg.DifferList()), CodeRows(dlg.CurrentList()).size());
  };
  const auto before = compare().first;
  EXPECT_EQ(questions.back(), GetLangText("IDS_CDlgCompareCode_str5"));
  const auto codes = WritableCodes("ZQ150", 2);
  ASSERT_EQ(codes.size(), 2u);
  for (const auto& c : codes) {
    const int reg = drive->GetParaAddress(c.group, c.index);
    const int value = (drive->m_paraValue[c.group][c.index] == c.minimum + 5) ? c.minimum + 6 : c.minimum + 5;
    ASSERT_TRUE(drive->WriteRegister(reg, static_cast<std::uint16_t>(value)));
    ASSERT_TRUE(WritesAnswered(reg, 1));
  }
  const std::vector<std::string> after = compare().first;
  std::set<std::string> expected(before.begin(), before.end());
  for (const auto& c : codes) {
    EXPECT_EQ(expected.count(CodeText(c)), 0u) << CodeText(c) << " differed before";
    expected.insert(CodeText(c));
  }
  EXPECT_EQ(after, std::vector<std::string>(expected.begin(), expected.end()));
}

}  // namespace
