/*
 * Shows the oscilloscope picture and turns mouse, keyboard, timer and print requests into changes
 * of the trend and the plot. Painting has two levels: InvalidatePlot marks the chart for a full
 * repaint, while ShowOverlay only lays cursors and zoom box over the cached picture. paintEvent
 * decides between them and copies the result to the screen. The time span the user set is kept in
 * m_fTimeSpan, the one on display in the trend, and a zoom makes them differ. Calls to sampling,
 * list bar and files go through pointers that fall back to built-in objects.
 */
#include "app/views/scope/FormviewOsciView.h"

#include "app/controls/treelist/TreeListColor.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/chart/osci_view_rules.h"
#include "app/scope/settings/color_set_file.h"
#include "app/scope/ui/qimage_canvas.h"
#include "app/shell/shell_message.h"
#include "app/views/scope/DlgPrintPre.h"
#include "app/views/scope/DlgTimeAxis.h"
#include "app/views/scope/osci_print.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>

#include <algorithm>
#include <optional>

namespace {

constexpr int kStartPeriodMs = 200;

tagOsciPoint PointOf(const QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  return {p.x(), p.y()};
}

}  // namespace

// The trend belongs to the sampling controller; plot, chart and screen are built on it, each from
// the parts before it. All of them therefore work on the same data.
CFormviewOsciView::CFormviewOsciView(QWidget* parent)
    : QWidget(parent),
      m_Sampling(*this),
      m_ownSampling(m_Sampling),
      m_Trend(m_Sampling.Trend()),
      m_Plot(m_Trend),
      m_Chart(m_Trend, m_Plot),
      m_Screen(m_Chart, m_Plot) {
  setObjectName("FormviewOsciView");
  // The view paints every pixel itself; nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The arrow keys reach the view only if it can take the focus.
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports moves only while a button is held, and the hover test would not
  // run.
  setMouseTracking(true);
  // The main frame reaches sampling through the view (the controller published itself first);
  // the controller read the colour settings and reset the chart, the store's flags and the
  // drives' channel counts.
  g_pOsciView = this;
  m_Chart.m_crFont = g_crOsciFont;
  m_Chart.m_crRuler = g_crOsciRuler;
  m_Chart.m_crGrid = g_crOsciGrid;

  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorRefToQColor(g_crOsciSurround));
  pal.setColor(QPalette::WindowText, ColorRefToQColor(g_crOsciFont));
  setPalette(pal);

  // All timers start at the same period. Later only the plot timer's period is changed, by
  // SetTimeSpan and RearmAfterZoom.
  for (int id = 0; id < kTimers; ++id) {
    QTimer& timer = m_timers[static_cast<std::size_t>(id)];
    timer.setInterval(kStartPeriodMs);
    connect(&timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    timer.start();
  }
}

CFormviewOsciView::~CFormviewOsciView() {
  // No tick may reach OnTimer once sampling has been detached.
  StopTimers();
  m_pSampling->DetachView();
  // The controller, going after the view, empties the store and the chart.
  if (g_pOsciView == this) g_pOsciView = nullptr;
}

void CFormviewOsciView::StopTimers() {
  for (QTimer& timer : m_timers) timer.stop();
}

// In these three setters null selects a built-in object, so the pointers are never null and the
// calls through them need no test.
void CFormviewOsciView::SetSampling(IOsciViewSampling* sampling) { m_pSampling = sampling ? sampling : &m_ownSampling; }
void CFormviewOsciView::SetListBar(IOsciViewListBar* listBar) { m_pListBar = listBar ? listBar : &m_noListBar; }
void CFormviewOsciView::SetFiles(IOsciViewFiles* files) { m_pFiles = files ? files : &m_noFiles; }

// ---- Commands ----

bool CFormviewOsciView::OnCommand(int id) {
  // True if the id was handled. Run only registers the stream callback here; the list bar relies
  // on that when it forwards the command during a start.
  switch (id) {
    case ID_OSC_RUN: m_pSampling->RegisterStreamCallback(); return true;
    case ID_OSC_PAGE_BACK: OnPageBack(); return true;
    case ID_OSC_PAGE_FORWARD: OnPageForward(); return true;
    case ID_OSC_BOX_ZOOM: OnBoxZoom(); return true;
    case ID_OSC_TIME_AXIS: OnTimeAxis(); return true;
    case ID_OSC_PRINT: OnFilePrint(); return true;
    case ID_OSC_PRINT_PREVIEW: OnFilePrintPreview(); return true;
    default: return false;
  }
}

