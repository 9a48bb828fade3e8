// The main frame's drive handling: every drive message reaches the views the current drive and
// the other drives call for, a message for a freed or replaced drive reaches none, the status
// line of each message, the model-mismatch report, drive selection and the project-tree nodes.
#include "app/controls/treelist/TreeListTypes.h"
#include "app/model/drive_messages.h"
#include "app/model/transfer_progress.h"
#include "app/shell/DlgTypeError.h"
#include "app/shell/drive_dispatch.h"
#include "app/shell/drive_message_sink.h"
#include "app/shell/drive_message_text.h"
#include "drive_shell_fixture.h"
#include "fake_views.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

namespace {

// One language text in "key=text" lines, joined in SetUp to the texts KeyTexts makes for the
// type-error dialog. The tests compare whole status lines, so these words and placeholders are
// part of the expectations: str20 gives the prefix "Drive ZQ150:", and the other formats fill in
// what follows it. Serial and Ethernet drives have separate entries, with %d for a station number
// and %d.%d.%d.%d for an address.
const std::string kFormats =
    "IDS_CMainFrame_str9=Scope\n"
    "IDS_CMainFrame_str10=: parameters\n"
    "IDS_CMainFrame_str11=Panel\n"
    "IDS_CMainFrame_str20=Drive %s:\n"
    "IDS_CMainFrame_str21=online at %d.%d.%d.%d\n"
    "IDS_CMainFrame_str23=station %d: port not opened\n"
    "IDS_CMainFrame_str24=%d.%d.%d.%d: port not opened\n"
    "IDS_CMainFrame_str25=station %d: %s (register 0x%04X)\n"
    "IDS_CMainFrame_str26=%d.%d.%d.%d: %s (register 0x%04X)\n"
    "IDS_CMainFrame_str27=station %d: P%02d.%02d %s is invalid\n"
    "IDS_CMainFrame_str28=online at station %d\n"
    "IDS_CMainFrame_str32=State:\n"
    "IDS_CMainFrame_str35=station %d disconnected\n"
    "IDS_CMainFrame_str36=%d.%d.%d.%d disconnected\n";

// Stands in for the main window: it is the hooks' window and message map, the parent of the MDI
// area and the receiver of the events the sink posts.
class Host : public WinMessageHost<QWidget> {};

// Runs a real CDriveMessageDispatch against recording fakes. A message goes from PostDriveMessage
// through g_hMainWnd to the sink, which queues an event on host; processEvents then lets the
// dispatcher handle it. Fake views, frame hooks and tree hooks append their calls to the one log,
// so a test can compare both which views were reached and in what order.
class DriveDispatchTest : public DriveShellTest {
 protected:
  void SetUp() override {
    DriveShellTest::SetUp();
    UseLanguage("", KeyTexts({"IDS_CDlgTypeError_str6", "IDS_CDlgTypeError_str7", "IDS_CDlgTypeError_str8"}) + kFormats);
    AddModels();
    mdi = new QMdiArea(&host);
    tagDriveFrameHooks h;
    h.window = &host;
    h.map = &host;
    h.mdiArea = [this] { return mdi; };
    // The dispatcher gets addresses of fixture fields here and below, not copies. It writes the
    // current drive, the window pointers and the two tab permissions straight into them, which is
    // how the tests read its results.
    h.curMachine = &cur;
    h.paramFrame = &paramFrame;
    h.controlFrame = &controlFrame;
    h.osciFrame = &osciFrame;
    h.alarmHandleTabAllowed = &alarmHandleAllowed;
    h.unitTabAllowed = &unitAllowed;
    // Status texts go to their own list, so a test can check them apart from the view calls and an
    // exact comparison of log is not disturbed by them.
    h.showPaneMessage = [this](const std::string& t) { lines.push_back(t); };
    h.showStatusTab = [this](int t) { Frame("ShowStatusTab", t); };
    h.hideStatusTab = [this](int t) { Frame("HideStatusTab", t); };
    h.activateStatusTab = [this](int t) { Frame("ActivateStatusTab", t); };
    h.showStatusPane = [this] { Frame("ShowStatusPane"); };
    h.showRunPane = [this] { Frame("ShowRunPane"); };
    h.updateStatusPaneVisibility = [this] { Frame("UpdateStatusPaneVisibility"); };
    h.relabelMenus = [this] { Frame("RelabelMenus"); };
    // The project tree and the scope have no fake view object. Their hooks write log entries in
    // the same "View.Method(args)" form, so they take their place in the order of calls.
    h.updateMachineStateText = [this](CMachine* d, int reg) { log.push_back("Tree.UpdateMachineStateText(" + NameOf(d) + "," + Hex(reg) + ")"); };
    h.setMachineLinkState = [this](CMachine* d, int s) { log.push_back("Tree.SetMachineLinkState(" + NameOf(d) + "," + std::to_string(s) + ")"); };
    h.rebuildGroupNodes = [this] { log.push_back("Tree.RebuildGroupNodes()"); };
    h.samplingWriteReply = [this](CMachine* d, LPARAM l) { log.push_back("Osci.OnSamplingWriteReply(" + NameOf(d) + "," + Hex(l) + ")"); };
    dispatch = std::make_unique<CDriveMessageDispatch>(h);
    // The sink must be registered before g_hMainWnd is set, because the handle that drives post to
    // is the one this registration returns.
    sinkHandle = platform::RegisterMessageSink(std::make_shared<DriveMessageSink>(&host));
    g_hMainWnd = sinkHandle;
    SetDocViewFactory(enDocWindow::Osci, [this](const std::string& m, const std::string& v) { return MakeDoc("Osci", m, v); });
    // The tab pane is itself the document widget, so the frame's window holds it and tabPane is
    // just a plain pointer to it. With failParam set the attempt is still logged, but null is
    // returned, as when a window cannot be made.
    SetDocViewFactory(enDocWindow::Param, [this](const std::string& m, const std::string& v) {
      log.push_back("Make.Param(" + m + "," + v + ")");
      if (failParam) return static_cast<QWidget*>(nullptr);
      tabPane = new FakeTabPane(log);
      return static_cast<QWidget*>(tabPane);
    });
    // The widget given to the frame is an empty placeholder. The FakeControl that records calls is
    // a separate object owned by the fixture, and making the window again would replace it.
    SetDocViewFactory(enDocWindow::Control, [this](const std::string& m, const std::string& v) {
      log.push_back("Make.Control(" + m + "," + v + ")");
      auto* w = new QWidget;
      control = std::make_unique<FakeControl>(log);
      return w;
    });
  }
  // Takes things down in the reverse direction: posting is cut off before the sink is
  // unregistered, and the factories are emptied because their lambdas hold this fixture's address
  // and would outlive it. The dispatcher goes before the control fake and before the base
  // fixture's own teardown.
  void TearDown() override {
    g_hMainWnd = nullptr;
    platform::UnregisterMessageSink(sinkHandle);
    for (auto which : {enDocWindow::Osci, enDocWindow::Param, enDocWindow::Control}) SetDocViewFactory(which, {});
    dispatch.reset();
    control.reset();
    DriveShellTest::TearDown();
  }

