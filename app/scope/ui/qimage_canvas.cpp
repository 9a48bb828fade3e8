#include "app/scope/ui/qimage_canvas.h"

#include "app/controls/treelist/TreeListColor.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

Qt::PenStyle QtPenStyle(std::int32_t style) {
  switch (style) {
    case kPenDash: return Qt::DashLine;
    case kPenDot: return Qt::DotLine;
    case kPenDashDot: return Qt::DashDotLine;
    case kPenDashDotDot: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

QRect ToQRect(const tagOsciRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
// QPainter's one-pixel outline reaches one pixel past a rectangle's width and height; the
// outlined shapes keep within right - 1 and bottom - 1 like the filled ones.
QRect OutlinedRect(const tagOsciRect& r) { return QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1); }

}  // namespace

QFont OsciQFont(const tagOsciFont& font) {
  QFont f(QString::fromStdString(font.face));
  f.setPixelSize(font.height > 0 ? font.height : 12);
  f.setWeight(static_cast<QFont::Weight>(font.weight));
  return f;
}

CQPainterCanvas::CQPainterCanvas(QPainter& painter) : m_painter(painter) {
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  SetPen(m_pen);
}

CQImageCanvas::CQImageCanvas(QImage& image) : COsciImagePainter(image), CQPainterCanvas(m_imagePainter), m_image(image) {
  // The direct writes of Line and SetPixel need 32-bit pixels.
  if (m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32 &&
      m_image.format() != QImage::Format_ARGB32_Premultiplied)
    m_direct = false;
  if (m_direct) {
    m_bits = reinterpret_cast<QRgb*>(m_image.bits());  // once: scanLine() would check for sharing each time
    m_stride = m_image.bytesPerLine() / static_cast<int>(sizeof(QRgb));
  }
}

void CQPainterCanvas::SetPen(const tagOsciPen& pen) {
  m_pen = pen;
  // A width of 0 or 1 is one pixel, as on the chart's own device.
  m_qpen = QPen(ColorRefToQColor(pen.crColour), pen.nWidth > 1 ? pen.nWidth : 1, QtPenStyle(pen.nStyle));
  m_qpen.setCapStyle(Qt::FlatCap);
  m_painter.setPen(m_qpen);
}

void CQPainterCanvas::SetFont(const tagOsciFont& font) { m_painter.setFont(OsciQFont(font)); }

void CQPainterCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  m_painter.drawLine(x1, y1, x2, y2);
}

void CQPainterCanvas::SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) {
  m_painter.fillRect(x, y, 1, 1, ColorRefToQColor(colour));
}

void CQImageCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Column mode draws one thin vertical line a column a channel: written straight into the
  // image, as QPainter would set the same pixels at several times the cost.
  if (m_direct && x1 == x2 && m_pen.nWidth <= 1 && m_pen.nStyle == kPenSolid) {
    if (x1 < 0 || x1 >= m_image.width()) return;
    const QRgb rgb = ColorRefToQColor(m_pen.crColour).rgb();
    const std::int32_t top = std::max(std::min(y1, y2), 0);
    const std::int32_t bottom = std::min(std::max(y1, y2), m_image.height() - 1);
    QRgb* px = Pixel(x1, top);
    for (std::int32_t y = top; y <= bottom; ++y, px += m_stride) *px = rgb;
    return;
  }
  CQPainterCanvas::Line(x1, y1, x2, y2);
}

void CQImageCanvas::SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) {
  if (!m_direct) return CQPainterCanvas::SetPixel(x, y, colour);
  if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
    *Pixel(x, y) = ColorRefToQColor(colour).rgb();
}

void CQPainterCanvas::FillRect(const tagOsciRect& r, COLORREF colour) {
  m_painter.fillRect(ToQRect(r), ColorRefToQColor(colour));
}

void CQPainterCanvas::Ellipse(const tagOsciRect& r, COLORREF fill) {
  m_painter.setBrush(ColorRefToQColor(fill));
  m_painter.drawEllipse(OutlinedRect(r));
  m_painter.setBrush(Qt::NoBrush);
}

void CQPainterCanvas::Rectangle(const tagOsciRect& r, COLORREF fill) {
  m_painter.setBrush(ColorRefToQColor(fill));
  m_painter.drawRect(OutlinedRect(r));
  m_painter.setBrush(Qt::NoBrush);
}

void CQImageCanvas::NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) {
  // The cursor lines: QPainter's raster operations take a slow path (half a millisecond for a
  // line across the plot), which a cursor drag would pay twice a step.
  if (m_direct && x1 == x2) {
    if (x1 < 0 || x1 >= m_image.width()) return;
    const QRgb rgb = ColorRefToQColor(colour).rgb();
    const std::int32_t top = std::max(std::min(y1, y2), 0);
    const std::int32_t bottom = std::min(std::max(y1, y2), m_image.height() - 1);
    QRgb* px = Pixel(x1, top);
    for (std::int32_t y = top; y <= bottom; ++y, px += m_stride) *px = ~(rgb ^ *px);
    return;
  }
  CQPainterCanvas::NotXorLine(x1, y1, x2, y2, colour);
}

void CQPainterCanvas::NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) {
  m_painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  m_painter.setPen(QPen(ColorRefToQColor(colour), 1));
  m_painter.drawLine(x1, y1, x2, y2);
  m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  m_painter.setPen(m_qpen);
}

void CQPainterCanvas::Text(const tagOsciRect& r, const std::string& text, COLORREF colour, enOsciTextAlign align) {
  int flags = Qt::AlignTop | Qt::TextSingleLine;
  flags |= align == enOsciTextAlign::Centre ? Qt::AlignHCenter : align == enOsciTextAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
  m_painter.setPen(ColorRefToQColor(colour));
  m_painter.drawText(ToQRect(r), flags, QString::fromStdString(text));
  m_painter.setPen(m_qpen);
}

std::int32_t CQPainterCanvas::TextWidth(const std::string& text) {
  return QFontMetrics(m_painter.font()).horizontalAdvance(QString::fromStdString(text));
}

std::int32_t CQPainterCanvas::LineHeight() { return QFontMetrics(m_painter.font()).height(); }
