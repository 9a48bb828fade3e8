/*
 * Gives the trend file tests a known chart, signal tables and scratch folder. The tables are built
 * once per suite and taken down after it, while SetUp clears the global sample store and makes a
 * new chart before a test. Channel then writes settings and samples straight into the global
 * store, with no packets involved, and the chart saves from there or loads into it. Because that
 * store outlives a test, state left in it has to be reset here.
 */
#pragma once
// A chart over a fake drive list with names, a model "ZQ150" version "V2.10" whose Ethernet and
// serial signal tables hold a word signal at register 100 and a status word at 101 with its 16
// bits, and a scratch folder for the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/model/model_tables.h"
#include "app/scope/chart/Trend.h"
#include "app/scope/osci_store.h"
#include "filebase/le_bytes.h"

class NamedOsciDrives : public IOsciDrives {
 public:
  bool IsDriveOnline(int driveNo) const override { return driveNo == 1; }
  void ClearChannelCounts() override {}
  std::string DriveName(int driveNo) const override { return driveNo == 1 ? "M1" : ""; }
};

class TrendFileTest : public ::testing::Test {
 protected:
  static constexpr const char* kModel = "ZQ150";
  static constexpr const char* kVersion = "V2.10";

  static void SetUpTestSuite() {
    InitOsciStore();
    auto* item = new tagMachineListItem;
    item->model = kModel;
    SetMachineListItem(0, item);
    tagModelTables* t = GetModelTables(kModel, kVersion);
    ASSERT_NE(t, nullptr);
    auto* table = new tagSignalTable;
    auto& e = table->entries;
    e[0].name = "Speed";
    e[0].value0 = 100;
    e[0].value1 = 3;
    e[0].unit = "rpm";
    e[0].value4 = 10;
    e[1].name = "Status";
    e[1].value0 = 101;
    e[1].flag8 = 1;
    // Bit b lands in row 2 + b and shares register 101 with its status word, so register and bit
    // together select a row. Rows 0 to 17 make the count 18; the 17 flagged ones are the status
    // word and its bits.
    for (int b = 0; b < 16; ++b) {
      e[2 + b].name = "Bit " + std::to_string(b);
      e[2 + b].value0 = 101;
      e[2 + b].value10 = b;
      e[2 + b].flag8 = 2;
    }
    table->count = 18;
    table->flaggedCount = 17;
    t->ethSignals = table;
    // The serial table is a copy of its own, since both pointers are deleted separately at the end
    // of the suite.
    t->comSignals = new tagSignalTable(*table);
    t->loaded = 1;
  }
  // A version's block does not own its tables.
  static void TearDownTestSuite() {
    if (tagModelTables* t = FindModelTables(kModel, kVersion)) {
      delete t->ethSignals;
      delete t->comSignals;
      // The pointers are cleared before the blocks are freed, so nothing there still refers to the
      // deleted tables.
      t->ethSignals = t->comSignals = nullptr;
    }
    FreeAllModelTables();
  }

  void SetUp() override {
    // Process number and test name keep test programs that run side by side out of each other's
    // folder.
    dir = std::filesystem::temp_directory_path() /
          ("kv-trendfiles-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int k = 0; k < kOsciChannelSlots; ++k)
      if (g_OsciStore.Channel[k].bEnabled) ResetOsciChannel(g_OsciStore.Channel, k);
    g_OsciStore.nChannels = 0;
    g_OsciStore.szComment[0] = 0;
    g_bOsciHistoryShown = 0;
    trend = std::make_unique<CTrend>(drives);
    trend->m_nPeriodMs = 32;
    trend->m_fSpanSec = 10.0f;
    platform::LocalTime t;
    t.minute = 5;
    t.second = 7;
    t.millisecond = 250;
    trend->SetStartTime(t);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Record k: drive 1's word signal at register 100 (Ethernet), samples value(i) at 0..count-1.
  template <class Value>
  static tagOsciChannel& Channel(int k, int count, Value value) {
    // Samples past count keep what the ring held before. The store's channel count goes up with
    // the call, also when a test fills the same record again.
    tagOsciChannel& c = g_OsciStore.Channel[k];
    c.bEnabled = 1;
    c.bShown = 1;
    c.nDriveNo = 1;
    c.nLinkType = 1;
    c.nRegister = 100;
    c.nRow = 0;
    c.nOrder = k;
    c.nScaleMax = 4096;
    c.sRadix = 10;
    c.crColour = 0x0000FF;
    OsciTextSet(c.szModel, kModel);
    OsciTextSet(c.szVersion, kVersion);
    std::int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int i = 0; i < count; ++i) {
      const std::int32_t v = value(i);
      OsciCellStore(c.pRing[i], v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // With no samples the loop leaves lo and hi at their start values, so the extremes are stored
    // as 0.
    OsciStatStore(c.nMin, count ? lo : 0);
    OsciStatStore(c.nMax, count ? hi : 0);
    ++g_OsciStore.nChannels;
    return c;
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Le32(std::int32_t v) {
    unsigned char b[4];
    filebase::put_i32le(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
  }

  // Members are destroyed in reverse order, so the chart goes before the drive list it was built
  // on.
  NamedOsciDrives drives;
  std::unique_ptr<CTrend> trend;
  std::filesystem::path dir;
};