  QWidget* MakeDoc(const char* kind, const std::string& m, const std::string& v) {
    log.push_back(std::string("Make.") + kind + "(" + m + "," + v + ")");
    return new QWidget;
  }
  // A negative argument means the call has none: Frame("ShowRunPane") logs "Frame.ShowRunPane()",
  // while tab 0 still logs as "(0)".
  void Frame(const char* call, int arg = -1) {
    log.push_back(std::string("Frame.") + call + "(" + (arg >= 0 ? std::to_string(arg) : "") + ")");
  }
  // Posts a drive message as a drive does and lets the frame handle it.
  CallLog Deliver(CMachine* drive, UINT msg, LPARAM lParam) {
    // Clearing first makes the returned log hold the effects of this delivery alone. Messages
    // already queued are handled by the same processEvents call, so a test that leaves some
    // waiting will see their calls here too. The status lines are not cleared.
    log.clear();
    PostDriveMessage(drive, msg, lParam);
    QCoreApplication::processEvents();
    return log;
  }
  // Selects the drive and forgets what the selection logged.
  void Select(CMachine* drive) {
    // The first selection also creates the document windows, and with them tabPane and control, so
    // tests that use either pointer must select a drive first.
    dispatch->SelectMachine(drive);
    log.clear();
  }

  // Must stay ahead of views, whose initialiser takes it: members are constructed in order of
  // declaration.
  CallLog log;
  std::vector<std::string> lines;
  tagFakeViews views{log};
  Host host;
  QMdiArea* mdi = nullptr;
  CMachine* cur = nullptr;
  QPointer<QMdiSubWindow> paramFrame, controlFrame, osciFrame;
  bool alarmHandleAllowed = true, unitAllowed = true;
  bool failParam = false;
  FakeTabPane* tabPane = nullptr;
  std::unique_ptr<FakeControl> control;
  // Declared after the fields whose addresses its hooks hold, so that it is also destroyed before
  // them.
  std::unique_ptr<CDriveMessageDispatch> dispatch;
  HWND sinkHandle = nullptr;
};

using Calls = std::vector<std::string>;

// Each message is sent twice, once from the selected drive and once from another in the project.
// The two expected lists show which views follow the sender and which show the current drive
// alone: a parameter value from Fan, for example, reaches nothing, while its status still reaches
// the status pane, the tree and the scope list.
TEST_F(DriveDispatchTest, EveryDriveMessageReachesTheViewsOfItsDrive) {
  CMachine* pump = MakeDrive("ZQ5500", "Pump");
  CMachine* fan = MakeDrive("ZQ5500", "Fan");
  Select(pump);
  control->bound = pump;
  // The value expected back in Control.SetControlChannelIndex(3) when WM_UNIT_STATE is handled:
  // the panel is given the drive's field, not the message's parameter of 1.
  pump->m_controlChannel = 3;
  struct Case {
    UINT msg;
    LPARAM lParam;
    Calls current;  // for the current drive
    Calls other;    // for another drive of the project
  };
  // The parameters pack two 16-bit halves. Here 6 goes in the high half and 0x3000 in the low one,
  // giving 0x63000; the tree gets just the low half, while the run and scope views get the whole
  // value.
  const LPARAM status = DriveStatusLParam(6, 0x3000);
  // Group 3, code 10 and value 4 pack to 0x030A0004. The editors get that whole number, but the
  // group page gets it split into 0x30a and 4, and group 3 is what picks Page3.
  const LPARAM param = DriveParamLParam(3, 10, 4);
  const std::vector<Case> cases = {
      {WM_DRIVE_STATUS, status,
       {"RunParam.UpdateValues(0x63000)", "Alarm.UpdateFaults()", "Control.SetRunStateText(State:" + pump->GetRunStateText() + ")",
        "Status.UpdateRunState(Pump)", "Tree.UpdateMachineStateText(Pump,0x3000)", "OsciList.OnMachineValues(Pump,0x63000)"},
       {"Status.UpdateRunState(Fan)", "Tree.UpdateMachineStateText(Fan,0x3000)", "OsciList.OnMachineValues(Fan,0x63000)"}},
      {WM_DRIVE_STATE_RECORD, 0, {"HistoryStatus.UpdateToday()"}, {}},
      {WM_DRIVE_PARAM, param,
       {"ParaEdit.UpdateParamValues(0x30a0004)", "Page3.UpdateValues(0x30a,4)", "SelectPara.UpdateValues(0x30a0004)"}, {}},
      {WM_DRIVE_FAULT, 1, {"HistoryAlarm.UpdateToday()", "Alarm.UpdateFaults()", "Status.UpdateFaults(Pump)"}, {"Status.UpdateFaults(Fan)"}},
      {WM_DRIVE_LINK_STATE, 2,
       {"Alarm.UpdateLinkState(2)", "RunParam.UpdateLinkState(2)", "Status.UpdateLinkState(Pump,2)", "Tree.SetMachineLinkState(Pump,2)",
        "OsciList.OnMachineLinkState(Pump,2)"},
       {"Status.UpdateLinkState(Fan,2)", "Tree.SetMachineLinkState(Fan,2)", "OsciList.OnMachineLinkState(Fan,2)"}},
      {WM_UNIT_INFO, 1, {"Unit.UpdateValues(Pump:65535)"}, {"Unit.UpdateValues(Pump:65535)"}},
      {WM_ALARM_HANDLE, 1, {"AlarmHandle.UpdateToday(Pump)"}, {"AlarmHandle.UpdateToday(Pump)"}},
      {WM_UNIT_STATE, 1, {"Control.SetControlChannelIndex(3)"}, {}},
      {WM_UNIT_STATE2, 1, {"Control.UpdateCabinetList()"}, {"Control.UpdateCabinetList()"}},
      {WM_WRITE_RESULT, WriteResultLParam(0x3213, 0), {"Osci.OnSamplingWriteReply(Pump,0x32130000)"},
       {"Osci.OnSamplingWriteReply(Fan,0x32130000)"}},
      {0x600, 1, {}, {}},  // posted by the parameter views; nothing handles it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Deliver(pump, c.msg, c.lParam), c.current) << Hex(c.msg) << " current";
    EXPECT_EQ(Deliver(fan, c.msg, c.lParam), c.other) << Hex(c.msg) << " other";
  }
}

TEST_F(DriveDispatchTest, MessagesWithoutADriveOrAProject) {
  CMachine* pump = MakeDrive("ZQ150", "Pump");
  // Nothing is selected in this test, so the factory never makes a panel. One is put in place by
  // hand to show that the messages below do not reach it.
  control = std::make_unique<FakeControl>(log);
  // No drive is current yet: the listed-only messages still reach what they name.
  EXPECT_EQ(Deliver(pump, WM_DRIVE_STATUS, 0), Calls{});
  EXPECT_EQ(Deliver(pump, WM_DRIVE_FAULT, 1), Calls{"Status.UpdateFaults(Pump)"});
  EXPECT_EQ(Deliver(pump, WM_UNIT_STATE2, 1), Calls{});
  log.clear();
  // Posted directly because this message carries no drive; both of its parameters are 0.
  PostMessage(g_hMainWnd.load(), WM_HIDDEN_MODE, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (Calls{"SelectPara.RefreshRows()", "Tree.RebuildGroupNodes()"}));

  // Transfer progress goes to the progress shown for that drive's transfer, not to the panel.
  control->progressOpen = true;
  // The panel claims an open progress display, yet with no route registered the message is
  // dropped.
  EXPECT_EQ(Deliver(pump, WM_DOWNLOAD_PROGRESS, 7), Calls{});
  CMachine* fan = MakeDrive("ZQ150", "Fan");
  {
    // The route is tied to Pump and to this scope. Inside it, 7 and the negative value -1 arrive
    // unchanged, while progress from Fan or from no drive is ignored; once the scope ends, the
    // same message from Pump reaches nothing again.
    CTransferProgressRoute route(pump, [this](LPARAM l) { log.push_back("Progress(" + std::to_string(l) + ")"); });
    EXPECT_EQ(Deliver(pump, WM_DOWNLOAD_PROGRESS, 7), Calls{"Progress(7)"});
    EXPECT_EQ(Deliver(pump, WM_DOWNLOAD_PROGRESS, -1), Calls{"Progress(-1)"});
    EXPECT_EQ(Deliver(fan, WM_DOWNLOAD_PROGRESS, 3), Calls{});
    EXPECT_EQ(Deliver(nullptr, WM_DOWNLOAD_PROGRESS, 7), Calls{});
  }
  EXPECT_EQ(Deliver(pump, WM_DOWNLOAD_PROGRESS, 7), Calls{});
}

TEST_F(DriveDispatchTest, AMessageForADeletedDriveReachesNothing) {
  CMachine* pump = MakeDrive("ZQ5500", "Pump");
  CMachine* fan = MakeDrive("ZQ5500", "Fan");
  Select(pump);
  const UINT all[] = {WM_DRIVE_STATUS, WM_DRIVE_STATE_RECORD, WM_DRIVE_PARAM, WM_DRIVE_FAULT, WM_DRIVE_LINK_STATE,
                      WM_DRIVE_LINK_LOST, WM_DRIVE_MESSAGE, WM_UNIT_INFO, WM_ALARM_HANDLE, WM_UNIT_STATE,
                      WM_UNIT_STATE2, WM_WRITE_RESULT};
  // Takes the drive that is not current first and the current one second, since forgetting the
  // current one also unbinds the views.
  for (CMachine* gone : {fan, pump}) {
    log.clear();
    // All the messages are queued while the drive still exists, so they outlive it.
    // WM_DRIVE_MESSAGE gets 0xFC00, which for a live drive gives a "disconnected" line; the empty
    // lines list at the end therefore shows that it was really dropped.
    for (UINT msg : all) PostDriveMessage(gone, msg, msg == WM_DRIVE_MESSAGE ? 0xFC00 : 1);
    dispatch->ForgetMachine(gone);
    DeleteDrive(gone);
    // Drops the calls that ForgetMachine itself logged, leaving just what the stale messages
    // cause.
    log.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, Calls{}) << NameOf(gone);
  }
  EXPECT_TRUE(lines.empty());
}