void CFormviewOsciView::OnPageBack() {
  // Paging works on stopped data only; during a run the call has no effect.
  if (IsRunning()) return;
  m_Trend.PageNewest(false);
  InvalidatePlot();
}

void CFormviewOsciView::OnPageForward() {
  if (IsRunning()) return;
  m_Trend.PageNewest(true);
  InvalidatePlot();
}

void CFormviewOsciView::OnBoxZoom() {
  // The view does not flip the mode itself but copies the list bar's toggle, which must already
  // have its new value.
  m_pListBar->RenumberDisplayOrder();
  m_bZoomMode = m_pListBar->ZoomToggle() ? 1 : 0;
}

void CFormviewOsciView::OnTimeAxis() {
  CDlgTimeAxis dlg(this);
  // The dialog opens with the span the user set, even if a zoom shows another one at the moment.
  dlg.m_fTimeSpan = m_fTimeSpan;
  if (dlg.exec() == QDialog::Accepted) SetTimeSpan(dlg.m_fTimeSpan);
}

void CFormviewOsciView::SetTimeSpan(float spanSec) {
  const float old = m_fTimeSpan;
  m_fTimeSpan = spanSec;
  // A run to come lays its chart out at the span shown.
  m_Sampling.m_fTimeSpan = spanSec;
  m_Trend.SetSamplesPerScreen(OsciSamplesPerScreen(m_fTimeSpan, m_nPacketPeriod));
  m_Trend.m_fSpanSec = m_fTimeSpan;
  // The timer period depends on the whole seconds only, so a change that leaves them equal keeps
  // the timer as it is and does not mark the segment as modified.
  if (OsciWholeSeconds(old) != OsciWholeSeconds(m_fTimeSpan)) {
    m_timers[kTimerPlot].setInterval(COsciSampling::PlotTimerPeriodMs(OsciWholeSeconds(m_fTimeSpan), false));
    if (!IsRunning()) g_bOsciSegmentModified = 1;
  }
  InvalidatePlot();
}

void CFormviewOsciView::UndoZoom() {
  // A right click without a zoom ends here and causes no repaint.
  if (!m_Trend.m_bZoomed) return;
  m_Plot.UndoZoom();
  // Must follow the plot's UndoZoom, because it reads the trend's current span to choose the timer
  // period.
  RearmAfterZoom();
  InvalidatePlot();
  InvalidateAxisMargins();
}

void CFormviewOsciView::RearmAfterZoom() {
  // Timer 0 follows the span shown: the zoom's rule for a zoomed span, the time axis's rule once
  // the span is back at the one the user set.
  const float span = m_Trend.m_fSpanSec;
  const bool differs = OsciWholeSeconds(span) != OsciWholeSeconds(m_fTimeSpan);
  m_timers[kTimerPlot].setInterval(differs ? COsciSampling::PlotTimerPeriodMs(OsciWholeSeconds(span), true)
                                           : COsciSampling::PlotTimerPeriodMs(OsciWholeSeconds(m_fTimeSpan), false));
}

// ---- Printing ----

void CFormviewOsciView::OnFilePrint() {
  if (IsRunning()) return;
  QPrinter printer(QPrinter::HighResolution);
  // The printer is prepared before the dialog opens, so the user sees those settings and can still
  // change them.
  PrepareOsciPrinter(printer);
  if (!AskPrinter(printer)) return;
  PrintOn(printer);
}

void CFormviewOsciView::OnFilePrintPreview() {
  if (IsRunning()) return;
  QPrinter printer(QPrinter::HighResolution);
  PrepareOsciPrinter(printer);
  // The preview draws through the same PrintOn as real printing, so both give the same page.
  CDlgPrintPre preview(&printer, [this](QPrinter* p) { PrintOn(*p); }, this);
  RunPreview(preview);
}

bool CFormviewOsciView::AskPrinter(QPrinter& printer) {
  QPrintDialog dlg(&printer, this);
  dlg.setMinMax(1, 1);
  return dlg.exec() == QDialog::Accepted;
}

void CFormviewOsciView::RunPreview(CDlgPrintPre& preview) { preview.exec(); }

