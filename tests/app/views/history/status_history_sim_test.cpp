// A running drive on drivesim fills today's page of the run-status history: the drive polls its
// status through the real libraries, its recorder stores a state record a second (passes stepped
// under a manual clock), and each state record message brings the rows up to date.
// The executable's QApplication is the one the fault history test registers.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/day_records.h"
#include "app/model/status_history.h"
#include "app/views/history/FormViewHistoryStatus.h"
#include "platform/clock.h"

#include <QApplication>
#include <QPixmap>

#include <cstdlib>

namespace links_test {
namespace {

using StatusHistorySim = LinkTest;

std::string Cell(CTreeListCtrl& list, int row, int column) {
  const LPCWSTR text = list.GetItemText(list.GetItemOfRow(row), column);
  return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
}

TEST_F(StatusHistorySim, RunningDrivesStateRecordsAppearInTodaysPage) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  const int saveTime = g_nSaveTime.exchange(1);  // a record a second
  CMachine* drive = AddDrive("ZQ150", kLinkSerial, 1, false, "Pump");
  ASSERT_TRUE(Connect(*drive, kLinkSerial));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  ASSERT_NE(drive->m_pListItem, nullptr);
  ASSERT_TRUE(drive->WriteRegister(drive->m_pListItem->controlRegister, 1));  // forward run
  ASSERT_TRUE(WaitMessages([&](const auto&) { return drive->m_statusValue[0] == 1 && drive->m_statusReplyCount >= 2; },
                           8000));

  auto view = std::make_unique<CFormViewHistoryStatus>();
  view->resize(1200, 240);
  view->show();
  // Noon of the real day, so that the store's day and the view's today are the same.
  platform::LocalTime noon = platform::LocalNow();
  noon.hour = 12;
  noon.minute = noon.second = noon.millisecond = 0;
  platform::ManualClock clock(platform::FromLocalTime(noon), platform::MonotonicMs());
  view->SetMachine(drive);
  g_nSaveTime = saveTime;
  CTreeListCtrl& list = *view->TreeList();
  const std::vector<int> rows = RecordedStatusRows(*drive);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(list.GetColumnCount(), 1 + static_cast<int>(rows.size()));
  EXPECT_EQ(list.GetRowCount(), 0);

  // As the main frame's dispatch: every state record message of the current drive. Only the
  // wall clock steps: the link library times its requests on the monotonic one, and a second
  // jumped at once would time out the request in flight and take the drive off line.
  for (int k = 0; k < 5; ++k) {
    if (k > 0) clock.SetWall(clock.Wall() + 1000);
    ASSERT_TRUE(drive->RecorderPass()) << k;
    ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(drive, WM_DRIVE_STATE_RECORD, 0) > k; }, 2000));
    view->UpdateToday();
    ASSERT_EQ(list.GetRowCount(), k + 1);
  }
  for (int k = 0; k < 5; ++k) {
    // The drive ramps while it is polled; its time and its running state are fixed.
    EXPECT_EQ(Cell(list, k, 0), HistoryRowTime(TodayHistoryDate(), 12 * 3'600'000 + k * 1000));
    EXPECT_EQ(Cell(list, k, 1), "1");
    EXPECT_NE(Cell(list, k, 2), "--");
  }
  EXPECT_EQ(view->Pages().Items().size(), 1u);

  if (const char* folder = std::getenv("KV_VIEW_PICTURES")) {
    QApplication::processEvents();
    view->grab().save(QString::fromStdString(std::string(folder) + "/status_history.png"));
  }
}

}  // namespace
}  // namespace links_test
