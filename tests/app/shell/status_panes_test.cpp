// The bottom status pane's seven tabs and their visibility in section "Window" of
// setting.ini, the status pane following its tabs, and the run pane.
#include "app/shell/FormViewPane.h"
#include "app/shell/PaneRunParam.h"
#include "main_frame_fixture.h"
#include "platform/profile.h"

#include <QContextMenuEvent>
#include <QTabBar>

namespace {

// Checks that the bottom pane's tabs and the "Window" section of setting.ini stay in step. Tests
// that need recorded choices write the file first and then build the frame, whose pane starts from
// it; later calls on the global pane are checked both in the widget and in the file. The last two
// tests cover the surrounding pane's visibility and the replacement of views.
class StatusPaneTest : public MainFrameTest {
 protected:
  void WriteWindow(const std::string& lines) {
    // "[Window]" comes last so that the caller's lines land in that section.
    Write("setting.ini", "[Setting]\nLanguage=EN\nSoftTitle=Test Title\nSoftVersion=V9\n[Window]\n" + lines);
  }
  std::string Recorded(const std::string& key) {
    // The default tells a key that was never written from one that holds "false".
    return platform::GetProfileString(g_strSettingFile, "Window", key, "<missing>", 100);
  }
  std::vector<bool> Visible() {
    std::vector<bool> v;
    for (int t = 0; t < kStatusTabCount; ++t) v.push_back(g_pFormViewPane->IsStatusTabVisible(t));
    return v;
  }
};

TEST_F(StatusPaneTest, TabsCaptionedInOrder) {
  Frame();
  ASSERT_NE(g_pFormViewPane, nullptr);
  const char* captions[] = {"IDS_CMainFrame_str2", "IDS_CMainFrame_str3", "IDS_CProjectView_str3",
                            "IDS_CMainFrame_str4", "IDS_CMainFrame_str5", "IDS_CMainFrame_str6",
                            "IDS_CMainFrame_str7"};
  ASSERT_EQ(g_pFormViewPane->count(), kStatusTabCount);
  for (int t = 0; t < kStatusTabCount; ++t) EXPECT_EQ(g_pFormViewPane->tabText(t), captions[t]) << t;
}

TEST_F(StatusPaneTest, StartsWithTheRecordedTabs) {
  // Only "true" shows a tab; a missing key counts as "true".
  WriteWindow("pane_0=true\npane_1=false\npane_3=False\npane_4=TRUE\npane_5=\npane_active=4\n");
  Frame();
  // The match is exact: "False", "TRUE" and an empty value hide tabs 3, 4 and 5, while tabs 2 and
  // 6 have no key and show.
  EXPECT_EQ(Visible(), (std::vector<bool>{true, false, true, false, false, false, true}));
  // The recorded active tab is kept even though "TRUE" has just hidden tab 4.
  EXPECT_EQ(g_pFormViewPane->RecordedActiveTab(), 4);
}

TEST_F(StatusPaneTest, ShowHideAndActivateRecordTheirChoice) {
  WriteWindow("pane_3=false\n");
  Frame();
  g_pFormViewPane->ShowStatusTab(3);
  EXPECT_EQ(Recorded("pane_3"), "true");
  g_pFormViewPane->HideStatusTab(1);
  EXPECT_EQ(Recorded("pane_1"), "false");
  g_pFormViewPane->HideStatusTab(4);
  // Activating a hidden tab shows it again, so pane_4 goes from "false" back to "true".
  g_pFormViewPane->ActivateStatusTab(4);
  EXPECT_EQ(Recorded("pane_4"), "true");
  EXPECT_EQ(Recorded("pane_active"), "4");
  EXPECT_EQ(g_pFormViewPane->currentIndex(), 4);
  // Tab numbers of 7 and more are ignored.
  for (int bad : {7, 8, -1}) {
    g_pFormViewPane->HideStatusTab(bad);
    g_pFormViewPane->ActivateStatusTab(bad);
    EXPECT_EQ(Recorded("pane_" + std::to_string(bad)), "<missing>");
  }
  // The rejected activations must not overwrite the last valid choice.
  EXPECT_EQ(Recorded("pane_active"), "4");
  EXPECT_EQ(Visible(), (std::vector<bool>{true, false, true, true, true, true, true}));
  // The choices hold at the next start.
  Restart();
  EXPECT_EQ(Visible(), (std::vector<bool>{true, false, true, true, true, true, true}));
}

TEST_F(StatusPaneTest, HidingAllIsNotRecordedAndRestoreBringsBackTheRecordedTabs) {
  WriteWindow("pane_2=false\npane_6=false\n");
  Frame();
  g_pFormViewPane->HideAllStatusTabs();
  EXPECT_EQ(Visible(), std::vector<bool>(7, false));
  // Had hiding all tabs been recorded, this key would now read "false" and the restore would have
  // nothing to bring back.
  EXPECT_EQ(Recorded("pane_0"), "<missing>");
  g_pFormViewPane->RestoreStatusTabs();
  EXPECT_EQ(Visible(), (std::vector<bool>{true, true, false, true, true, true, false}));
}

TEST_F(StatusPaneTest, StatusPaneShownWhileAnyTabIsVisible) {
  WriteWindow("pane_0=false\npane_1=false\npane_2=false\npane_3=false\npane_4=false\npane_5=false\npane_6=false\n");
  CMainFrame& f = Frame();
  f.show();
  EXPECT_TRUE(f.StatusPane()->isHidden());
  g_pFormViewPane->ShowStatusTab(6);
  // The pane's visibility is brought up to date by this call after a tab changes.
  f.UpdateStatusPaneVisibility();
  EXPECT_FALSE(f.StatusPane()->isHidden());
  g_pFormViewPane->HideStatusTab(6);
  f.UpdateStatusPaneVisibility();
  EXPECT_TRUE(f.StatusPane()->isHidden());
}

TEST_F(StatusPaneTest, DriveViewsTakeThePlaceOfThePlaceholders) {
  CMainFrame& f = Frame();
  auto* view = new QWidget;
  // Hidden beforehand because a tab newly inserted in a QTabWidget is visible: the replacement
  // must carry over the hidden state as well as the caption.
  g_pFormViewPane->HideStatusTab(3);
  g_pFormViewPane->SetTabView(3, view);
  EXPECT_EQ(g_pFormViewPane->widget(3), view);
  EXPECT_EQ(g_pFormViewPane->tabText(3), "IDS_CMainFrame_str4");
  EXPECT_FALSE(g_pFormViewPane->IsStatusTabVisible(3));
  auto* run = new QWidget;
  f.RunPane()->SetView(run);
  EXPECT_EQ(f.RunPane()->widget(), run);
}

}  // namespace