// An address alone cannot identify a drive, because a new one may be allocated where a freed one
// was. The events are built by hand with Fan's address and a chosen serial number, so the result
// does not depend on the allocator really reusing the memory.
TEST_F(DriveDispatchTest, AMessageForAFreedDriveNeverReachesTheDriveThatTookItsPlace) {
  CMachine* pump = MakeDrive("ZQ150", "Pump");
  // Read before the deletion, as the object is gone afterwards.
  const std::uint64_t oldSerial = pump->Serial();
  DeleteDrive(pump);
  CMachine* fan = MakeDrive("ZQ150", "Fan");
  // What the sink stamped for the freed drive arrives with the new drive's address.
  QCoreApplication::postEvent(&host, new DriveMessageEvent(WM_DRIVE_FAULT, reinterpret_cast<WPARAM>(fan), 1, oldSerial));
  log.clear();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, Calls{});
  // The same event with Fan's own serial number gets through, so the serial was the one thing that
  // stopped the first.
  QCoreApplication::postEvent(&host, new DriveMessageEvent(WM_DRIVE_FAULT, reinterpret_cast<WPARAM>(fan), 1, fan->Serial()));
  QCoreApplication::processEvents();
  EXPECT_EQ(log, Calls{"Status.UpdateFaults(Fan)"});
}

