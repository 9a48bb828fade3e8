// The program's drive seam of the chart: drive numbers are positions in g_DriveList from 1.
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_drives.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ProjectOsciDrives, AnswersFromTheProjectsDriveList) {
  auto online = std::make_unique<CMachine>("NOMODEL", "", false);
  auto offline = std::make_unique<CMachine>("NOMODEL", "", false);
  online->m_connState = kConnOnline;
  offline->m_connState = kConnOffline;
  online->m_osciChannelCount = 3;
  offline->m_osciChannelCount = 1;
  g_DriveList = {online.get(), offline.get()};
  RefreshOsciDriveSnapshot();
  IOsciDrives& drives = ProjectOsciDrives();
  const struct {
    int driveNo;
    bool online;
  } cases[] = {{1, true}, {2, false}, {0, false}, {3, false}, {128, false}, {-1, false}};
  for (const auto& t : cases) EXPECT_EQ(drives.IsDriveOnline(t.driveNo), t.online) << t.driveNo;
  drives.ClearChannelCounts();
  EXPECT_EQ(online->m_osciChannelCount, 0);
  EXPECT_EQ(offline->m_osciChannelCount, 0);
  // The answers are those of the snapshot until the next one is taken.
  online->m_connState = kConnOffline;
  EXPECT_TRUE(drives.IsDriveOnline(1));
  RefreshOsciDriveSnapshot();
  EXPECT_FALSE(drives.IsDriveOnline(1));
  g_DriveList.clear();
  RefreshOsciDriveSnapshot();
}

}  // namespace
