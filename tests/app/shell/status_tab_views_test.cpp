// The status pane holds the live alarm view in tab 0, the drive status view in tab 2 and the
// power-unit view in tab 6, each published as its view for the drive messages while the frame
// exists.
#include "app/shell/FormViewPane.h"
#include "app/views/status/FormviewAlarm.h"
#include "app/views/status/FormviewStatus.h"
#include "app/views/status/FormviewUnit.h"
#include "main_frame_fixture.h"

namespace {

class StatusTabViewsTest : public MainFrameTest {};

TEST_F(StatusTabViewsTest, TabsZeroAndTwoHoldTheStatusViews) {
  Frame();
  ASSERT_NE(g_pFormViewPane, nullptr);
  auto* alarm = dynamic_cast<CFormviewAlarm*>(g_pFormViewPane->TabView(0));
  auto* status = dynamic_cast<CFormviewStatus*>(g_pFormViewPane->TabView(2));
  ASSERT_NE(alarm, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(g_pFormViewPane->widget(0), alarm);
  EXPECT_EQ(g_pFormViewPane->widget(2), status);
  EXPECT_EQ(g_pFormviewAlarm, alarm);
  EXPECT_EQ(g_pFormviewStatus, status);
  frame.reset();
  EXPECT_EQ(g_pFormviewAlarm, nullptr);
  EXPECT_EQ(g_pFormviewStatus, nullptr);
}

TEST_F(StatusTabViewsTest, TabSixHoldsThePowerUnitView) {
  Frame();
  ASSERT_NE(g_pFormViewPane, nullptr);
  auto* unit = dynamic_cast<CFormviewUnit*>(g_pFormViewPane->TabView(6));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(g_pFormViewPane->widget(6), unit);
  EXPECT_EQ(g_pFormviewUnit, unit);
  frame.reset();
  EXPECT_EQ(g_pFormviewUnit, nullptr);
}

}  // namespace
