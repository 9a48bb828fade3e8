// The signal property dialog's rules on a store record and a drive's signal table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "../commands/command_fakes.h"
#include "property_channel.h"
#include "app/model/model_tables.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/dialogs/signal_property.h"

namespace fs = std::filesystem;

namespace {

// Runs the dialog's open and apply functions on record 0 of the global store, with a two-row
// signal table and a project folder on disk. The store outlives each test, so SetUp rebuilds the
// record and clears the two global flags that an apply sets.
class SignalPropertyRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitOsciStore(); }
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders. The M1 subfolder has to exist beforehand, because the range file is written into it
    // and applying fails without it.
    dir = fs::temp_directory_path() / ("kv-sigprop-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "M1");
    UsePropertyChannel("M1\\S1", 1);
    table.count = 2;
    drives.Add("M1", 1, "ZQ150", "V1", &table);
    drives.Add("M1", 0, "ZQ150", "V1", &table);  // another link kind: not the channel's drive
    g_bOsciSegmentModified = 0;
    g_bOsciAxisDirty = 0;
  }
  void TearDown() override {
    ResetOsciChannel(g_OsciStore.Channel, 0);
    fs::remove_all(dir);
  }
  // Applies an entry to record 0. The project path only has to lie in the right folder, as
  // plant.zek itself is never created here; the callback counts how often the channel file would
  // be written.
  enSignalPropertyResult Apply(const tagSignalPropertyEntry& e, bool zoom = false) {
    return ApplySignalProperty(0, zoom, false, true, e, drives, (dir / "plant.zek").string(),
                               [this] { ++channelFileWrites; });
  }
  // Binary mode keeps the line ends as they are, so the tests can compare exact bytes. A missing
  // file reads as an empty string.
  std::string RangeFile() const {
    std::ifstream in(dir / "M1" / "OscMaxMinVal.omv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
  tagSignalTable table;
  FakeProjectDrives drives;
  int channelFileWrites = 0;
};

// A shown value is raw * 50 / 4096, so raw 4096 reads "50.0". Going back, 25 becomes 25 * 4096 /
// 50 = 2048 and -12.5 becomes -1024; a lower limit below the former range is accepted.
TEST_F(SignalPropertyRules, LimitsAreShownAsValuesAndTakenBackRaw) {
  const tagSignalPropertyView v = OpenSignalProperty(0, false, false, false);
  EXPECT_EQ(v.name, "M1\\S1");
  EXPECT_EQ(v.upper, "50.0");
  EXPECT_EQ(v.lower, "0.0");
  EXPECT_EQ(v.width, "1");
  EXPECT_TRUE(v.shiftEnabled);
  EXPECT_FALSE(OpenSignalProperty(0, false, false, true).shiftEnabled);

  ASSERT_EQ(Apply({"25", "-12.5", "2", 1}), enSignalPropertyResult::Done);
  const tagOsciChannel& c = g_OsciStore.Channel[0];
  EXPECT_EQ(c.nScaleMax, 2048);
  EXPECT_EQ(c.nScaleMin, -1024);
  EXPECT_EQ(c.nPenWidth, 2);
  EXPECT_EQ(c.nPenStyle, 1);
  EXPECT_EQ(g_bOsciSegmentModified.load(), 1);
  EXPECT_EQ(g_bOsciAxisDirty.load(), 1);
  // Row 1 of the drive's table and its range file: a table of 2 rows gives 4 lines.
  EXPECT_EQ(table.entries[1].value6, 2048);
  EXPECT_EQ(table.entries[1].value7, -1024);
  EXPECT_EQ(RangeFile(), "KELOMaxMin\r\n0,0,0\r\n1,2048,-1024\r\n12345678\r\n");
  EXPECT_EQ(channelFileWrites, 1);
}

// While zoomed, the limits are read from and written to ZoomRange, and the channel's own scale
// stays at 4096. Raw 512 is 6.25 and shows as "6.2"; the entry 5 gives 409.6, which is rounded to
// 410. The range file receives the zoom limits.
TEST_F(SignalPropertyRules, WithABoxZoomTheZoomRangeIsEdited) {
  g_OsciStore.ZoomRange[0] = {1024, 512, 1};
  const tagSignalPropertyView v = OpenSignalProperty(0, true, false, false);
  EXPECT_EQ(v.upper, "12.5");
  EXPECT_EQ(v.lower, "6.2");
  ASSERT_EQ(Apply({"25", "5", "1", 0}, true), enSignalPropertyResult::Done);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMax, 2048);
  EXPECT_EQ(g_OsciStore.ZoomRange[0].nMin, 410);
  EXPECT_EQ(g_OsciStore.Channel[0].nScaleMax, 4096);
  EXPECT_EQ(RangeFile(), "KELOMaxMin\r\n0,0,0\r\n1,2048,410\r\n12345678\r\n");
}