TEST_F(DriveDispatchTest, StatusLineOfEachMessage) {
  CMachine* eth = MakeDrive("ZQ150", "E", kLinkEthernet, true, "V2.00");
  CMachine* com = MakeDrive("ZQ150", "S", kLinkSerial);
  // Link type 3 is neither serial nor Ethernet. Such a drive has no address text, so its lines end
  // after the prefix and its two spaces, even for a task failure.
  CMachine* none = MakeDrive("ZQ150", "N", 3);
  CMachine* plain = MakeDrive("ZQ150", "P", kLinkEthernet);  // the base tables: its parameters have names
  struct Case {
    CMachine* drive;
    LPARAM lParam;
    std::string line;
  };
  // An invalid value has a single format, with a station number, so the Ethernet drive "plain"
  // also reports station 7. Group 3 and code 11 print as P03.11. P44.02 has no name, which leaves
  // two spaces before "is invalid".
  const std::vector<Case> cases = {
      {eth, 0, "Drive ZQ150_V2.00:  online at 192.168.1.10"},
      {com, 0, "Drive ZQ150:  online at station 7"},
      {eth, 0xFE00, "Drive ZQ150_V2.00:  192.168.1.10: port not opened"},
      {com, 0xFE00, "Drive ZQ150:  station 7: port not opened"},
      {eth, 0xFC00, "Drive ZQ150_V2.00:  192.168.1.10 disconnected"},
      {com, 0xFC00, "Drive ZQ150:  station 7 disconnected"},
      {com, InvalidValueLParam(3, 11), "Drive ZQ150:  station 7: P03.11 Code 3.11 is invalid"},
      {plain, InvalidValueLParam(3, 11), "Drive ZQ150:  station 7: P03.11 Code 3.11 is invalid"},
      {com, InvalidValueLParam(44, 2), "Drive ZQ150:  station 7: P44.02  is invalid"},
      {none, 0, "Drive ZQ150:  "},
      {none, TaskFailedLParam(0x2000, 100), "Drive ZQ150:  "},
  };
  // Each text is checked twice: straight from the formatter, then as the one line that the posted
  // message puts on the status pane.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDriveMessage(*c.drive, c.lParam), c.line) << Hex(c.lParam);
    lines.clear();
    Deliver(c.drive, WM_DRIVE_MESSAGE, c.lParam);
    EXPECT_EQ(lines, std::vector<std::string>{c.line}) << Hex(c.lParam);
  }
  // A task failure names the register and the drive's text of the result.
  EXPECT_EQ(FormatDriveMessage(*com, TaskFailedLParam(0x2000, 100)),
            "Drive ZQ150:  station 7: " + com->GetResultText(100) + " (register 0x2000)");
  // A register with its top bit set must stay an unsigned 16-bit number: if it were sign-extended,
  // %04X would print FFFFFFFE instead of FFFE.
  EXPECT_EQ(FormatDriveMessage(*eth, TaskFailedLParam(0xFFFE, 2)),
            "Drive ZQ150_V2.00:  192.168.1.10: " + eth->GetResultText(2) + " (register 0xFFFE)");
}

