/*
 * Exports ranges of the chart's sample rings as text and compares whole files. For a channel the
 * exporter writes a header line with its row number and name, then its scaled samples, 256 to a
 * line. Channels follow their display order, and a range whose first index is above its last runs
 * over the end of the ring. The expected text is rebuilt here with Header and Values.
 */
#include <gtest/gtest.h>

#include "app/model/language_text.h"
#include "app/scope/files/trend_csv.h"
#include "trend_file_fixture.h"

using osci_files::ExportTrendCsv;

namespace {

class TrendCsv : public TrendFileTest {
 protected:
  int Export(std::int32_t first, std::int32_t last, std::int32_t segment = 1, bool rewrite = false) {
    return ExportTrendCsv(*trend, Path("out.csv"), segment, first, last, rewrite,
                          [](int k) { return "M1\\Ch" + std::to_string(k); });
  }
  static std::string Header(int row, int k) {
    return GetLangText("IDS_CTrend_str5") + std::to_string(row) + "M1\\Ch" + std::to_string(k) + "\n";
  }
  // Values first..first+count-1, comma separated.
  static std::string Values(int first, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(first + i);
    return s;
  }
};

TEST_F(TrendCsv, WritesAHeaderAnd256ValuesALine) {
  // The counts sit around the line length: 300 gives lines of 256 and 44, 256 must not leave an
  // empty line behind, and 257 puts one value on a second line.
  for (int m : {300, 256, 257, 1}) {
    Channel(0, m, [](int i) { return i; }).sScale = 1;
    ASSERT_EQ(Export(0, m - 1), 0) << m;
    std::string want = Header(0, 0);
    for (int from = 0; from < m; from += 256) want += Values(from, std::min(256, m - from)) + "\n";
    EXPECT_EQ(ReadFile(Path("out.csv")), want) << m;
  }
}

TEST_F(TrendCsv, ScalesValuesAndLeavesMissingSamplesEmpty) {
  // A missing sample still takes its place between the commas, so later values keep their
  // position: 4000.0,,4000.0.
  tagOsciChannel& a = Channel(0, 3, [](int i) { return i == 1 ? kOsciNoSample : 40000; });
  a.sScale = 10;
  tagOsciChannel& b = Channel(1, 3, [](int) { return -25; });
  b.sScale = -10;
  b.nRow = 1;
  a.nOrder = 5;  // shown after b
  ASSERT_EQ(Export(0, 2), 0);
  EXPECT_EQ(ReadFile(Path("out.csv")), Header(1, 1) + "-2.5,-2.5,-2.5\n" + Header(0, 0) + "4000.0,,4000.0\n");
}

TEST_F(TrendCsv, ARangeOverTheRingsEndRunsOnAsOneStretch) {
  tagOsciChannel& c = Channel(0, 0, [](int i) { return i; });
  c.sScale = 1;
  c.nScaleKind = 1;  // the wrapped stretch scales as the unwrapped one
  c.fFactor = 50;
  c.nFullScale = 4096;
  c.nPrecision = 1;
  for (int i = 0; i < 200; ++i) OsciCellStore(c.pRing[kOsciRingLength - 200 + i], 4096);
  for (int i = 0; i < 100; ++i) OsciCellStore(c.pRing[i], 2048);
  // 200 samples before the ring's end and 100 after its start make 300 in a row. The first line
  // joins both parts, 200 times 50 and 56 times 25, and the second holds the other 44.
  ASSERT_EQ(Export(kOsciRingLength - 200, 99), 0);
  std::string line1, line2;
  for (int i = 0; i < 256; ++i) line1 += std::string(i ? "," : "") + (i < 200 ? "50" : "25");
  for (int i = 0; i < 44; ++i) line2 += std::string(i ? "," : "") + "25";
  EXPECT_EQ(ReadFile(Path("out.csv")), Header(0, 0) + line1 + "\n" + line2 + "\n");
}

TEST_F(TrendCsv, RefusedCallsWriteNothing) {
  Channel(0, 10, [](int i) { return i; });
  WriteFile(Path("out.csv"), "kept");
  EXPECT_EQ(Export(0, 9, 2), -1);
  EXPECT_EQ(Export(0, 9, 1, true), -1);
  EXPECT_EQ(Export(-1, 9), -1);
  // The ring length is one past the last valid index.
  EXPECT_EQ(Export(0, kOsciRingLength), -1);
  EXPECT_EQ(ReadFile(Path("out.csv")), "kept");
  EXPECT_EQ(ExportTrendCsv(*trend, Path("no/such/folder.csv"), 1, 0, 9, false, {}), -1);
}

TEST_F(TrendCsv, ReportsProgressUpToTheWholeCount) {
  Channel(0, 1000, [](int i) { return i; });
  Channel(1, 1000, [](int i) { return i; });
  std::int64_t done = -1, total = -1;
  // The callback keeps the last report alone, so the final call must give 2 channels x 1000
  // samples for both numbers. An empty name function is accepted.
  ASSERT_EQ(ExportTrendCsv(*trend, Path("out.csv"), 1, 0, 999, false, {},
                           [&](std::int64_t d, std::int64_t t) {
                             done = d;
                             total = t;
                           }),
            0);
  EXPECT_EQ(total, 2000);
  EXPECT_EQ(done, 2000);
}

}  // namespace