void CFormviewOsciView::PrintOn(QPrinter& printer) {
  QPainter painter;
  bool printed = painter.begin(&printer);
  if (printed) {
    // Drawing happens only if the painter could start on the printer. end() can fail too, and
    // either failure leads to the one message below.
    OnPrint(painter);
    printed = painter.end();
  }
  if (!printed) ShowMessage(this, GetLangText("IDS_CFormviewOsciView_print_failed"), QMessageBox::Warning);
}

void CFormviewOsciView::OnPrint(QPainter& painter) {
  // Set before painting, since GetReadoutTop() reads m_rcPrint while the arguments are put
  // together.
  m_rcPrint = OsciPrintRect(*painter.device());
  if (IsRunning()) return;
  PaintOsciPrintPage(painter, m_Chart, m_Plot, m_rcPrint, GetReadoutTop(), PrintFont());
  // Screen and paper share one plot object, so its rectangle is set back to the widget's after the
  // page is drawn.
  LayOutPlot();
}

tagOsciFont CFormviewOsciView::PrintFont() const {
  // The pixel size comes from QFontInfo, because QFont::pixelSize() returns -1 for a font set in
  // points.
  return {font().family().toStdString(), QFontInfo(font()).pixelSize(), font().weight()};
}

std::int32_t CFormviewOsciView::GetReadoutTop() const {
  return OsciReadoutTop(m_rcPrint, OsciPrintedChannels(), QFontMetrics(OsciQFont(PrintFont())).height());
}

// ---- Other operations ----

void CFormviewOsciView::InvalidatePlot() {
  // The whole picture is painted anew, the time labels beside the plot with it.
  m_bChartDirty = true;
  update();
}

// The value labels beside the plot are part of the one picture.
void CFormviewOsciView::InvalidateAxisMargins() { InvalidatePlot(); }

void CFormviewOsciView::ResetCursors() {
  // Marker A becomes the active one. Offset 0 puts A on the left edge and B on the right edge, as
  // B is counted from the right.
  m_Plot.m_nMarkerStyleA = 1;
  m_Plot.m_nMarkerStyleB = 0;
  m_Plot.SetCursors(0, 0, true);
  ShowOverlay();
}

void CFormviewOsciView::RefreshListValues() {
  if (!g_bMachineListChanging) m_pListBar->RefreshValueCells();
}

void CFormviewOsciView::OnChannelsChanged() {
  // The trend keeps its own channel count, which has to follow the store before the next paint.
  m_Trend.m_nChannels = g_OsciStore.nChannels;
  InvalidatePlot();
  // While a fault upload or a recording is shown, the channel set on screen is not written to the
  // channel file.
  if (!g_bOsciFaultUpload && !g_bOsciHistoryShown) m_pFiles->SaveChannelFile();
}

void CFormviewOsciView::OnTimer(int id) {
  // Nothing is read while the drive list is being changed. A pending axis flag stays set and is
  // handled by a later tick.
  if (g_bMachineListChanging) return;
  const bool running = IsRunning();
  switch (id) {
    case kTimerPlot:
      if (running) InvalidatePlot();
      break;
    case kTimerList:
      // Without a run the values are still refreshed if a recording or fault upload is shown and
      // there are channels to list.
      if (running || (g_OsciStore.nChannels > 0 && (g_bOsciHistoryShown || g_bOsciFaultUpload))) RefreshListValues();
      break;
    case kTimerWatch: m_pSampling->OnWatchdogTick(); break;
    default: break;
  }
  // Checked on every timer's tick. exchange reads and clears in one step, so a request set in
  // between is not lost.
  if (g_bOsciAxisDirty.exchange(0)) InvalidateAxisMargins();
}

// ---- Painting ----

bool CFormviewOsciView::PaintSuspended() const {
  // The rectangle tests cover the time before the first layout and a widget too small to hold a
  // plot.
  return g_bOsciLoading || g_bMachineListChanging || m_rcChart.right <= m_rcChart.left ||
         m_rcChart.bottom <= m_rcChart.top;
}

void CFormviewOsciView::ShowOverlay() {
  // Without a cached picture there is nothing to lay the overlay on; the next full paint has to
  // come first.
  if (PaintSuspended() || !m_Screen.HasPicture()) return;
  const bool band = m_bZoomMode && m_bDragBand;
  m_Screen.SetBand(band ? std::optional<tagOsciRect>(m_rcBand) : std::nullopt);
  m_rcBandDrawn = band ? m_rcBand : tagOsciRect{};
  // ComposeOverlay returns the area it changed, so only that part of the widget is repainted.
  update(m_Screen.ComposeOverlay());
}

