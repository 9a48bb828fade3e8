/*
 * Puts a drive on a fake link port and checks which window messages its operations post, in what
 * order and with what wParam and lParam. Each test attaches a manager and drains the queue first,
 * so that a later Drain or Posted shows just what the calls in between have posted.
 */
#include "drive_fixture.h"

namespace {

using DriveMessagesPosted = DriveTest;

TEST_F(DriveMessagesPosted, DriveOperationsPostTheirMessages) {
  CMachine drive(kTestModel, "", false);
  FakeLinkPort::Manager m;
  port.Attach(drive, m);
  Drain();

  drive.StoreParaValue(1, 3, 55);
  auto all = Drain();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].msg, WM_DRIVE_PARAM);
  EXPECT_EQ(all[0].wParam, reinterpret_cast<WPARAM>(&drive));
  // The second argument, 3, sits in bits 16 to 23 and the first, 1, in the low bits, below a 1 at
  // bit 24: 0x01030001.
  EXPECT_EQ(all[0].lParam, (1 << 24) | (3 << 16) | 1);

  drive.SetConnState(kConnOnline);
  all = Drain();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].msg, WM_DRIVE_LINK_STATE);
  EXPECT_EQ(all[0].lParam, 0);
  EXPECT_EQ(all[1].msg, WM_DRIVE_MESSAGE);
  EXPECT_EQ(all[1].lParam, 0);
  drive.SetConnState(kConnOnline);  // unchanged: nothing
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(drive.GetEventText().rfind("Online ", 0), 0u);

  drive.Disconnect();
  all = Drain();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].msg, WM_DRIVE_MESSAGE);
  // Disconnect posts the event message before the link state, the reverse of the order when the
  // drive came online.
  EXPECT_EQ(all[0].lParam, 0xFC00);
  EXPECT_EQ(all[1].msg, WM_DRIVE_LINK_STATE);
  EXPECT_EQ(all[1].lParam, kConnOffline);
  // The event text comes from the language text through the safe formatter: its stray
  // placeholders stay as they stand.
  EXPECT_NE(drive.GetEventText().find("%s%n"), std::string::npos);
  drive.Disconnect();  // already offline, no manager: no second message
  EXPECT_TRUE(Drain().empty());

  SetHiddenMode(true);
  all = Drain();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].msg, WM_HIDDEN_MODE);
  EXPECT_EQ(all[0].wParam, 0u);
  EXPECT_EQ(all[0].lParam, 0);
  SetHiddenMode(true);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(DriveMessagesPosted, TaskFailureIsPostedUnlessOffline) {
  CMachine drive(kTestModel, "", false);
  FakeLinkPort::Manager m;
  port.Attach(drive, m);
  drive.SetConnState(kConnOnline);
  Drain();
  ASSERT_TRUE(drive.WriteRegister(0x2000, 7));
  ASSERT_TRUE(port.CompleteNext(kTaskResultTimeOut));
  // The register is in the high word and 100 in the low one: 0x20000064. Comparing whole vectors
  // also proves that there is exactly one message.
  EXPECT_EQ(Posted(WM_DRIVE_MESSAGE), std::vector<LPARAM>{0x2000LL << 16 | 100});
  drive.SetConnState(kConnOffline);
  // Clears what the state change itself posted, so that the empty result below speaks for the
  // failed write alone.
  Drain();
  ASSERT_TRUE(drive.WriteRegister(0x2000, 7));
  ASSERT_TRUE(port.CompleteNext(kTaskResultTimeOut));
  EXPECT_TRUE(Posted(WM_DRIVE_MESSAGE).empty());
}

}  // namespace
