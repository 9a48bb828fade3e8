#pragma once
// An oscilloscope view offscreen, 1000 x 600 (plot 100..900 x 31..574), over the store, with a
// sampling controller and a list bar that count what the view asks of them, and a recording of
// one channel: a ramp 0..999 repeating, on a scale of 0..1000.
#include "../../shell/drive_shell_fixture.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/osci_store.h"
#include "app/views/scope/FormviewOsciView.h"
#include "app/model/view_services.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

class CountingSampling : public IOsciViewSampling {
 public:
  bool IsRunning() const override { return running; }
  void RegisterStreamCallback() override { ++registered; }
  void OnWatchdogTick() override { ++watchdogTicks; }
  bool running = false;
  int registered = 0;
  int watchdogTicks = 0;
};

class CountingListBar : public IOsciViewListBar {
 public:
  void RefreshValueCells() override { ++refreshes; }
  void RenumberDisplayOrder() override { ++renumbers; }
  bool ZoomToggle() const override { return zoom; }
  int refreshes = 0;
  int renumbers = 0;
  bool zoom = true;
};

class OsciViewTest : public DriveShellTest {
 protected:
  void SetUp() override {
    DriveShellTest::SetUp();
    UseLanguage("", "[String]\nIDS_CDlgTimeAxis_str1=Enter a span above 0\nIDS_CDlgTimeAxis_str2=At most %d s\n"
                    "IDS_CDlgTimeAxis_str3=Two decimals at most\nIDS_CTrend_str10=Box too small\n");
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    InitOsciStore();
    view = MakeView();
    // The test ticks the timers itself.
    view->StopTimers();
    view->SetSampling(&sampling);
    view->SetListBar(&listBar);
    view->resize(1000, 600);
    view->show();
    Paint();
  }
  void TearDown() override {
    view.reset();
    g_bMachineListChanging = 0;
    g_bOsciLoading = 0;
    SetMessageBoxHook({});
    DriveShellTest::TearDown();
  }

  // The view under test; a fixture may make one that replaces its dialogs.
  virtual std::unique_ptr<CFormviewOsciView> MakeView() { return std::make_unique<CFormviewOsciView>(); }

  // Delivers the pending repaints.
  void Paint() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // Channel 0 holds n samples of the ramp; the chart shows them as a recording.
  void Record(std::int32_t n, std::int32_t samplesPerScreen = 20'000) {
    tagOsciChannel& c = g_OsciStore.Channel[0];
    c.bEnabled = 1;
    c.bShown = 1;
    c.nKind = 0;
    c.sScale = 1;
    c.sRadix = 10;
    c.nScaleMin = 0;
    c.nScaleMax = 1000;
    c.nLinkType = 1;
    for (std::int32_t i = 0; i < n; ++i) c.pRing[i] = i % 1000;
    RebuildOsciBlocks(0);
    g_OsciStore.nChannels = 1;
    view->Trend().m_nChannels = 1;
    view->Trend().SetIndexes(n - 1, n);
    view->Trend().SetSamplesPerScreen(samplesPerScreen);
    view->InvalidatePlot();
    Paint();
  }

  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), view->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &e);
  }
  void Press(QPoint p) { Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
  void Drag(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void Release(QPoint p) { Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
  void Hover(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void RightClick(QPoint p) {
    Mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  }

  // The window as shown, kept for a look by eye only when KV_VIEW_PICTURES names a folder.
  void SavePicture(const char* name) {
    if (const char* folder = std::getenv("KV_VIEW_PICTURES"))
      view->grab().save(QString::fromStdString(std::string(folder) + "/" + name));
  }

  const tagOsciRect& PlotRect() const { return view->Plot().m_rcPlot; }
  // The marker of cursor A / B, where a press grabs it.
  QPoint MarkerA() const { return {PlotRect().left + view->Plot().m_nCursorA, PlotRect().top - 6}; }
  QPoint MarkerB() const { return {PlotRect().right - view->Plot().m_nCursorB, PlotRect().top - 6}; }
  int MidY() const { return (PlotRect().top + PlotRect().bottom) / 2; }
  // True where the window's composed picture differs from the cached chart.
  bool Overlaid(int x, int y) const { return view->Screen().Frame().pixel(x, y) != view->Screen().Chart().pixel(x, y); }

  CountingSampling sampling;
  CountingListBar listBar;
  std::vector<std::string> boxes;
  std::unique_ptr<CFormviewOsciView> view;
};