void CFormviewOsciView::paintEvent(QPaintEvent* e) {
  QPainter painter(this);
  if (!PaintSuspended()) {
    // A chart marked dirty during a cursor drag stays dirty and is rendered by the first paint
    // after it. A band drag holds the repaint back in the same way unless m_bHover is set. A
    // missing picture or a changed size overrides both.
    const bool bandOnly = m_bZoomMode && m_bDragBand && !m_bHover;
    const bool cursorsOnly = m_bDragCursor || m_bCursorMoved;
    const bool fresh = !m_Screen.HasPicture() || m_Screen.Frame().size() != size();
    // A drag shows its overlay on the cached chart; the chart itself is painted again only
    // when it changed and nothing is being dragged.
    if (fresh || (m_bChartDirty && !bandOnly && !cursorsOnly)) {
      m_Screen.Render(size());
      m_bChartDirty = false;
      ++m_nFullPaints;
      // The whole picture is new, but this event may cover only a part of the widget; another
      // update brings the rest to the screen.
      if (e->region() != QRegion(rect())) update();
    } else if (cursorsOnly && !bandOnly) {
      // A key step counts for one paint only. The list is refreshed here so that its values keep
      // up with the cursor.
      m_bCursorMoved = 0;
      RefreshListValues();
    }
  }
  // With painting suspended, an existing picture is still copied below, so the old chart stays
  // visible; the plain background appears only if there is none.
  if (!m_Screen.HasPicture()) {
    painter.fillRect(e->rect(), ColorRefToQColor(g_crOsciSurround));
    return;
  }
  // Each rectangle under a clip of its own: against the event's region of several rectangles
  // QPainter takes a slow path that costs a millisecond for a thin cursor column.
  for (const QRect& r : e->region()) {
    painter.setClipRect(r);
    painter.drawImage(r.topLeft(), m_Screen.Frame(), r);
  }
}

void CFormviewOsciView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayOutPlot();
}

// Called for a resize and after printing. The plot gets its own rectangle as well as the full
// client area around it.
void CFormviewOsciView::LayOutPlot() {
  const tagOsciRect client{0, 0, width(), height()};
  m_rcChart = OsciScreenPlotRect(client);
  m_Plot.SetPlotRect(m_rcChart.left, m_rcChart.top, m_rcChart.right, m_rcChart.bottom, client.left, client.top,
                     client.right, client.bottom);
  InvalidatePlot();
}

// ---- Mouse ----

void CFormviewOsciView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    UndoZoom();
    return;
  }
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const tagOsciPoint p = PointOf(e);
  m_ptDown = p;
  const tagOsciRect& plot = m_Plot.m_rcPlot;
  // Cursor A is an offset from the left edge and B one from the right. With a plot from 100 to
  // 900, A = 50 puts its marker at 150 and B = 200 at 700. If the markers overlap, A wins.
  const bool onA = OsciPointInRect(OsciMarkerRect(plot.left + m_Plot.m_nCursorA, plot.top), p.x, p.y);
  const bool onB = !onA && OsciPointInRect(OsciMarkerRect(plot.right - m_Plot.m_nCursorB, plot.top), p.x, p.y);
  if (onA || onB) {
    m_bDragCursor = 1;
    // The marker styles also record which cursor is active; MoveCursorTo and the arrow keys read
    // them to choose the one to move.
    m_Plot.m_nMarkerStyleA = onA ? 1 : 0;
    m_Plot.m_nMarkerStyleB = onA ? 0 : 1;
    ShowOverlay();
    return;
  }
  m_bDragCursor = 0;
  if (m_bZoomMode) {
    m_bDragBand = rect().contains(p.x, p.y) ? 1 : 0;
    // The box starts with no size at the pressed point and is first drawn when the mouse moves.
    m_rcBand = {p.x, p.y, p.x, p.y};
    m_rcBandDrawn = {};
  }
}

