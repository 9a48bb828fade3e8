// The run-status history view offscreen over the test model: its columns, a day's records in
// pages, the page list, today's last page following the state records, and its refusals.
// The executable's QApplication is the one the fault history view test registers.
#include "tests/app/model/history/status_history_fixture.h"
#include "tests/app/views/history/day_view_fixture.h"

#include "app/model/day_layout.h"
#include "app/views/history/FormViewHistoryStatus.h"
#include "filebase/ValueInfo.h"

#include <QComboBox>

namespace history_test {
namespace {

using V = std::vector<std::string>;

class StatusHistoryView : public DayViewFixture<StatusHistoryFixture, CFormViewHistoryStatus> {
 protected:
  void SetUp() override {
    StatusHistoryFixture::SetUp();
    ShowView(1000, 260);
  }
  // State record k: second k of the day; signals 0 and 1 hold k and k + 1, signal 2 holds 9.
  static tagValueInfo StateRecord(int k) {
    tagValueInfo r;
    r.nStrings = 0;
    r.values[0] = k * 1000;
    r.values[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) << 16 | static_cast<std::uint32_t>(k + 1));
    r.values[2] = 9 << 16;
    r.nValues = 3;
    return r;
  }
  void AddStates(CConverterFile& store, int from, int count) {
    for (int k = from; k < from + count; ++k) ASSERT_TRUE(store.AddState(StateRecord(k)));
  }
  CMachine* DriveWithDays(int yesterday, int today) {
    clock->SetWall(NoonOf(kYesterday));
    CMachine* drive = MakeDrive(kTestModel);
    AddStates(*drive->m_pRecordStore.load(), 0, yesterday);
    clock->SetWall(NoonOf(kToday));
    AddStates(*drive->m_pRecordStore.load(), 0, today);
    return drive;
  }
  QComboBox* PageList() { return qobject_cast<QComboBox*>(view->Control(kDayPageList)); }
  V PageItems() {
    V out;
    for (int i = 0; i < PageList()->count(); ++i) out.push_back(PageList()->itemText(i).toStdString());
    return out;
  }
  void PickPage(int index) {
    PageList()->setCurrentIndex(index);
    emit PageList()->activated(index);
    ui.RunAll();
  }
};

TEST_F(StatusHistoryView, ADayInPagesOfAThousandRows) {
  CMachine* drive = DriveWithDays(2500, 3);
  view->SetMachine(drive);
  EXPECT_EQ(g_pFormViewHistoryStatus, view.get());
  EXPECT_EQ(list->GetColumnCount(), 4);
  EXPECT_EQ(PageItems(), V{"Page 1"});
  ASSERT_EQ(list->GetRowCount(), 3);
  EXPECT_EQ(Cell(2, 0), "2026-12-26 00:00:02");
  EXPECT_EQ((V{Cell(2, 1), Cell(2, 2), Cell(2, 3)}), (V{"2", "3", "9"}));

  Click(kDayPreviousButton);
  EXPECT_EQ(PageItems(), (V{"Page 1", "Page 2", "Page 3"}));
  EXPECT_EQ(PageList()->currentIndex(), 2);
  ASSERT_EQ(list->GetRowCount(), 500);
  EXPECT_EQ(Cell(0, 0), "2026-12-25 00:33:20");  // record 2000
  EXPECT_EQ(Cell(499, 1), "2499");
  PickPage(0);
  ASSERT_EQ(list->GetRowCount(), 1000);
  EXPECT_EQ(Cell(0, 1), "0");
  EXPECT_EQ(Cell(999, 2), "1000");
  EXPECT_FALSE(view->Pages().ShowingLastPage());

  // A past day without its file: one page and no rows.
  Click(kDayPreviousButton);
  EXPECT_EQ(PageItems(), V{"Page 1"});
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(StatusHistoryView, TodaysLastPageFollowsTheRecords) {
  CMachine* drive = DriveWithDays(1, 1000);
  CConverterFile& store = *drive->m_pRecordStore.load();
  view->SetMachine(drive);
  ASSERT_EQ(list->GetRowCount(), 1000);

  // The 1001st record: page 2 is offered and selected, and it shows its own row.
  AddStates(store, 1000, 1);
  view->UpdateToday();
  EXPECT_EQ(PageItems(), (V{"Page 1", "Page 2"}));
  EXPECT_EQ(PageList()->currentIndex(), 1);
  ASSERT_EQ(list->GetRowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "1000");
  AddStates(store, 1001, 1);
  view->UpdateToday();
  ASSERT_EQ(list->GetRowCount(), 2);
  EXPECT_EQ(Cell(1, 1), "1001");

  // Page 1 picked: new records are offered in the list but the rows stay.
  PickPage(0);
  ASSERT_EQ(list->GetRowCount(), 1000);
  EXPECT_EQ(Cell(0, 1), "0");
  AddStates(store, 1002, 999);
  view->UpdateToday();
  EXPECT_EQ(PageItems(), (V{"Page 1", "Page 2", "Page 3"}));
  EXPECT_EQ(PageList()->currentIndex(), 0);
  EXPECT_EQ(Cell(0, 1), "0");

  // Yesterday selected: today's records change nothing.
  Click(kDayPreviousButton);
  ASSERT_EQ(list->GetRowCount(), 1);
  AddStates(store, 2001, 1);
  view->UpdateToday();
  EXPECT_EQ(list->GetRowCount(), 1);
  EXPECT_EQ(PageItems(), V{"Page 1"});
  Click(kDayTodayButton);
  EXPECT_EQ(PageItems(), (V{"Page 1", "Page 2", "Page 3"}));
  EXPECT_EQ(list->GetRowCount(), 2);
}

TEST_F(StatusHistoryView, RefusalsAndUnbinding) {
  // No drive: the day buttons refuse silently, the page list with the no-drive message.
  Click(kDayTodayButton);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PageItems(), V{"NULL"});
  PickPage(0);
  EXPECT_EQ(boxes, V{"No drive"});

  // A drive without record store: the day is refused, the page list cannot query.
  CMachine bare(kTestModel, "", false);
  view->SetMachine(&bare);
  EXPECT_EQ(list->GetColumnCount(), 4);
  Click(kDayTodayButton);
  EXPECT_EQ(boxes.back(), "No drive");
  PickPage(0);
  EXPECT_EQ(boxes.back(), "Error!");

  CMachine* drive = DriveWithDays(0, 5);
  view->SetMachine(drive);
  Click(kDayNextButton);
  EXPECT_EQ(boxes.back(), "Day in the future");
  EXPECT_EQ(list->GetRowCount(), 5);
  view->SetBoundMachine(nullptr);
  view->BuildColumns();
  EXPECT_EQ(list->GetColumnCount(), 0);
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_EQ(PageItems(), V{"NULL"});
  view->UpdateToday();
  EXPECT_EQ(list->GetRowCount(), 0);
  view.reset();
  EXPECT_EQ(g_pFormViewHistoryStatus, nullptr);
}

TEST_F(StatusHistoryView, Layout) {
  view->resize(800, 200);
  const tagDayLayout l = DayHistoryLayout(800, 0, 200, true);
  EXPECT_EQ(list->geometry(), QRect(l.list.x, l.list.y, l.list.width, l.list.height));
  EXPECT_EQ(view->Control(kDayTodayButton)->geometry(), QRect(660, 5, 60, 20));
  EXPECT_EQ(PageList()->geometry(), QRect(690, 55, 70, 20));
  EXPECT_TRUE(PageList()->isVisible());
}

}  // namespace
}  // namespace history_test
