// The fault history view offscreen over drives of the test models: its columns, the rows of a
// day file the record store wrote, the day buttons and their refusals, and today's rows
// following the fault messages.
#include "tests/app/model/history/history_fixture.h"
#include "tests/app/views/view_test_app.h"

#include "app/model/day_layout.h"
#include "app/views/history/FormViewHistoryAlarm.h"
#include "filebase/ValueInfo.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace history_test {
namespace {

// The two days are neighbours in one month, so a click on the previous-day button changes the day
// list but leaves month and year alone.
constexpr tagHistoryDate kToday{2026, 12, 26};
constexpr tagHistoryDate kYesterday{2026, 12, 25};

// Owns the view and the clock it runs under. A test first writes day files with DriveWithDays,
// then binds the drive with SetMachine, and reads the result back as cell texts, list selections
// and collected box messages.
class FaultHistoryView : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    clock = std::make_unique<platform::ManualClock>(NoonOf(kToday));
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    view = std::make_unique<CFormViewHistoryAlarm>();
    view->resize(1000, 260);
    view->show();
    list = view->TreeList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the view goes while the clock and the base
    // fixture's drives still exist.
    view.reset();
    clock.reset();
    HistoryTest::TearDown();
  }
  // The store's day files of yesterday and today, written while the clock stands on each day.
  CMachine* DriveWithDays(int yesterday, int today) {
    clock->SetWall(NoonOf(kYesterday));
    CMachine* drive = MakeDrive(kTestModel);
    CConverterFile* store = drive->m_pRecordStore.load();
    // Record k is stamped at hour 10 + k, alternates fault codes 1 and 2, and carries the value
    // 100 * k. For k = 2 that is 12:00, code 1 and 200.
    for (int k = 0; k < yesterday; ++k)
      EXPECT_TRUE(store->AddFault(FaultRecord((10 + k) * 3'600'000, 1 + k % 2, {static_cast<std::uint16_t>(100 * k)})));
    clock->SetWall(NoonOf(kToday));
    // Today's records lie one minute apart from midnight, all with code 2. The clock stays on
    // today when the function returns.
    for (int k = 0; k < today; ++k) EXPECT_TRUE(store->AddFault(FaultRecord(k * 60'000, 2, {7})));
    return drive;
  }
  void Click(int id) {
    auto* button = qobject_cast<QPushButton*>(view->Control(id));
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next line.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ui.RunAll();
  }
  std::string Cell(int row, int column) {
    const LPCWSTR text = list->GetItemText(list->GetItemOfRow(row), column);
    return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
  }
  std::vector<std::string> ColumnTexts(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list->GetRowCount(); ++r) out.push_back(Cell(r, column));
    return out;
  }
  std::string Selected(int id) { return qobject_cast<QComboBox*>(view->Control(id))->currentText().toStdString(); }

  std::unique_ptr<platform::ManualClock> clock;
  std::unique_ptr<CFormViewHistoryAlarm> view;
  CTreeListCtrl* list = nullptr;
  std::vector<std::string> boxes;
};

TEST_F(FaultHistoryView, YesterdaysFileShowsItsRowsAndTheDayButtonsRefuseOutsideTheYear) {
  CMachine* drive = DriveWithDays(3, 1);
  view->SetMachine(drive);
  EXPECT_EQ(g_pFormViewHistoryAlarm, view.get());
  EXPECT_EQ(list->GetColumnCount(), 8);
  EXPECT_EQ(list->GetRowCount(), 1);
  EXPECT_EQ(Selected(kDayYearList), "2026");
  EXPECT_EQ(Selected(kDayMonthList), "12");
  EXPECT_EQ(Selected(kDayDayList), "26");

  Click(kDayPreviousButton);
  using V = std::vector<std::string>;
  EXPECT_EQ(ColumnTexts(0), (V{"2026-12-25 10:00:00", "2026-12-25 11:00:00", "2026-12-25 12:00:00"}));
  EXPECT_EQ(ColumnTexts(1), (V{"Over-current", "Over-voltage", "Over-current"}));
  // The stored values 0, 100 and 200 appear with two decimals, as hundredths.
  EXPECT_EQ(ColumnTexts(2), (V{"0.00", "1.00", "2.00"}));
  EXPECT_EQ(Selected(kDayDayList), "25");

  Click(kDayNextButton);
  EXPECT_EQ(ColumnTexts(0), (V{"2026-12-26 00:00:00"}));
  // The next day would be 27 December, past the clock's date, so the click only adds a message and
  // both rows and lists stay on the 26th.
  Click(kDayNextButton);
  EXPECT_EQ(boxes, (V{"Day in the future"}));
  EXPECT_EQ(ColumnTexts(0), (V{"2026-12-26 00:00:00"}));
  EXPECT_EQ(Selected(kDayDayList), "26");

  // Last year's list, the same month and day: exactly one year ago is refused, and the lists
  // go back to the day shown.
  auto* year = qobject_cast<QComboBox*>(view->Control(kDayYearList));
  year->setCurrentIndex(0);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test emits
  // it itself. The choice sets month and day back to 1, while the rows stay until the show button
  // is clicked.
  emit year->activated(0);
  EXPECT_EQ(Selected(kDayMonthList), "  1");
  EXPECT_EQ(Selected(kDayDayList), "  1");
  EXPECT_EQ(list->GetRowCount(), 1);
  auto* month = qobject_cast<QComboBox*>(view->Control(kDayMonthList));
  // The indexes count from zero: 11 is December, and 25 below is the 26th.
  emit month->activated(11);
  auto* day = qobject_cast<QComboBox*>(view->Control(kDayDayList));
  emit day->activated(25);
  Click(kDayShowButton);
  EXPECT_EQ(boxes.back(), "Day older than one year");
  EXPECT_EQ(Selected(kDayYearList), "2026");
  EXPECT_EQ(Selected(kDayDayList), "26");
  EXPECT_EQ(ColumnTexts(0), (V{"2026-12-26 00:00:00"}));
}

TEST_F(FaultHistoryView, RowsAreReusedFromTheBottomAndBrowsingMakesNoFile) {
  CMachine* drive = DriveWithDays(1, 3);
  view->SetMachine(drive);
  ASSERT_EQ(list->GetRowCount(), 3);
  const HTREEITEM last = list->GetItemOfRow(2);
  Click(kDayPreviousButton);
  ASSERT_EQ(list->GetRowCount(), 1);
  // Going from three rows to one keeps the item that was at the bottom, now row 0, and fills it
  // with yesterday's record.
  EXPECT_EQ(list->GetItemOfRow(0), last);
  EXPECT_EQ(Cell(0, 0), "2026-12-25 10:00:00");
  // 24 December has no file: an empty day, and no file is made for it.
  Click(kDayPreviousButton);
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "Drive1/12/fault_24.db"));
  Click(kDayTodayButton);
  EXPECT_EQ(list->GetRowCount(), 3);
  // A day without a file is a normal empty list, not a refusal, so no message appears.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FaultHistoryView, TodayFollowsEveryFaultMessage) {
  CMachine* drive = DriveWithDays(2, 0);
  view->SetMachine(drive);
  EXPECT_EQ(list->GetRowCount(), 0);
  CConverterFile* store = drive->m_pRecordStore.load();
  // The record may come after the drive has left the fault state.
  drive->m_statusValue[0] = 3;
  ASSERT_TRUE(store->AddFault(FaultRecord(3'600'000, 1, {1})));
  // The test calls UpdateToday itself, in place of the fault message's dispatch.
  view->UpdateToday();
  ASSERT_EQ(list->GetRowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "Over-current");

  Click(kDayPreviousButton);
  ASSERT_EQ(list->GetRowCount(), 2);
  ASSERT_TRUE(store->AddFault(FaultRecord(7'200'000, 2, {1})));
  view->UpdateToday();
  EXPECT_EQ(list->GetRowCount(), 2);
  // Both days now hold two records, so the row count alone could not tell them apart; the time in
  // the first row proves that yesterday is still shown.
  EXPECT_EQ(Cell(0, 0), "2026-12-25 10:00:00");
  Click(kDayTodayButton);
  // Returning to today reads the record that was added while another day was on screen.
  EXPECT_EQ(list->GetRowCount(), 2);
  EXPECT_EQ(Cell(1, 1), "Over-voltage");
}