void CFormviewOsciView::mouseMoveEvent(QMouseEvent* e) {
  const tagOsciPoint p = PointOf(e);
  if (e->buttons() & Qt::LeftButton) {
    if (m_bDragCursor) {
      MoveCursorTo(p.x);
    } else if (m_bDragBand) {
      DragBandTo(p.x, p.y);
    }
    // A move with the left button down never reaches the hover test.
    return;
  }
  if (m_bDragBand) {
    // The button went up where the view did not see it.
    m_bDragBand = 0;
    // The flag is already cleared, so this composes the overlay without the box and wipes it from
    // the picture.
    ShowOverlay();
    InvalidatePlot();
  }
  if (e->buttons() == Qt::NoButton && !IsRunning()) UpdateHover(p.x, p.y);
}

void CFormviewOsciView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  if (m_bDragCursor) {
    m_bDragCursor = 0;
    return;
  }
  if (m_bDragBand) EndBand(PointOf(e));
}

void CFormviewOsciView::MoveCursorTo(std::int32_t x) {
  const tagOsciRect& plot = m_Plot.m_rcPlot;
  // Outside the plot the move is ignored, and the cursor stays where it last was.
  if (x < plot.left || x > plot.right) return;
  // Both offsets are read so that the inactive cursor keeps its place. With a plot from 100 to 900
  // and the pointer at 700, an active A becomes 600, an active B 200.
  std::int32_t a = m_Plot.m_nCursorA, b = m_Plot.m_nCursorB;
  // Cursor B counts from the right edge: the pointer's own column is R - B.
  (m_Plot.m_nMarkerStyleA ? a : b) = m_Plot.m_nMarkerStyleA ? x - plot.left : plot.right - x;
  m_Plot.SetCursors(a, b, true);
  ShowOverlay();
}

void CFormviewOsciView::DragBandTo(std::int32_t x, std::int32_t y) {
  const tagOsciRect& plot = m_Plot.m_rcPlot;
  // Only the moving corner is held inside the plot. The box can be upside down or mirrored here,
  // depending on the drag direction.
  m_rcBand = {std::clamp(x, plot.left, plot.right), std::clamp(y, plot.top, plot.bottom), m_ptDown.x, m_ptDown.y};
  ShowOverlay();
}

void CFormviewOsciView::EndBand(tagOsciPoint q) {
  // Pressed and released on the same point is a click, not a box: the overlay is cleaned up and no
  // zoom follows.
  if (q.x == m_ptDown.x && q.y == m_ptDown.y) {
    m_bDragBand = 0;
    ShowOverlay();
    return;
  }
  if (!m_bZoomMode) return;
  m_bDragBand = 0;
  ShowOverlay();
  const tagOsciRect box = OsciOrderedRect(m_ptDown.x, m_ptDown.y, q.x, q.y);
  // A box without width or height has no range to zoom into.
  if (box.right == box.left || box.bottom == box.top) return;
  InvalidateAxisMargins();
  // The timer is changed only if the plot accepted the zoom, since otherwise the span on display
  // is still the old one.
  if (m_Plot.ZoomToBox(box.left, box.top, box.right, box.bottom)) RearmAfterZoom();
  InvalidatePlot();
}

// The search stops at the first shown channel with a value text under the pointer. The result only
// sets m_bHover, which paintEvent reads.
void CFormviewOsciView::UpdateHover(std::int32_t x, std::int32_t y) {
  bool hover = false;
  for (int k = 0; k < kOsciChannelSlots && !hover; ++k) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    hover = c.bEnabled && c.bShown && !m_Plot.GetValueTextAt(k, x, y).empty();
  }
  m_bHover = hover ? 1 : 0;
}

// ---- Keyboard ----

void CFormviewOsciView::keyPressEvent(QKeyEvent* e) {
  const int dir = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
  if (dir == 0) return QWidget::keyPressEvent(e);
  const tagOsciRect& plot = m_Plot.m_rcPlot;
  std::int32_t a = m_Plot.m_nCursorA, b = m_Plot.m_nCursorB;
  // The plot's width is passed as the range for the offsets. If the step is refused, nothing is
  // redrawn.
  if (!OsciNudgeCursor(m_Plot.m_nMarkerStyleA != 0, dir, plot.right - plot.left, &a, &b)) return;
  m_Plot.SetCursors(a, b, true);
  // Set before the overlay is drawn, so that the next paint takes the cursor path and refreshes
  // the list values.
  m_bCursorMoved = 1;
  ShowOverlay();
}

void CFormviewOsciView::keyReleaseEvent(QKeyEvent* e) {
  // Ends the key step even if no paint came in between, so a dirty chart is not held back any
  // longer.
  m_bCursorMoved = 0;
  QWidget::keyReleaseEvent(e);
}
