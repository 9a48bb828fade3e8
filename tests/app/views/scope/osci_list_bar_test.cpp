// The channel list bar offscreen: the toolbar's buttons in order and enabled as the state table
// says, channels made from the selection as rows, check boxes, the sign and radix toggles by
// double-click, the space key, and rows moved with their records and keys.
#include "../../shell/drive_shell_fixture.h"
#include "app/scope/osci_drives.h"
#include "app/scope/commands/osci_command_rules.h"
#include "app/scope/osci_store.h"
#include "app/shell/MFCToolBarToolTip.h"
#include "app/shell/command_ids.h"
#include "app/views/scope/FormViewFrameOsci.h"
#include "app/views/scope/FormviewOsciListBar.h"
#include "app/views/scope/FormviewOsciView.h"
#include "app/views/scope/ReportCtrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>

#include <memory>

namespace {

// Drives the channel list bar the way a user would and checks that its rows, the channel records
// in g_OsciStore and the selection in g_OsciSelect stay in step. SetUp builds one drive on a
// four-entry signal table and shows a real frame, which owns the bar. Tests that need rows call
// MakeChannels first, since the list starts without channels. They then act through the mouse, the
// keyboard, list items or OnCommand, and read the result back from both the list and the globals.
class OsciListBarTest : public DriveShellTest {
 protected:
  void SetUp() override {
    DriveShellTest::SetUp();
    UseLanguage("", "[String]\n");
    InitOsciStore();
    // The selection is global and outlives a fixture, so entries left by an earlier test would
    // otherwise turn up as channels here.
    std::fill(std::begin(g_OsciSelect), std::end(g_OsciSelect), tagOsciSelect{});
    AddModel(0, "ZQ150");
    table.count = 4;
    for (int r = 0; r < table.count; ++r) {
      tagSignalEntry& e = table.entries[static_cast<std::size_t>(r)];
      e.name = "Signal " + std::to_string(r);
      e.unit = "Hz";
      e.sign = 10;
      e.radix = 10;
      e.value0 = 0x3000 + r;
      e.value1 = 40 + r;
      e.value10 = r;
      // Only row 1 gets a 1 here, which is why the button test selects row 1 before it expects the
      // invert command to be enabled.
      e.value13 = r == 1 ? 1 : 0;
    }
    tables = GetModelTables("ZQ150", "");
    // The tables borrow a member of this fixture. TearDown has to clear the pointer, or it would
    // dangle once the fixture is destroyed.
    tables->ethSignals = &table;
    pump = MakeDrive("ZQ150", "Pump", 1);
    pump->m_pTables = tables;
    frame = std::make_unique<CFormViewFrameOsci>();
    // With the view's timers stopped, nothing changes in the background between a test's action
    // and its check.
    frame->View()->StopTimers();
    frame->resize(1000, 700);
    frame->show();
    Paint();
    bar = frame->ListBar();
  }
  void TearDown() override {
    // The frame goes while the signal table is still attached, and the borrowed bar pointer is
    // invalid from here on.
    frame.reset();
    tables->ethSignals = nullptr;
    g_bOsciHistoryShown = 0;
    g_bOsciFaultUpload = 0;
    DriveShellTest::TearDown();
  }
  // Handles the pending show and layout events, so that row rectangles and section positions are
  // real before a click is aimed at them.
  void Paint() { QCoreApplication::processEvents(); }
  // Three channels on signal rows 0, 1 and 2 of the pump.
  void MakeChannels() {
    // Channel, signal row and list row all start with the same number r, so after a move a test
    // can tell from the item data which channel a row holds.
    for (int r = 0; r < 3; ++r) g_OsciSelect[r] = {MakeOsciKey(1, r, r), 1};
    pump->m_osciChannelCount = 3;
    bar->RebuildChannels();
  }
  CReportCtrl& List() { return bar->List(); }
  void DoubleClick(int row, int column) {
    QTreeWidgetItem* it = List().topLevelItem(row);
    // The point is in viewport coordinates, 5 pixels into the column's section and 3 below the
    // row's top, so the clicks go to the viewport and not to the list itself.
    const QPoint p = List().visualItemRect(it).topLeft() +
                     QPoint(List().header()->sectionPosition(column) + 5, 3);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, p);
  }

  tagSignalTable table;
  tagModelTables* tables = nullptr;
  CMachine* pump = nullptr;
  std::unique_ptr<CFormViewFrameOsci> frame;
  CFormviewOsciListBar* bar = nullptr;
};

TEST_F(OsciListBarTest, ToolbarButtonsInTheirOrderWithSeparators) {
  // A 0 stands for a separator and the other numbers are command ids.
  const std::vector<int> want = {32797, 32798, 32799, 0,     32800, 32801, 32802, 32803, 0,     32804,
                                 32805, 32806, 0,     32807, 32808, 0,     32809, 32810, 0,     32811,
                                 0,     32844, 32845, 0,     32907, 32906, 32908, 0,     32846};
  EXPECT_EQ(bar->ToolBar()->ShownButtons(), want);
  EXPECT_EQ(g_pOsciListBar, bar);
}

