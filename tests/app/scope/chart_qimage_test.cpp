// The chart painted with QPainter into a QImage: probes of surround, background, frame, grid,
// a curve and the NOT-XOR cursor lines. With KV_CHART_PNG set, a 20-channel chart is also saved
// there to be looked at.
#include "app/scope/ui/qimage_canvas.h"
#include "tests/app/scope/chart_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>

namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "test_scope_chart_qimage";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

class ChartImageTest : public ChartTest {
 protected:
  void SetUp() override {
    App();
    ChartTest::SetUp();
    image = QImage(640, 520, QImage::Format_RGB32);
  }
  void Paint() {
    CQImageCanvas dc(image);
    PaintOsciScreen(dc, *chart, *plot, {0, 0, image.width(), image.height()});
  }
  // The pixel at (x, y) lies within tol of colour (0x00BBGGRR) in every component.
  ::testing::AssertionResult Near(int x, int y, COLORREF colour, int tol = 8) const {
    const QRgb p = image.pixel(x, y);
    const int want[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)};
    const int got[3] = {qRed(p), qGreen(p), qBlue(p)};
    for (int i = 0; i < 3; ++i)
      if (std::abs(want[i] - got[i]) > tol)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is rgb(" << got[0] << "," << got[1] << ","
                                             << got[2] << ")";
    return ::testing::AssertionSuccess();
  }
  QImage image;
};

TEST_F(ChartImageTest, SurroundBackgroundFrameGridAndCurve) {
  tagOsciChannel& c = Word(0, 0, 400);
  c.crColour = 0x0000FF;
  c.nPenWidth = 1;
  Fill(0, 1000, [](std::int32_t) { return 100; });
  View(999, 1000, 100);
  plot->SetCursors(120, 80, true);
  Paint();
  EXPECT_TRUE(Near(5, 5, g_crOsciSurround));
  EXPECT_TRUE(Near(L + 50, T + 30, g_crOsciBackground));
  EXPECT_TRUE(Near(L - 3, T + 20, g_crOsciRuler));
  EXPECT_TRUE(Near(R + 3, T + 20, g_crOsciRuler));
  EXPECT_TRUE(Near(L + 150, B + 3, g_crOsciRuler));
  EXPECT_TRUE(Near(R - 50, B - 100, 0x0000FF)) << "the curve at value 100";
  // The dotted grid line at the first quarter: dots and gaps alternate.
  int dots = 0;
  for (int y = T + 10; y < T + 40; ++y) dots += Near(L + 100, y, g_crOsciGrid, 20) ? 1 : 0;
  EXPECT_GT(dots, 5);
  EXPECT_LT(dots, 25);
  // Cursor lines on white: NOT(yellow XOR white) is yellow.
  EXPECT_TRUE(Near(L + 120, T + 30, 0x00FFFF));
  EXPECT_TRUE(Near(R - 80, T + 30, 0x00FFFF));
}

TEST_F(ChartImageTest, CursorLinesDrawnTwiceLeaveTheChartAsItWas) {
  plot->SetCursors(120, 80, true);
  Paint();
  const QImage before = image.copy();
  {
    CQImageCanvas dc(image);
    chart->DrawCursors(dc, false);  // erases the old lines, draws them again in the same place
  }
  int differ = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != before.pixel(x, y)) {
        if (differ++ < 5) ADD_FAILURE() << x << "," << y;
      }
  EXPECT_EQ(differ, 0);
  plot->SetCursors(150, 30, true);
  {
    CQImageCanvas dc(image);
    chart->DrawCursors(dc, false);
  }
  EXPECT_TRUE(Near(L + 120, T + 30, g_crOsciBackground)) << "the old line erased";
  EXPECT_TRUE(Near(L + 150, T + 30, 0x00FFFF));
}

TEST_F(ChartImageTest, TwentyChannelChart) {
  const char* path = std::getenv("KV_CHART_PNG");
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = Word(k, -1000, 1000);
    c.crColour = g_OsciStore.crDefault[k];
    c.nPenWidth = 1;
    c.nOrder = k;
    c.nLinkType = k % 5 == 4 ? 0 : 1;
    Fill(k, kOsciRingLength, [k](std::int32_t i) {
      if (k == 3 && i % 40000 < 800) return kOsciNoSample;
      return static_cast<std::int32_t>(900 * std::sin(i * (k + 1) * 1e-5) + static_cast<std::int32_t>(static_cast<std::int64_t>(i) * 7919 % 101) - 50 - 1200 + k * 120);
    });
  }
  trend->m_fSpanSec = 60.0f;
  View(kOsciRingLength - 1, kOsciRingLength, 1'200'000);
  image = QImage(1536 + 280, 700, QImage::Format_RGB32);
  plot->SetPlotRect(140, 40, 140 + 1536, 640, 0, 0, image.width(), image.height());
  plot->SetCursors(300, 400, true);
  Paint();
  EXPECT_TRUE(Near(5, 5, g_crOsciSurround));
  if (path) {
    EXPECT_TRUE(image.save(path));
  }
  for (int k = 0; k < kOsciChannelSlots; ++k) ResetOsciChannel(g_OsciStore.Channel, k);
}

}  // namespace
