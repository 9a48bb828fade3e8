#pragma once
// A chart over a fake drive list: drive n is online when online[n - 1] is set. Each test starts
// from a freshly set-up store with the channel records it names.
#include "app/scope/chart/Trend.h"
#include "app/scope/osci_drives.h"
#include "app/scope/osci_store.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

class FakeOsciDrives : public IOsciDrives {
 public:
  std::array<bool, 8> online{};
  int countsCleared = 0;
  bool IsDriveOnline(int driveNo) const override {
    return driveNo >= 1 && driveNo <= static_cast<int>(online.size()) && online[driveNo - 1];
  }
  void ClearChannelCounts() override { ++countsCleared; }
};

class TrendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitOsciStore(); }
  void SetUp() override { Fresh(); }
  // A new chart over records and rings as after start-up. Only the records a test used need
  // resetting (a full clear of all 20 rings is slow under the sanitizers).
  void Fresh() {
    for (int k = 0; k < kOsciChannelSlots; ++k)
      if (g_OsciStore.Channel[k].bEnabled || g_OsciStore.Channel[k].bHasData) ResetOsciChannel(g_OsciStore.Channel, k);
    for (tagOsciSelect& s : g_OsciSelect) s = {};
    g_OsciStore.nChannels = 0;
    g_bOsciFaultUpload = 0;
    g_bOsciAutoSave = 0;
    g_bMachineListChanging = 0;
    drives.online.fill(true);
    trend = std::make_unique<CTrend>(drives);
  }
  void TearDown() override {
    g_bOsciFaultUpload = 0;
    g_bOsciAutoSave = 0;
    g_bMachineListChanging = 0;
  }

  // Record k in use for a signal of a drive: kind 0 word, 1 or 2 bit; scale < 0 signed.
  static tagOsciChannel& Use(int k, int driveNo, int kind, int reg, int bit = 0, int scale = 1) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    c.bEnabled = 1;
    c.bShown = 1;
    c.nDriveNo = driveNo;
    c.nKind = kind;
    c.nRegister = reg;
    c.nBit = bit;
    c.sScale = static_cast<std::int16_t>(scale);
    c.nLinkType = 1;
    return c;
  }

  // A body of channel c whose sample i is first + i.
  static tagEthernetOscilloBody Body(int c, std::uint16_t first = 100) {
    tagEthernetOscilloBody b{};
    b.channel = static_cast<std::uint16_t>(c);
    b.signalIndex = 0;
    for (int i = 0; i < 64; ++i) b.samples[i] = static_cast<std::uint16_t>(first + i);
    return b;
  }

  static std::int32_t Cell(int k, std::int32_t i) { return OsciCellLoad(g_OsciStore.Ring[k][i]); }

  FakeOsciDrives drives;
  std::unique_ptr<CTrend> trend;
};
