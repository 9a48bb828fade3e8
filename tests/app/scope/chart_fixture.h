#pragma once
// A chart drawing over the plot fixture: a 400 x 400 plot at (100, 50), a recording canvas, a
// fixed clock, and rings written cell by cell with their block summary rebuilt.
#include "app/scope/chart/TrendChart.h"
#include "app/scope/chart/recording_canvas.h"
#include "tests/app/scope/plot_fixture.h"

#include <functional>
#include <memory>

class ChartTest : public PlotTest {
 protected:
  static constexpr std::int32_t L = 100, T = 50, R = 500, B = 450;

  void SetUp() override {
    PlotTest::SetUp();
    plot->SetPlotRect(L, T, R, B, 0, 0, 640, 520);
    chart = std::make_unique<CTrendChart>(*trend, *plot, [] { return platform::LocalTime{}; });
  }
  void TearDown() override {
    chart.reset();
    PlotTest::TearDown();
  }

  // Ring k holds f(i) at indexes 0 .. count - 1 (kOsciNoSample stays missing).
  static void Fill(int k, std::int32_t count, const std::function<std::int32_t(std::int32_t)>& f) {
    for (std::int32_t i = 0; i < count; ++i) Put(k, i, f(i));
    RebuildOsciBlocks(k);
  }
  // The curve lines of a paint of the curves only.
  CRecordingCanvas Curves() {
    CRecordingCanvas dc;
    chart->DrawCurves(dc);
    return dc;
  }

  std::unique_ptr<CTrendChart> chart;
};