TEST_F(OsciListBarTest, ButtonsFollowTheStateTable) {
  // Compares each button with the rule for the state the bar itself reports. That proves the
  // wiring only, so the fixed expectations after each call pin down the actual outcome.
  const auto expectTable = [&](const char* when) {
    bar->UpdateCommandUi();
    const tagOsciToolbarState s = bar->ToolbarState();
    for (int id : kOsciToolbarCommands) {
      EXPECT_EQ(bar->Action(id)->isEnabled(), OsciCommandUi(static_cast<enOsciCommandId>(id), s).enabled)
          << when << ", command " << id;
    }
  };
  expectTable("no channels");
  EXPECT_FALSE(bar->Action(ID_OSC_DELETE_CHANNEL)->isEnabled());
  MakeChannels();
  expectTable("three channels");
  EXPECT_TRUE(bar->Action(ID_OSC_DELETE_CHANNEL)->isEnabled());
  EXPECT_FALSE(bar->Action(ID_OSC_INVERT)->isEnabled());
  List().SelectRow(1);  // signal row 1 can be inverted
  bar->UpdateCommandUi();
  EXPECT_TRUE(bar->Action(ID_OSC_INVERT)->isEnabled());
  bar->OnCommand(ID_OSC_INVERT);
  EXPECT_TRUE(bar->Action(ID_OSC_INVERT)->isChecked());
  EXPECT_EQ(g_OsciStore.Channel[1].bInvert, 1);
  // The fault waveform needs the bar's drive online over Ethernet.
  bar->SetCurrentMachine(pump);
  pump->m_connState = kConnOnline;
  RefreshOsciDriveSnapshot();  // as the main frame does on the drive's link-state message
  expectTable("online Ethernet drive");
  EXPECT_TRUE(bar->Action(ID_OSC_FAULT_WAVE)->isEnabled());
  EXPECT_TRUE(bar->Action(ID_OSC_RUN)->isEnabled());
  // The window hands printing to the view; the buttons call whatever handlers are set.
  int printed = 0;
  // The handlers add different amounts, so 11 means that each ran once. The same handler run twice
  // would give 2 or 20.
  bar->SetPrintHandlers([&] { ++printed; }, [&] { printed += 10; });
  EXPECT_TRUE(bar->Action(ID_OSC_PRINT)->isEnabled());
  bar->Action(ID_OSC_PRINT_PREVIEW)->trigger();
  bar->Action(ID_OSC_PRINT)->trigger();
  EXPECT_EQ(printed, 11);
  // Box zoom is a toggle the view follows.
  EXPECT_TRUE(bar->Action(ID_OSC_BOX_ZOOM)->isChecked());
  bar->Action(ID_OSC_BOX_ZOOM)->trigger();
  EXPECT_FALSE(bar->Action(ID_OSC_BOX_ZOOM)->isChecked());
  EXPECT_EQ(frame->View()->m_bZoomMode, 0);
}

TEST_F(OsciListBarTest, SelectedSignalsBecomeRowsWithTheirTexts) {
  MakeChannels();
  ASSERT_EQ(List().RowCount(), 3);
  EXPECT_EQ(List().ItemData(2), OsciItemData(2, 2));
  EXPECT_EQ(List().ItemText(0, kOsciColName), "Pump\\Signal 0");
  EXPECT_EQ(List().ItemText(0, kOsciColUnit), "Hz");
  // The table's positive sign value of 10 shows as N; a double click makes it -10 and the text Y.
  EXPECT_EQ(List().ItemText(0, kOsciColSign), "N");
  EXPECT_EQ(List().ItemText(0, kOsciColRadix), "10");
  EXPECT_TRUE(List().IsChecked(0));
  EXPECT_EQ(List().ItemBkColor(1, kOsciColColour), g_OsciStore.Channel[1].crColour);
  EXPECT_EQ(List().GetColumnCount(), kOsciListColumns);
}