TEST_F(FaultHistoryView, BindingAndUnbinding) {
  Click(kDayTodayButton);
  EXPECT_EQ(boxes, std::vector<std::string>{"No drive"});
  EXPECT_EQ(list->GetColumnCount(), 0);

  CMachine* zq5500 = MakeDrive("ZQ5500", "Big");
  view->SetMachine(zq5500);
  EXPECT_EQ(list->GetColumnCount(), 8);
  CMachine* rectifier = MakeDrive(kRectifier, "Rect");
  view->SetMachine(rectifier);
  // Binding another drive replaces the columns; appending them would give 16.
  EXPECT_EQ(list->GetColumnCount(), 8);
  view->SetMachine(nullptr);
  EXPECT_EQ(list->GetColumnCount(), 0);
  EXPECT_EQ(list->GetRowCount(), 0);
  // With no drive bound, a late fault message must leave the list empty.
  view->UpdateToday();
  EXPECT_EQ(list->GetRowCount(), 0);
  view.reset();
  EXPECT_EQ(g_pFormViewHistoryAlarm, nullptr);
}

TEST_F(FaultHistoryView, Layout) {
  view->resize(800, 200);
  const tagDayLayout l = DayHistoryLayout(800, 0, 200, false);
  // The list is checked against DayHistoryLayout for the same size, whereas the rectangles below
  // are fixed numbers that hold for 800 by 200 only.
  EXPECT_EQ(list->geometry(), QRect(l.list.x, l.list.y, l.list.width, l.list.height));
  const QWidget* today = view->Control(kDayTodayButton);
  EXPECT_EQ(today->geometry(), QRect(660, 10, 60, 20));
  EXPECT_EQ(view->Control(kDayDayList)->geometry(), QRect(690, 130, 70, 20));
  // A child of a hidden window is never visible, so this check means something only because SetUp
  // has shown the view.
  EXPECT_FALSE(view->Control(kDayPageList)->isVisible());
  EXPECT_EQ(qobject_cast<const QPushButton*>(today)->text(), "Today");
}

}  // namespace
}  // namespace history_test
