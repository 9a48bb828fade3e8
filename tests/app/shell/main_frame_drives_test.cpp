// The drive handling inside the real main frame: drive messages posted to g_hMainWnd reach the
// views, the status line shows in the message pane, and selecting a drive fills the MDI area
// and the model's bottom tabs.
#include "app/controls/treelist/TreeListTypes.h"
#include "app/model/drive_messages.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/MainFrm.h"
#include "app/shell/transfer_commands.h"
#include "drive_shell_fixture.h"
#include "fake_views.h"
#include "osci_fakes.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

class MainFrameDrivesTest : public DriveShellTest {
 protected:
  void SetUp() override {
    DriveShellTest::SetUp();
    QSettings("KELO", "Test Title").clear();
    UseLanguage("", "[String]\nIDS_CMainFrame_str20=Drive %s:\nIDS_CMainFrame_str35=station %d disconnected\n"
                    "IDS_CMainFrame_str10=: parameters\n");
    AddModels();
    for (auto which : {enDocWindow::Osci, enDocWindow::Param, enDocWindow::Control})
      SetDocViewFactory(which, [](const std::string&, const std::string&) { return new QWidget; });
    frame = std::make_unique<CMainFrame>();
    // The frame's status pane holds the real status views; the fakes log in their place.
    g_pFormviewStatus = &views.status;
    g_pFormviewAlarm = &views.alarm;
  }
  void TearDown() override {
    g_DriveList.clear();  // the fixture owns the drives, not the frame
    g_pCurMachine = nullptr;
    frame.reset();
    for (auto which : {enDocWindow::Osci, enDocWindow::Param, enDocWindow::Control}) SetDocViewFactory(which, {});
    QSettings("KELO", "Test Title").clear();
    DriveShellTest::TearDown();
  }

  CallLog log;
  tagFakeViews views{log};
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameDrivesTest, DriveMessagesReachTheViewsThroughTheMainWindow) {
  CMachine* pump = MakeDrive("ZQ150", "Pump", kLinkSerial);
  PostDriveMessage(pump, WM_DRIVE_FAULT, 1);
  PostDriveMessage(pump, WM_DRIVE_MESSAGE, 0xFC00);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, CallLog{"Status.UpdateFaults(Pump)"});
  EXPECT_EQ(frame->MessagePane()->text(), "Drive ZQ150:  station 7 disconnected");

  frame->SelectMachine(pump);
  EXPECT_EQ(frame->m_pCurMachine, pump);
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 3);
  ASSERT_TRUE(frame->m_pParamFrame);
  EXPECT_EQ(frame->m_pParamFrame->windowTitle(), "Pump: parameters");
  EXPECT_FALSE(frame->StatusPane()->View()->IsStatusTabVisible(5));
  EXPECT_FALSE(frame->m_bUnitTabAllowed);

  CMachine* mill = MakeDrive("ZQ5500", "Mill");
  frame->SelectMachine(mill);
  EXPECT_TRUE(frame->StatusPane()->View()->IsStatusTabVisible(5));
  EXPECT_TRUE(frame->StatusPane()->View()->IsStatusTabVisible(6));
  EXPECT_TRUE(frame->m_bAlarmHandleTabAllowed && frame->m_bUnitTabAllowed);
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 3) << "the windows are made once";

  // The tree-list's selection message reaches the frame through its own handle.
  FakeTabPane tabs(log);
  tabs.setCurrentIndex(2);  // group 0
  log.clear();
  ASSERT_NE(g_hTreeListNotifyWnd, nullptr);
  PostMessage(g_hTreeListNotifyWnd, WM_TREELIST_SELECTION, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, CallLog{"Page0.ShowCodeInfo()"});

  frame->ForgetMachine(mill);
  EXPECT_EQ(frame->m_pCurMachine, nullptr);
  EXPECT_EQ(g_pCurMachine, nullptr);
  EXPECT_EQ(views.unit.bound, nullptr);
  EXPECT_EQ(tabs.bound, nullptr);
}

