// A ZQ5500 on drivesim that starts handling alarms reaches the alarm-handling view: the drive
// reads its four alarm-handling registers through the real libraries and records the new state,
// and its message brings today's rows and the control panel's label up to date. The
// executable's QApplication is the one the fault history test registers.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/fault_texts.h"
#include "app/model/language_text.h"
#include "app/views/history/FormviewAlarmHandle.h"
#include "tests/app/views/history/panel_fake.h"

#include <QApplication>
#include <QPixmap>

#include <cstdlib>

namespace links_test {
namespace {

using AlarmHandleSim = LinkTest;

std::string Cell(CTreeListCtrl& list, int row, int column) {
  const LPCWSTR text = list.GetItemText(list.GetItemOfRow(row), column);
  return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
}

TEST_F(AlarmHandleSim, HandlingStartAppearsInTodaysList) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ5500"));
  CMachine* drive = AddDrive("ZQ5500", kLinkSerial, 1, false, "Mill");
  ASSERT_TRUE(Connect(*drive, kLinkSerial));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));

  views_test::PanelFake panel;
  panel.drive = drive;
  auto view = std::make_unique<CFormviewAlarmHandle>();
  view->resize(1100, 200);
  view->show();
  view->SetMachine(drive);
  CTreeListCtrl& list = *view->TreeList();
  EXPECT_EQ(list.GetRowCount(), 0);

  // Handling code 0 for the alarms of bits 0 and 3 of the first mask.
  ASSERT_EQ(sim.Control("1 alarm 1 0 9 0"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(drive, WM_ALARM_HANDLE, 1) >= 1; }, 8000));
  view->UpdateToday();
  ASSERT_EQ(list.GetRowCount(), 1);
  EXPECT_EQ(Cell(list, 0, 1), "0 " + FaultTextsOfRow(*drive, 58).name + ";3 " + FaultTextsOfRow(*drive, 61).name);
  EXPECT_EQ(panel.labels.back(), GetLangText("IDS_CFormviewAlarmHandle_str8") + " red");

  ASSERT_EQ(sim.Control("1 alarm 0 0 0 0"), "ok");
  ASSERT_TRUE(WaitMessages([&](const auto&) { return CountPosted(drive, WM_ALARM_HANDLE, 1) >= 2; }, 8000));
  view->UpdateToday();
  EXPECT_EQ(list.GetRowCount(), 1);
  EXPECT_EQ(panel.labels.back(), GetLangText("IDS_CFormviewAlarmHandle_str9"));

  if (const char* folder = std::getenv("KV_VIEW_PICTURES")) {
    QApplication::processEvents();
    view->grab().save(QString::fromStdString(std::string(folder) + "/alarm_handle.png"));
  }
}

}  // namespace
}  // namespace links_test
