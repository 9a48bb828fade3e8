// The alarm-handling view offscreen over ZQ5500 drives of the test models: its columns, the rows
// of a day's alarm-handling file, binding, and the alarm-handling messages that keep today's rows
// and the control panel's label in step. The executable's QApplication is the one the fault
// history view test registers.
#include "tests/app/model/history/alarm_handle_fixture.h"
#include "tests/app/views/history/day_view_fixture.h"
#include "tests/app/views/history/panel_fake.h"
#include "tests/app/views/status/list_cells.h"

#include "app/model/day_layout.h"
#include "app/views/history/FormviewAlarmHandle.h"


namespace history_test {
namespace {

using V = std::vector<std::string>;

// Records at whole hours.
tagValueInfo HourRecord(int hour, int active, int code, int mask1) {
  return HandleRecord(hour * 3'600'000, active, code, mask1);
}

class AlarmHandleView : public DayViewFixture<AlarmHandleFixture, CFormviewAlarmHandle> {
 protected:
  void SetUp() override {
    AlarmHandleFixture::SetUp();
    ShowView(900, 220);
  }
  // A ZQ5500 with yesterday's records (bits 0 and 3 of code 0, then idle) and today's.
  CMachine* DriveWithDays(const std::string& name, int today) {
    clock->SetWall(NoonOf(kYesterday));
    CMachine* drive = MakeDrive("ZQ5500", name);
    CConverterFile* store = drive->m_pRecordStore.load();
    EXPECT_TRUE(store->AddAlarmHandle(HourRecord(8, 1, 0, 0b1001)));
    EXPECT_TRUE(store->AddAlarmHandle(HourRecord(9, 0, 0, 0)));
    clock->SetWall(NoonOf(kToday));
    for (int k = 0; k < today; ++k) EXPECT_TRUE(store->AddAlarmHandle(HourRecord(k, 1, 98, 1 << k)));
    return drive;
  }
  V Rows() {
    V out;
    for (int r = 0; r < list->GetRowCount(); ++r) out.push_back(Cell(r, 0) + "|" + Cell(r, 1));
    return out;
  }

  views_test::PanelFake panel;
};

TEST_F(AlarmHandleView, ADaysRecordsAndBindingAnotherDrive) {
  EXPECT_EQ(g_pFormviewAlarmHandle, view.get());
  EXPECT_EQ(list->GetColumnCount(), 2);
  CMachine* first = DriveWithDays("First", 1);
  view->SetMachine(first);
  EXPECT_EQ(Rows(), V{"2026-12-26 00:00:00|0 R64"});
  Click(kDayPreviousButton);
  // The idle record shows only its time; the reused row keeps nothing of another record.
  EXPECT_EQ(Rows(), (V{"2026-12-25 08:00:00|0 R58;3 R61", "2026-12-25 09:00:00|"}));

  CMachine* second = DriveWithDays("Second", 3);
  view->SetMachine(second);
  EXPECT_EQ(Rows(), (V{"2026-12-26 00:00:00|0 R64", "2026-12-26 01:00:00|1 R65", "2026-12-26 02:00:00|2 R66"}));
  view->SetMachine(nullptr);
  EXPECT_EQ(list->GetRowCount(), 0);
  Click(kDayTodayButton);
  EXPECT_EQ(boxes, V{"No drive"});
  view.reset();
  EXPECT_EQ(g_pFormviewAlarmHandle, nullptr);
}

TEST_F(AlarmHandleView, MessagesKeepTodaysRowsAndThePanelLabel) {
  CMachine* drive = DriveWithDays("Mill", 1);
  CConverterFile* store = drive->m_pRecordStore.load();
  view->SetMachine(drive);

  // Not the panel's drive (the panel shows none): nothing at all.
  EXPECT_TRUE(store->AddAlarmHandle(HourRecord(5, 1, 99, 0)));
  drive->m_alarmHandle[0] = 1;
  view->UpdateToday();
  EXPECT_TRUE(panel.labels.empty());
  EXPECT_EQ(list->GetRowCount(), 1);

  panel.drive = drive;
  view->UpdateToday();
  EXPECT_EQ(panel.labels, V{"Handling red"});
  EXPECT_EQ(list->GetRowCount(), 2);
  EXPECT_EQ(Cell(1, 1), "");

  // Yesterday shown: the label follows, the rows do not.
  Click(kDayPreviousButton);
  EXPECT_TRUE(store->AddAlarmHandle(HourRecord(6, 1, 0, 2)));
  view->UpdateToday();
  EXPECT_EQ(panel.labels.back(), "Handling red");
  EXPECT_EQ(Cell(0, 0), "2026-12-25 08:00:00");
  Click(kDayTodayButton);
  EXPECT_EQ(list->GetRowCount(), 3);
  EXPECT_EQ(Cell(2, 1), "1 R59");

  // Handling over: the label is cleared and the rows stay.
  drive->m_alarmHandle[0] = 0;
  view->UpdateToday();
  EXPECT_EQ(panel.labels.back(), "Idle");
  EXPECT_EQ(list->GetRowCount(), 3);

  // The panel shows another drive: only its label.
  CMachine* other = DriveWithDays("Other", 0);
  other->m_alarmHandle[0] = 4;
  panel.drive = other;
  EXPECT_TRUE(store->AddAlarmHandle(HourRecord(7, 1, 0, 1)));
  drive->m_alarmHandle[0] = 1;
  view->UpdateToday();
  EXPECT_EQ(panel.labels.back(), "Handling red");
  EXPECT_EQ(list->GetRowCount(), 3);
}

TEST_F(AlarmHandleView, LayoutAndColumns) {
  view->resize(800, 200);
  const tagDayLayout l = DayHistoryLayout(800, 0, 200, false);
  EXPECT_EQ(list->geometry(), QRect(l.list.x, l.list.y, l.list.width, l.list.height));
  EXPECT_EQ(view->Control(kDayTodayButton)->geometry(), QRect(660, 10, 60, 20));
  EXPECT_FALSE(view->Control(kDayPageList)->isVisible());
  EXPECT_EQ(status_test::ColumnCaption(*list, 0), "Time centred");
  EXPECT_EQ(status_test::ColumnCaption(*list, 1), "Alarms");
}

}  // namespace
}  // namespace history_test