// In these tests m_modelIdState is 0 while a drive's model is undecided, 1 once a mismatch has
// been reported, and 2 when the model fits or the user has accepted it.
class ModelMismatchTest : public DriveDispatchTest {
 protected:
  // Answers the type-error dialog when it appears, noting the drives it listed.
  void AnswerTypeError(bool keep) {
    // Has to be armed before the message that may raise the dialog, because the dialog opens and
    // is answered within Deliver. The list is taken before the button handler runs, since either
    // answer changes the states it is read from.
    modals.Expect<CDlgTypeError>([this, keep](CDlgTypeError* dlg) {
      ++shown;
      listed.clear();
      for (CMachine* d : g_DriveList)
        if (d->m_modelIdState.load() == 1) listed.push_back(NameOf(d));
      keep ? dlg->OnBnClickedOk() : dlg->OnBnClickedCancel();
    });
  }
  int shown = 0;
  std::vector<std::string> listed;
};

TEST_F(ModelMismatchTest, ReportWaitsForTheUndecidedAndListsAllMismatches) {
  CMachine* a = MakeDrive("ZQ150", "A");
  CMachine* b = MakeDrive("ZQ150", "B");
  CMachine* c = MakeDrive("ZQ150", "C");
  // A connecting drive with state 0 may still report a mismatch, so it holds the report back.
  for (CMachine* d : {a, b, c}) d->m_connState = kConnConnecting;
  AnswerTypeError(true);
  Deliver(a, WM_DRIVE_MESSAGE, ModelMismatchLParam(0x4514));
  EXPECT_EQ(shown, 0) << "b and c have not answered";
  EXPECT_EQ(a->m_modelIdState.load(), 1);
  b->m_modelIdState = 2;  // b fits
  // C's own mismatch leaves no connecting drive undecided, so one dialog now covers both A and C.
  // Accepting it moves both from 1 to 2.
  Deliver(c, WM_DRIVE_MESSAGE, ModelMismatchLParam(0x5613));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(a->m_modelIdState.load(), 2);
  EXPECT_EQ(c->m_modelIdState.load(), 2);
  EXPECT_TRUE(lines.empty()) << "a mismatch shows no status line";
}

