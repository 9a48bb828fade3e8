/*
 * Converts between device pixels and the page's logical units and paints the page in two ways: the
 * chart goes through a bitmap, the read-out straight onto the scaled painter.
 */
#include "app/views/scope/osci_print.h"

#include "app/scope/ui/qimage_canvas.h"

#include <QPageLayout>

namespace {

constexpr int kUnitsPerInch = 96;

}  // namespace

tagOsciRect OsciPrintRect(const QPaintDevice& device) {
  // Multiplying before dividing keeps the integer precision: 6600 pixels at 600 dpi give 6600 * 96
  // / 600 = 1056 units.
  return {0, 0, device.width() * kUnitsPerInch / device.logicalDpiX(),
          device.height() * kUnitsPerInch / device.logicalDpiY()};
}

void PrepareOsciPrinter(QPrinter& printer) {
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setFromTo(1, 1);
}

void PaintOsciPrintPage(QPainter& painter, CTrendChart& chart, CTrendPlot& plot, const tagOsciRect& rcPrint,
                        std::int32_t readoutTop, const tagOsciFont& font) {
  const tagOsciPageLayout page = OsciPageLayout(rcPrint, readoutTop);
  if (page.Width() <= 0 || page.Height() <= 0) return;
  // The painter must be active, since its device is dereferenced here.
  const QPaintDevice& device = *painter.device();
  painter.save();
  // At 600 dpi one unit becomes 6.25 device pixels; restore() at the end takes this scale off the
  // caller's painter.
  painter.scale(static_cast<double>(device.logicalDpiX()) / kUnitsPerInch,
                static_cast<double>(device.logicalDpiY()) / kUnitsPerInch);
  {
    // The chart in pixels of one unit, copied to the page; what lies below the chart area stays
    // the paper's white.
    QImage bitmap(page.Width(), page.Height(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
      // The inner scope ends the canvas before the bitmap is drawn on the page.
      CQImageCanvas dc(bitmap);
      PaintOsciPageChart(dc, chart, plot, page);
    }
    painter.drawImage(QRect(page.rcDraw.left, page.rcDraw.top, page.Width(), page.Height()), bitmap);
  }
  CQPainterCanvas dc(painter);
  dc.SetFont(font);
  chart.DrawReadout(dc, page.nChartBottom);
  painter.restore();
}