// The scaleMax column shows the order of the steps. Bad limits are refused before anything is
// stored, so 4096 stays, but the pen width is checked after the limits are stored, so a bad width
// leaves 2048 behind. The channel file is not written in any of these cases.
TEST_F(SignalPropertyRules, Refusals) {
  const struct {
    const char* name;
    tagSignalPropertyEntry entry;
    enSignalPropertyResult want;
    std::int32_t scaleMax;  // afterwards
  } cases[] = {
      {"equal limits", {"10", "10", "1", 0}, enSignalPropertyResult::LimitsRefused, 4096},
      {"upper below lower", {"5", "10", "1", 0}, enSignalPropertyResult::LimitsRefused, 4096},
      {"pen width 5", {"25", "0", "5", 0}, enSignalPropertyResult::WidthRefused, 2048},
      {"pen width 0", {"25", "0", "x", 0}, enSignalPropertyResult::WidthRefused, 2048},
  };
  for (const auto& c : cases) {
    // A refused width has already changed the maximum, so it is put back for the next case.
    g_OsciStore.Channel[0].nScaleMax = 4096;
    EXPECT_EQ(Apply(c.entry), c.want) << c.name;
    EXPECT_EQ(g_OsciStore.Channel[0].nScaleMax, c.scaleMax) << c.name;
    EXPECT_EQ(g_OsciStore.Channel[0].nPenWidth, 1) << c.name;
    EXPECT_EQ(channelFileWrites, 0) << c.name;
  }
  // A range file that cannot be written keeps the dialog open; the new limits stay.
  fs::remove_all(dir / "M1");
  EXPECT_EQ(Apply({"25", "0", "1", 0}), enSignalPropertyResult::RangeFileFailed);
  EXPECT_EQ(g_OsciStore.Channel[0].nScaleMax, 2048);
  EXPECT_EQ(channelFileWrites, 0);
}

TEST_F(SignalPropertyRules, TheChangeTest) {
  const tagSignalPropertyView v = OpenSignalProperty(0, false, false, false);
  // Feeding the view's own texts back is the unchanged case; each entry in the loop below then
  // differs from it in exactly one field.
  const tagSignalPropertyEntry same{v.upper, v.lower, v.width, v.style};
  EXPECT_FALSE(SignalPropertyChanged(v, same, 0xFF, 0xFF, false));
  EXPECT_TRUE(SignalPropertyChanged(v, same, 0xFF, 0xFE, false));
  for (tagSignalPropertyEntry e : {tagSignalPropertyEntry{"49", v.lower, v.width, v.style},
                                   tagSignalPropertyEntry{v.upper, "1", v.width, v.style},
                                   tagSignalPropertyEntry{v.upper, v.lower, "2", v.style},
                                   tagSignalPropertyEntry{v.upper, v.lower, v.width, 1}}) {
    EXPECT_TRUE(SignalPropertyChanged(v, e, 0xFF, 0xFF, false));
    EXPECT_FALSE(SignalPropertyChanged(v, e, 0xFF, 0xFF, true));  // never while sampling
  }
}

// The ring holds two samples per millisecond, so 500 ms moves 1000 positions. The cases share one
// ring and run in order, each starting from what the last one left.
TEST_F(SignalPropertyRules, TheTimeShiftRotatesTheWholeRing) {
  std::int32_t* ring = g_OsciStore.Channel[0].pRing;
  for (int i = 0; i < 5000; ++i) ring[i] = i;
  const struct {
    double ms;
    bool left, ok;
    int at;             // a position looked at afterwards
    std::int32_t want;  // what it holds
  } cases[] = {
      {0, false, true, 0, 0},
      {-1, false, false, 0, 0},
      {2000.5, false, false, 0, 0},
      {500, false, true, 1000, 0},          // right: sample 0 moved to 1000
      {500, true, true, 0, 0},              // and back
      {1.9, true, true, 0, 2},              // whole milliseconds, two samples each
      {1, false, true, 0, 0},
      {2000, true, true, kOsciRingLength - 4000, 0},  // the first samples go to the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OsciShiftRing(0, c.ms, c.left), c.ok) << c.ms;
    EXPECT_EQ(ring[c.at], c.want) << c.ms;
  }
  // The last left shift moved 4000 samples, so old samples 0 to 3999 now fill the end of the ring
  // and sample 4000 comes first.
  EXPECT_EQ(ring[kOsciRingLength - 1], 3999);
  EXPECT_EQ(ring[0], 4000);
}

}  // namespace