TEST_F(OsciListBarTest, UntickingARowHidesItsCurveAndSelectsIt) {
  MakeChannels();
  List().SelectRow(0);
  // Row 0 was selected beforehand, so the selection arriving at row 2 can only come from this
  // change.
  List().topLevelItem(2)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(g_OsciStore.Channel[2].bShown, 0);
  EXPECT_EQ(List().SelectedRow(), 2);
  List().topLevelItem(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(g_OsciStore.Channel[2].bShown, 1);
  // A text written into the row is no check-box change.
  List().SetText(2, kOsciColName, "renamed");
  EXPECT_EQ(g_OsciStore.Channel[2].bShown, 1);
}

TEST_F(OsciListBarTest, TheSpaceKeyChangesNoCheckBox) {
  MakeChannels();
  List().setFocus();
  List().SelectRow(1);
  // Qt item views normally toggle the current item's check box on Space, so the list has to
  // suppress that.
  QTest::keyClick(&List(), Qt::Key_Space);
  EXPECT_TRUE(List().IsChecked(1));
  EXPECT_EQ(g_OsciStore.Channel[1].bShown, 1);
}

TEST_F(OsciListBarTest, DoubleClicksToggleSignAndRadix) {
  MakeChannels();
  DoubleClick(1, kOsciColSign);
  EXPECT_EQ(List().ItemText(1, kOsciColSign), "Y");
  EXPECT_EQ(g_OsciStore.Channel[1].sScale, -10);
  // The cast reads the field as a signed 16-bit number, in which -10 is the pattern 0xFFF6.
  EXPECT_EQ(static_cast<std::int16_t>(table.entries[1].sign), -10);  // the signal keeps it
  DoubleClick(1, kOsciColSign);
  EXPECT_EQ(List().ItemText(1, kOsciColSign), "N");
  EXPECT_EQ(g_OsciStore.Channel[1].sScale, 10);
  DoubleClick(0, kOsciColRadix);
  EXPECT_EQ(List().ItemText(0, kOsciColRadix), "16");
  EXPECT_EQ(g_OsciStore.Channel[0].sRadix, 16);
  DoubleClick(0, kOsciColRadix);
  EXPECT_EQ(g_OsciStore.Channel[0].sRadix, 10);
  // The check-box column toggles nothing else.
  DoubleClick(2, kOsciColShown);
  EXPECT_EQ(g_OsciStore.Channel[2].sScale, 10);
}

TEST_F(OsciListBarTest, RowsMoveWithTheirRecordsAndKeys) {
  MakeChannels();
  // Makes row 0 differ from its neighbours, so a check state left behind by the move would show.
  List().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  List().SelectRow(0);
  bar->OnCommand(ID_OSC_CHANNEL_UP);  // the top row does not go up
  EXPECT_EQ(List().ItemData(0), OsciItemData(0, 0));
  bar->OnCommand(ID_OSC_CHANNEL_DOWN);
  EXPECT_EQ(List().ItemData(0), OsciItemData(1, 1));
  EXPECT_EQ(List().ItemData(1), OsciItemData(0, 0));
  EXPECT_EQ(List().ItemText(1, kOsciColName), "Pump\\Signal 0");
  EXPECT_FALSE(List().IsChecked(1));
  EXPECT_EQ(g_OsciStore.Channel[0].bShown, 0);  // moving toggles nothing
  EXPECT_EQ(g_OsciStore.Channel[1].bShown, 1);
  EXPECT_EQ(List().SelectedRow(), 1);
  // The records keep their places in Channel and only nOrder changes: channel 0 now sits in row 1
  // and channel 1 in row 0.
  EXPECT_EQ(g_OsciStore.Channel[0].nOrder, 1);
  EXPECT_EQ(g_OsciStore.Channel[1].nOrder, 0);
  List().SelectRow(2);
  bar->OnCommand(ID_OSC_CHANNEL_DOWN);  // nor the bottom row down
  EXPECT_EQ(List().ItemData(2), OsciItemData(2, 2));
  // Deleting the moved row frees its own key.
  List().SelectRow(1);
  bar->OnCommand(ID_OSC_DELETE_CHANNEL);
  // Row 1 holds channel 0 after the move, so entry 0 is freed. Deleting by row number would have
  // cleared entry 1 instead.
  EXPECT_EQ(g_OsciSelect[0].nKey, 0u);
  EXPECT_NE(g_OsciSelect[1].nKey, 0u);
  EXPECT_EQ(List().RowCount(), 2);
  EXPECT_EQ(g_OsciStore.nChannels, 2);
}

TEST_F(OsciListBarTest, MoveItemClampsItsTarget) {
  MakeChannels();
  // With three rows the last index is 2, so target 5 becomes 2 and the order is then 0, 2, 1.
  EXPECT_EQ(List().MoveItem(1, 5), 2);
  EXPECT_EQ(List().ItemData(2), OsciItemData(1, 1));
  EXPECT_EQ(List().MoveItem(2, 9), 2);
  // A source row past the end is refused with -1 and not clamped as a target is.
  EXPECT_EQ(List().MoveItem(3, 0), -1);
  EXPECT_EQ(List().ItemData(7), 0u);  // no row, no record
}

}  // namespace

namespace {

TEST_F(OsciListBarTest, TheShortLocksLiftOnTheirTicks) {
  MakeChannels();
  bar->SetCurrentMachine(pump);
  pump->m_connState = kConnOnline;
  bar->m_bFaultRequested = 1;
  bar->m_bDeleteLock = 1;
  // The ticks are called by hand. Both locks start together, the delete lock lifting on the third
  // tick and the fault request on the sixth.
  for (int tick = 1; tick <= 6; ++tick) {
    bar->OnLockTick();
    EXPECT_EQ(bar->m_bDeleteLock, tick < 3 ? 1 : 0) << tick;
    EXPECT_EQ(bar->m_bFaultRequested, tick < 6 ? 1 : 0) << tick;
  }
  bar->UpdateCommandUi();
  EXPECT_TRUE(bar->Action(ID_OSC_DELETE_CHANNEL)->isEnabled());
  EXPECT_TRUE(bar->Action(ID_OSC_FAULT_WAVE)->isEnabled());
}

}  // namespace