TEST_F(ModelMismatchTest, ReportShownWhenTheOthersThenFit) {
  CMachine* a = MakeDrive("ZQ150", "A");
  CMachine* b = MakeDrive("ZQ150", "B");
  CMachine* idle = MakeDrive("ZQ150", "Never connected");  // initial state: waits for nothing
  for (CMachine* d : {a, b}) d->m_connState = kConnConnecting;
  AnswerTypeError(false);
  Deliver(a, WM_DRIVE_MESSAGE, ModelMismatchLParam(1));
  EXPECT_EQ(shown, 0);
  // b's identity fits: it comes online.
  b->m_modelIdState = 2;
  b->m_connState = kConnOnline;
  // No further mismatch is coming, so it is B's link-state message that must make the frame look
  // again and show the report held since A's message.
  Deliver(b, WM_DRIVE_LINK_STATE, kConnOnline);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(listed, std::vector<std::string>{"A"});
  // Cancel: a is disconnected and undecided again.
  EXPECT_EQ(a->m_modelIdState.load(), 0);
  EXPECT_EQ(a->m_connState.load(), kConnOffline);
  EXPECT_EQ(idle->m_modelIdState.load(), 0);
}

TEST_F(ModelMismatchTest, ADriveThatReconnectsWithAWrongModelIsReportedAgain) {
  CMachine* a = MakeDrive("ZQ150", "A");
  a->m_connState = kConnOnline;
  AnswerTypeError(true);
  Deliver(a, WM_DRIVE_MESSAGE, ModelMismatchLParam(1));
  ASSERT_EQ(shown, 1);
  ASSERT_EQ(a->m_modelIdState.load(), 2);
  // The link drops and comes back: the identity is checked again.
  a->m_connState = kConnOffline;
  Deliver(a, WM_DRIVE_LINK_STATE, kConnOffline);
  // The acceptance must not survive the disconnect: the state falls from 2 back to 0, so the next
  // wrong answer is reported as a new mismatch.
  EXPECT_EQ(a->m_modelIdState.load(), 0);
  a->m_connState = kConnOnline;
  AnswerTypeError(true);
  Deliver(a, WM_DRIVE_MESSAGE, ModelMismatchLParam(1));
  EXPECT_EQ(shown, 2);
}

