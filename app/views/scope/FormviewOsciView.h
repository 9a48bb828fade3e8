#pragma once
// The oscilloscope view, the upper pane of the oscilloscope window: it owns the chart engine
// (CTrend with its plot side and drawing), lays the plot out in its client area, paints the
// chart, and takes the mouse and the keyboard: the two cursors dragged or nudged with the
// arrow keys, the zoom band and its undo, paging through a shown recording and the time-axis
// dialog. Its three timers repaint the live chart, refresh the list's values and run the
// sampling watchdog; they do nothing while the drive list is changing.
//
// The page printed or previewed is the chart laid out for landscape paper with the read-out table
// of the shown channels below it; afterwards the screen's layout is put back.
//
// Cursor drags and the band are composed on the cached picture of the chart (COsciScreen); a
// full paint happens only when the chart itself changed. The view owns the sampling controller,
// whose chart it draws, and is the controller's window; sampling is reached through
// IOsciViewSampling (the controller, unless a test puts its own in) and the channel list
// through IOsciViewListBar. User-interface thread only.
#include "app/scope/chart/Trend.h"
#include "app/scope/chart/TrendChart.h"
#include "app/scope/chart/TrendPlot.h"
#include "app/scope/sampling/osci_sampling.h"
#include "app/views/scope/osci_screen.h"
#include "app/views/scope/osci_view_hooks.h"

#include <QTimer>
#include <QWidget>

class CDlgPrintPre;
class QPainter;
class QPrinter;

#include <array>

class CFormviewOsciView : public QWidget, public IFormviewOsciView, public IOsciSamplingUi {
  Q_OBJECT

 public:
  static constexpr int IDD = 380;
  // The command ids the view handles when they are routed to it.
  static constexpr int ID_OSC_RUN = 32797;
  static constexpr int ID_OSC_PAGE_BACK = 32801;
  static constexpr int ID_OSC_PAGE_FORWARD = 32802;
  static constexpr int ID_OSC_BOX_ZOOM = 32804;
  static constexpr int ID_OSC_TIME_AXIS = 32805;
  static constexpr int ID_OSC_PRINT = 32906;
  static constexpr int ID_OSC_PRINT_PREVIEW = 32907;
  enum { kTimerPlot = 0, kTimerList = 1, kTimerWatch = 2, kTimers = 3 };
  static constexpr int kPacketPeriodMs = 32;
  static constexpr float kStartSpanSec = 10.0f;

  explicit CFormviewOsciView(QWidget* parent = nullptr);
  ~CFormviewOsciView() override;

  // The controller and the list bar built beside the view; null puts back the defaults (the
  // view's own controller, no list bar).
  void SetSampling(IOsciViewSampling* sampling);
  void SetListBar(IOsciViewListBar* listBar);
  void SetFiles(IOsciViewFiles* files);
  IOsciViewSampling& Sampling() const { return *m_pSampling; }

  // ---- IFormviewOsciView, handed on to the sampling controller ----
  bool IsRunning() const override { return m_pSampling->IsRunning(); }
  void SetSavedEthSettings(int timeOutMs, int retry) override { m_pSampling->SetSavedEthSettings(timeOutMs, retry); }
  void OnMachineStopped(int position) override { m_pSampling->OnMachineStopped(position); }
  void StopMachine(int position) override { m_pSampling->StopMachine(position); }
  void StopForExit() override { m_pSampling->StopForExit(); }
  void StopAll() override { m_pSampling->StopAll(); }
  void RemoveMachineSlot(int position) override { m_pSampling->RemoveMachineSlot(position); }
  void OnSamplingWriteReply(CMachine* drive, LPARAM lParam) override { m_pSampling->OnSamplingWriteReply(drive, lParam); }
  bool IsPaused() const { return m_pSampling->IsPaused(); }
  void RegisterStreamCallback() { m_pSampling->RegisterStreamCallback(); }
  void OnRun() { m_pSampling->OnRun(); }
  void Pause() { m_pSampling->Pause(); }
  void ClearAll() { m_pSampling->ClearAll(); }

  // ---- Commands ----
  // Routed command ids: true when the view handled the command.
  bool OnCommand(int id);
  void OnPageBack();
  void OnPageForward();
  // The list bar renumbers its display order; box zoom follows the list bar's toggle.
  void OnBoxZoom();
  // The time-axis dialog; on OK the span, the samples per screen and timer 0 follow it.
  void OnTimeAxis();
  void SetTimeSpan(float spanSec);
  // Undoes the box zoom (the right button, or the list bar's undo); only while zoomed.
  void UndoZoom();
  // The print dialog, then the one landscape page; nothing while sampling runs.
  void OnFilePrint();
  // The print preview of the page, from which it prints; nothing while sampling runs.
  void OnFilePrintPreview();
  // Draws the page on a painter active on a printer, a preview or an image (m_rcPrint is the
  // device's printable area); nothing while sampling runs. The screen's layout is put back.
  void OnPrint(QPainter& painter);
  // Where the chart ends on the page in m_rcPrint: room for the read-out's header and a line
  // per enabled, shown channel in the print font.
  std::int32_t GetReadoutTop() const;
  // The read-out's font on paper: the view's own font at its size on screen.
  tagOsciFont PrintFont() const;