// The comparison command runs for the current drive only; the editing view shown after a cache
// import makes its drive current and fills the view again for it, expanded.
TEST_F(MainFrameDrivesTest, TheComparisonAndTheEditViewReachTheirDrive) {
  std::vector<std::pair<QWidget*, CMachine*>> compared;
  SetCompareDefaultsCommand([&](QWidget* parent, CMachine* drive) { compared.emplace_back(parent, drive); });
  CMachine* pump = MakeDrive("ZQ150", "Pump", kLinkSerial);
  CMachine* fan = MakeDrive("ZQ150", "Fan", kLinkSerial);
  frame->OnCompareDefaults();
  EXPECT_TRUE(compared.empty());
  frame->SelectMachine(pump);
  frame->OnCompareDefaults();
  EXPECT_EQ(compared, (std::vector<std::pair<QWidget*, CMachine*>>{{frame.get(), pump}}));
  SetCompareDefaultsCommand({});

  struct EditView : IFormviewParaEdit {
    EditView() { g_pFormviewParaEdit = this; }
    ~EditView() override { g_pFormviewParaEdit = nullptr; }
    void UpdateParamValues(LPARAM) override {}
    void OnHelp() override {}
    void FillParamTree(CMachine* drive, bool force) override { calls.push_back(NameOf(drive) + (force ? " forced" : "")); }
    void OnExpandAll() override { calls.push_back("expanded"); }
    std::vector<std::string> calls;
  };
  {
    EditView edit;
    ShowParameterEditView(fan);
    EXPECT_EQ(frame->m_pCurMachine, fan);
    ASSERT_FALSE(edit.calls.empty());
    EXPECT_EQ(std::vector<std::string>(edit.calls.end() - 2, edit.calls.end()),
              (std::vector<std::string>{"Fan forced", "expanded"}));
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), frame->m_pParamFrame.data());
  }
}

// Clicks the tab with the right button and, should a menu come up, chooses every entry that
// closes; the menu is left after a time-out, so the test fails instead of hanging.
void ChooseCloseFromTabMenu(QTabBar* tabs, int tab) {
  auto offered = std::make_shared<bool>(false);
  QTimer::singleShot(0, tabs, [offered] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    *offered = true;
    for (QAction* a : menu->actions())
      if (a->text().contains("Close", Qt::CaseInsensitive)) a->trigger();
    menu->close();
  });
  QTimer::singleShot(2000, tabs, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  const QPoint at = tabs->tabRect(tab).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
  QCoreApplication::sendEvent(tabs, &event);
  QCoreApplication::processEvents();
  EXPECT_FALSE(*offered) << "tab " << tab << " offers a window menu";
}

// The user closes no document window, by any route; the frame's own close sequence, which the
// project close, the layout reset and the language switch run, removes them all.
TEST_F(MainFrameDrivesTest, AWriteResultReachesTheOscilloscopesHandshake) {
  CMachine* pump = MakeDrive("ZQ150", "Pump", kLinkEthernet);
  std::vector<std::string> osciLog;
  FakeOsciView osci(osciLog);
  g_pOsciView = &osci;
  PostDriveMessage(pump, WM_WRITE_RESULT, WriteResultLParam(0x3213, 0));
  QCoreApplication::processEvents();
  g_pOsciView = nullptr;
  EXPECT_EQ(osciLog, std::vector<std::string>{"write reply Pump " + std::to_string(WriteResultLParam(0x3213, 0))});
}

TEST_F(MainFrameDrivesTest, DocumentWindowsRefuseEveryCloseByTheUser) {
  CMachine* pump = MakeDrive("ZQ150", "Pump", kLinkSerial);
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  frame->SelectMachine(pump);
  QMdiArea* area = frame->MdiArea();
  const QList<QMdiSubWindow*> windows = area->subWindowList();
  ASSERT_EQ(windows.size(), 3);
  auto* tabs = area->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < windows.size(); ++i) {
    QPointer<QMdiSubWindow> window = windows[i];
    const std::string name = window->windowTitle().toStdString();
    area->setActiveSubWindow(window);
    // No close button, on the title bar or on the tab.
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint) << name;
    EXPECT_EQ(tabs->tabButton(i, QTabBar::RightSide), nullptr) << name;
    EXPECT_EQ(tabs->tabButton(i, QTabBar::LeftSide), nullptr) << name;
    ChooseCloseFromTabMenu(tabs, i);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      QTest::keySequence(window->widget(), keys);
      QCoreApplication::processEvents();
    }
    EXPECT_FALSE(window->close()) << name;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << name;
    EXPECT_TRUE(window->isVisible()) << name;
  }
  EXPECT_EQ(area->subWindowList(), windows);

  g_DriveList.clear();  // the fixture frees its drives itself
  frame->CloseProjectSequence();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_FALSE(frame->m_pParamFrame || frame->m_pControlFrame || frame->m_pOsciFrame);

  // The next selection makes them anew; the windows do not hold up the program's exit.
  frame->SelectMachine(pump);
  const QList<QMdiSubWindow*> again = area->subWindowList();
  ASSERT_EQ(again.size(), 3);
  QPointer<QMdiSubWindow> one = again.front();
  EXPECT_TRUE(frame->close());
  frame.reset();
  EXPECT_TRUE(one.isNull());
}

}  // namespace