// The whole log is compared, so the order counts. The three windows are made before the tab pane
// and the panel are bound, because neither of those exists until its window does; the bottom tabs
// are settled last, when the views are bound.
TEST_F(DriveDispatchTest, SelectingADriveBindsEveryViewAndCreatesTheDocumentWindows) {
  CMachine* pump = MakeDrive("ZQ5500", "Pump");
  dispatch->SelectMachine(pump);
  const Calls want = {"RunParam.SetMachine(Pump)", "HistoryStatus.SetBoundMachine(Pump)", "HistoryStatus.BuildColumns()",
                      "HistoryStatus.ShowToday()", "Make.Osci(ZQ5500,)", "Frame.RelabelMenus()", "Make.Param(ZQ5500,)",
                      "Make.Control(ZQ5500,)", "TabPane.SetMachine(Pump)", "SelectPara.SetMachine(Pump)",
                      "ModifyPara.SetMachine(Pump)", "Alarm.SetMachine(Pump)", "Unit.SetMachine(Pump)",
                      "AlarmHandle.SetMachine(Pump)", "OsciList.SetCurrentMachine(Pump)", "HistoryAlarm.SetMachine(Pump)",
                      "Control.SetMachine(Pump)", "Frame.ShowStatusTab(5)", "Frame.ShowStatusTab(6)",
                      "Frame.UpdateStatusPaneVisibility()"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(cur, pump);
  EXPECT_EQ(g_pCurMachine, pump);
  EXPECT_EQ(pump->m_bSelected.load(), 1);
  // Guards the lines below, which would otherwise call windowTitle through a null pointer.
  ASSERT_TRUE(osciFrame && paramFrame && controlFrame);
  EXPECT_EQ(osciFrame->windowTitle(), "Scope");
  EXPECT_EQ(paramFrame->windowTitle(), "Pump: parameters");
  EXPECT_EQ(controlFrame->windowTitle(), "Panel");
  EXPECT_EQ(mdi->subWindowList().size(), 3);
  EXPECT_TRUE(alarmHandleAllowed && unitAllowed);

  log.clear();
  dispatch->SelectMachine(pump);  // already current: nothing at all
  EXPECT_EQ(log, Calls{});
}

TEST_F(DriveDispatchTest, ModelDecidesTheBottomTabsAndTheUnitViews) {
  CMachine* mill = MakeDrive("ZQ5500", "Mill");
  CMachine* press = MakeDrive("ZQ850", "Press");
  CMachine* fan = MakeDrive("TLK195", "Fan");
  // Creates the windows in advance, so that each case below is a change from one drive to another
  // and must not make them again.
  Select(mill);
  struct Case {
    CMachine* drive;
    Calls tabs;
    std::string unit, alarmHandle;
    bool alarmAllowed, unitAllowed;
  };
  // Tab 5 goes with the alarm-handling view and tab 6 with the unit view. ZQ850 keeps just the
  // second, TLK195 neither, and ZQ5500 both. Returning to Mill at the end shows that hidden tabs
  // and unbound views come back.
  const std::vector<Case> cases = {
      {press, {"Frame.HideStatusTab(5)", "Frame.ShowStatusTab(6)"}, "Press", "null", false, true},
      {fan, {"Frame.HideStatusTab(5)", "Frame.HideStatusTab(6)"}, "null", "null", false, false},
      {mill, {"Frame.ShowStatusTab(5)", "Frame.ShowStatusTab(6)"}, "Mill", "Mill", true, true},
  };
  for (const Case& c : cases) {
    log.clear();
    // Saved because SelectMachine overwrites cur, and the drive left behind must lose its selected
    // mark.
    CMachine* before = cur;
    dispatch->SelectMachine(c.drive);
    Calls tabs;
    // Keeps the Show and Hide calls for tabs. "Frame.UpdateStatusPaneVisibility()" does not
    // contain "StatusTab", so it is left out.
    std::copy_if(log.begin(), log.end(), std::back_inserter(tabs), [](const std::string& s) { return s.find("StatusTab") != std::string::npos; });
    EXPECT_EQ(tabs, c.tabs) << NameOf(c.drive);
    EXPECT_EQ(NameOf(views.unit.bound), c.unit) << NameOf(c.drive);
    EXPECT_EQ(NameOf(views.alarmHandle.bound), c.alarmHandle) << NameOf(c.drive);
    EXPECT_EQ(alarmHandleAllowed, c.alarmAllowed);
    EXPECT_EQ(unitAllowed, c.unitAllowed);
    EXPECT_EQ(before->m_bSelected.load(), 0);
    EXPECT_EQ(c.drive->m_bSelected.load(), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Make.Osci(" + c.drive->GetModelName() + ",)"), 0) << "windows stay";
  }
}

TEST_F(DriveDispatchTest, AWindowThatCannotBeMadeLeavesTheLaterOnesForTheNextSelection) {
  CMachine* pump = MakeDrive("ZQ150", "Pump");
  CMachine* fan = MakeDrive("ZQ150", "Fan");
  // Windows are made in the order scope, parameters, panel. The failure of the second stops the
  // sequence, so the panel is not even attempted.
  failParam = true;
  dispatch->SelectMachine(pump);
  EXPECT_TRUE(osciFrame);
  EXPECT_FALSE(paramFrame);
  EXPECT_FALSE(controlFrame);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Make.Control(ZQ150,)"), 0);
  failParam = false;
  log.clear();
  // The scope window still exists and is not made again; the two missing ones are, and the
  // parameter title takes the name of the drive now selected, Fan.
  dispatch->SelectMachine(fan);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Make.Osci(ZQ150,)"), 0);
  EXPECT_TRUE(paramFrame && controlFrame);
  EXPECT_EQ(paramFrame->windowTitle(), "Fan: parameters");
}

TEST_F(DriveDispatchTest, DeletingTheCurrentDriveUnbindsEveryView) {
  CMachine* mill = MakeDrive("ZQ5500", "Mill");
  CMachine* fan = MakeDrive("ZQ150", "Fan");
  Select(mill);
  PostDriveMessage(mill, WM_UNIT_INFO, 1);      // still queued when the drive goes
  PostDriveMessage(mill, WM_ALARM_HANDLE, 1);
  // Must come before DeleteDrive: it takes the pointer out of cur, g_pCurMachine and the bound
  // views while the drive is still valid.
  dispatch->ForgetMachine(mill);
  EXPECT_EQ(cur, nullptr);
  EXPECT_EQ(g_pCurMachine, nullptr);
  // Includes tabPane and control, which the window factories made and which are not part of views.
  for (FakeView* v : std::initializer_list<FakeView*>{&views.runParam, &views.historyStatus, tabPane, &views.selectPara,
                                                      &views.modifyPara, &views.alarm, &views.unit, &views.alarmHandle,
                                                      &views.osciList, &views.historyAlarm, control.get()}) {
    EXPECT_EQ(v->bound, nullptr);
  }
  DeleteDrive(mill);
  log.clear();
  QCoreApplication::processEvents();
  EXPECT_EQ(log, Calls{});
  // A unit message of another drive reaches a view bound to no drive, never the freed one.
  EXPECT_EQ(Deliver(fan, WM_UNIT_INFO, 1), Calls{});
  // Deliver has just emptied the log, so the check that follows covers this call alone.
  dispatch->ForgetMachine(fan);  // not current: nothing
  EXPECT_EQ(log, Calls{});
}

// Selecting the ZQ850 must unbind the alarm-handling view rather than leave it on Mill. Mill is
// then deleted without ForgetMachine, as it is no longer current, so a pointer left in the view
// would dangle.
TEST_F(DriveDispatchTest, AZQ850AfterAZQ5500LeavesNoAlarmHandlingMessageToTheOldDrive) {
  CMachine* mill = MakeDrive("ZQ5500", "Mill");
  CMachine* press = MakeDrive("ZQ850", "Press");
  CMachine* kiln = MakeDrive("ZQ5500", "Kiln");
  Select(mill);
  Select(press);
  EXPECT_EQ(views.alarmHandle.bound, nullptr);
  DeleteDrive(mill);
  EXPECT_EQ(Deliver(press, WM_UNIT_INFO, 1), Calls{"Unit.UpdateValues(Press:65535)"});
  // The current drive's own message is dropped here, while the one from Kiln, which is not
  // current, still refreshes the view: the sender's model decides, not the selection.
  EXPECT_EQ(Deliver(press, WM_ALARM_HANDLE, 1), Calls{});
  // Another ZQ5500's alarm handling refreshes the view, which reads no freed drive.
  EXPECT_EQ(Deliver(kiln, WM_ALARM_HANDLE, 1), Calls{"AlarmHandle.UpdateToday(null)"});
}

TEST_F(DriveDispatchTest, TreeNodesOpenTheirWindowsPanesTabsAndPages) {
  CMachine* pump = MakeDrive("ZQ150", "Pump");
  CMachine* fan = MakeDrive("ZQ150", "Fan");
  Select(pump);
  struct Case {
    int slot;
    Calls calls;
    int paraTab;  // the tab pane's page afterwards, -1 unchanged
    QMdiSubWindow* active;
  };
  // From slot 13 on, a slot opens group slot - 13 on page slot - 11, as pages 0 and 1 belong to
  // slots 2 and 3: slot 60 gives group 47 on page 49. Slot 62 is the last with a page; 63 brings
  // up the window but leaves its page alone. The status tabs do not follow slot order: slot 4
  // opens tab 1 and slot 7 opens tab 0.
  const std::vector<Case> cases = {
      {-1, {}, -1, nullptr},
      {0, {"Frame.UpdateStatusPaneVisibility()"}, -1, nullptr},
      {2, {"Frame.UpdateStatusPaneVisibility()"}, 0, paramFrame},
      {3, {"Frame.UpdateStatusPaneVisibility()"}, 1, paramFrame},
      {4, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(1)"}, -1, nullptr},
      {5, {"Frame.ShowRunPane()"}, -1, nullptr},
      {6, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(2)"}, -1, nullptr},
      {7, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(0)"}, -1, nullptr},
      {8, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(3)"}, -1, nullptr},
      {9, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(4)"}, -1, nullptr},
      {10, {}, -1, controlFrame},
      {11, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(5)"}, -1, nullptr},
      {12, {"Frame.ShowStatusPane()", "Frame.ActivateStatusTab(6)"}, -1, nullptr},
      {13, {}, 2, paramFrame},    // group 0
      {60, {}, 49, paramFrame},   // group 47
      {61, {}, 50, paramFrame},   // group 48
      {62, {}, 51, paramFrame},   // group 49
      {63, {}, -1, paramFrame},
  };
  for (const Case& c : cases) {
    // Starts each case from a known state. The scope window is active and the page is 30, which no
    // case expects, so "unchanged" can be told apart from a real switch.
    mdi->setActiveSubWindow(osciFrame);
    tabPane->setCurrentIndex(30);
    log.clear();
    dispatch->OpenNode(c.slot, 0);
    EXPECT_EQ(log, c.calls) << c.slot;
    EXPECT_EQ(tabPane->currentIndex(), c.paraTab < 0 ? 30 : c.paraTab) << c.slot;
    EXPECT_EQ(mdi->activeSubWindow(), c.active ? c.active : osciFrame.data()) << c.slot;
  }
  // Another drive's node makes it current first; a position outside the list does nothing.
  dispatch->OpenNode(0, 1);
  EXPECT_EQ(cur, fan);
  log.clear();
  // The project holds two drives at positions 0 and 1, so 2 is just past the end and -1 just
  // before the start.
  dispatch->OpenNode(10, 2);
  dispatch->OpenNode(10, -1);
  EXPECT_EQ(log, Calls{});
  EXPECT_EQ(cur, fan);
}

TEST_F(DriveDispatchTest, TreeListSelectionFollowsTheActiveGroupPage) {
  CMachine* pump = MakeDrive("ZQ150", "Pump");
  Select(pump);
  // Page 5 less the two leading pages is group 3. The message names no drive; the page showing in
  // the tab pane decides who gets it.
  tabPane->setCurrentIndex(5);  // group 3
  EXPECT_EQ(Deliver(nullptr, WM_TREELIST_SELECTION, 0), Calls{"Page3.ShowCodeInfo()"});
  EXPECT_EQ(tabPane->GetCurrentGroupPage(), tabPane->GetGroupPage(3));
  tabPane->setCurrentIndex(1);  // the modified parameters: no group page
  EXPECT_EQ(Deliver(nullptr, WM_TREELIST_SELECTION, 0), Calls{});
  EXPECT_EQ(tabPane->GetCurrentGroupPage(), nullptr);
}

}  // namespace
