// The drive handling inside the real main frame: drive messages posted to g_hMainWnd reach the
// views, the status line shows in the message pane, and selecting a drive fills the MDI area
// and the model's bottom tabs.
#include "app/controls/treelist/TreeListTypes.h"
#include "app/model/drive_messages.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/MainFrm.h"
#include "drive_shell_fixture.h"
#include "fake_views.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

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

}  // namespace
