#pragma once
// The oscilloscope page on a paint device: a printer's page, a preview's page or an image. One
// logical unit is 1/96 inch on every device, as on a 96-dpi screen.
#include "app/scope/chart/osci_page.h"

#include <QPainter>
#include <QPrinter>

// The device's printable area in logical units, from (0, 0).
tagOsciRect OsciPrintRect(const QPaintDevice& device);
// Landscape, one page.
void PrepareOsciPrinter(QPrinter& printer);
// The page on an active painter: the chart above readoutTop, laid out for rcPrint, and the
// read-out below it in font. The chart's plot keeps the page's geometry until the caller puts
// the screen's back.
void PaintOsciPrintPage(QPainter& painter, CTrendChart& chart, CTrendPlot& plot, const tagOsciRect& rcPrint,
                        std::int32_t readoutTop, const tagOsciFont& font);