  // ---- Other operations ----
  void InvalidatePlot() override;
  void InvalidateAxisMargins();
  // Marker A selected and both cursors at the plot's edges.
  void ResetCursors();
  void RefreshListValues() override;
  // After the list bar deleted a channel: the chart's channel count follows the store.
  void OnChannelsChanged();
  void OnTimer(int id);
  // Stops the three timers (the view's end; tests tick OnTimer themselves).
  void StopTimers();
  int TimerPeriod(int id) const { return m_timers[static_cast<std::size_t>(id)].interval(); }
  bool TimerActive(int id) const { return m_timers[static_cast<std::size_t>(id)].isActive(); }

  CTrend& Trend() { return m_Trend; }
  COsciSampling& Controller() { return m_Sampling; }
  CTrendPlot& Plot() { return m_Plot; }
  const COsciScreen& Screen() const { return m_Screen; }
  // Full paints of the chart so far (cursor drags and the band compose on the cached one).
  int FullPaintCount() const { return m_nFullPaints; }

  // ---- Fields (the design's names) ----
  std::int32_t m_bZoomMode = 1;
  std::int32_t m_nPacketPeriod = kPacketPeriodMs;
  tagOsciRect m_rcChart;
  tagOsciRect m_rcPrint;
  float m_fTimeSpan = kStartSpanSec;
  std::int32_t m_bDragCursor = 0;
  std::int32_t m_bCursorMoved = 0;
  tagOsciPoint m_ptDown;
  std::int32_t m_bDragBand = 0;
  tagOsciRect m_rcBand;       // the corner under the pointer, then the press point
  tagOsciRect m_rcBandDrawn;  // the band as last drawn
  std::int32_t m_bHover = 0;

 protected:
  // The print dialog on printer; false when the user cancelled. Tests replace it.
  virtual bool AskPrinter(QPrinter& printer);
  // Shows the preview until it is closed. Tests replace it.
  virtual void RunPreview(CDlgPrintPre& preview);

  // ---- IOsciSamplingUi: the controller's calls ----
  void InvalidateValueAxes() override { InvalidateAxisMargins(); }
  void InvalidateView() override { InvalidatePlot(); }
  void RenumberListOrder() override { m_pListBar->RenumberDisplayOrder(); }
  void RebuildListRows() override { m_pListBar->RebuildRows(); }
  void DeleteListRows() override { m_pListBar->DeleteAllRows(); }
  void RemoveOrphanChannels() override { m_pListBar->RemoveOrphanChannels(); }
  void SaveChannelSet() override { m_pFiles->SaveChannelFile(); }
  void AppendReplaySegment() override { m_pFiles->SaveReplaySegment(); }
  CMachine* CurrentDrive() const override { return m_pListBar->CurrentDrive(); }

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  bool PaintSuspended() const;
  void MoveCursorTo(std::int32_t x);
  void DragBandTo(std::int32_t x, std::int32_t y);
  void EndBand(tagOsciPoint q);
  // Timer 0 follows a span that a zoom or its undo left different from m_fTimeSpan.
  void RearmAfterZoom();
  void ShowOverlay();
  void UpdateHover(std::int32_t x, std::int32_t y);
  // The page on printer; a printer that cannot take it says so.
  void PrintOn(QPrinter& printer);
  // The plot laid out in the client area again.
  void LayOutPlot();

  IOsciViewListBar m_noListBar;
  IOsciViewListBar* m_pListBar = &m_noListBar;
  IOsciViewFiles m_noFiles;
  IOsciViewFiles* m_pFiles = &m_noFiles;
  // The controller owns the chart and its auto-save writer; the plot and the drawing read that
  // one chart.
  COsciSampling m_Sampling;
  COsciViewSampling m_ownSampling;
  IOsciViewSampling* m_pSampling = &m_ownSampling;
  CTrend& m_Trend;
  CTrendPlot m_Plot;
  CTrendChart m_Chart;
  COsciScreen m_Screen;
  bool m_bChartDirty = true;
  int m_nFullPaints = 0;
  std::array<QTimer, kTimers> m_timers;
};
