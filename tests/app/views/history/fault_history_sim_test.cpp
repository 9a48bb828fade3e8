// A trip on drivesim reaches today's rows of the fault history view: the drive reads and stores
// its fault record through the real libraries, and each fault message brings the rows up to date.
#include "tests/app/model/links/links_fixture.h"
#include "tests/app/views/view_test_app.h"

#include "app/model/day_records.h"
#include "app/views/history/FormViewHistoryAlarm.h"

#include <QApplication>
#include <QPixmap>

#include <cstdlib>

namespace links_test {
namespace {

using FaultHistorySim = LinkTest;

std::string Cell(CTreeListCtrl& list, int row, int column) {
  const LPCWSTR text = list.GetItemText(list.GetItemOfRow(row), column);
  return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
}

TEST_F(FaultHistorySim, TripAppearsInTodaysList) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  CMachine* drive = AddDrive("ZQ150", kLinkSerial, 1, false, "Pump");
  ASSERT_TRUE(Connect(*drive, kLinkSerial));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));

  auto view = std::make_unique<CFormViewHistoryAlarm>();
  view->resize(1100, 220);
  view->show();
  view->SetMachine(drive);
  CTreeListCtrl& list = *view->TreeList();
  EXPECT_EQ(list.GetRowCount(), 0);
  EXPECT_EQ(list.GetColumnCount(), 2 + drive->m_faultRecordLength);

  // As the main frame's dispatch: every fault message of the current drive.
  int handled = 0;
  const auto dispatchFaults = [&] {
    const int posted = CountPosted(drive, WM_DRIVE_FAULT, 1);
    for (; handled < posted; ++handled) view->UpdateToday();
  };
  ASSERT_EQ(sim.Control("1 trip 2"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(drive, WM_DRIVE_FAULT, 1) >= 2; }, 8000));
  dispatchFaults();
  ASSERT_EQ(list.GetRowCount(), 1);
  EXPECT_EQ(Cell(list, 0, 1), drive->GetFaultName(2));
  EXPECT_EQ(Cell(list, 0, 0).substr(0, 10), HistoryRowTime(TodayHistoryDate(), 0).substr(0, 10));

  ASSERT_EQ(sim.Control("1 reset"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return drive->m_faultCode[0] == 0; }, 8000));
  ASSERT_EQ(sim.Control("1 trip 5"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(drive, WM_DRIVE_FAULT, 1) >= 4; }, 8000));
  dispatchFaults();
  ASSERT_EQ(list.GetRowCount(), 2);
  EXPECT_EQ(Cell(list, 1, 1), drive->GetFaultName(5));

  if (const char* folder = std::getenv("KV_VIEW_PICTURES")) {
    QApplication::processEvents();
    view->grab().save(QString::fromStdString(std::string(folder) + "/fault_history.png"));
  }
}

}  // namespace
}  // namespace links_test
