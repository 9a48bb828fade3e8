#pragma once
// The chart's canvas on a QImage through QPainter: the screen's back buffer and the printed
// page's bitmap. Colours arrive as 0x00BBGGRR values and are converted at this edge.
#include "app/scope/chart/osci_canvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstddef>

class CQImageCanvas : public IOsciCanvas {
 public:
  // Paints into image, which must outlive the canvas.
  explicit CQImageCanvas(QImage& image);

  tagOsciPen GetPen() const override { return m_pen; }
  void SetPen(const tagOsciPen& pen) override;
  void SetFont(const tagOsciFont& font) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) override;
  void FillRect(const tagOsciRect& r, COLORREF colour) override;
  void Ellipse(const tagOsciRect& r, COLORREF fill) override;
  void Rectangle(const tagOsciRect& r, COLORREF fill) override;
  void NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) override;
  void Text(const tagOsciRect& r, const std::string& text, COLORREF colour, enOsciTextAlign align) override;
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t LineHeight() override;

 private:
  QImage& m_image;
  QPainter m_painter;
  tagOsciPen m_pen;
  QPen m_qpen;
  bool m_direct = true;
  QRgb* m_bits = nullptr;
  std::ptrdiff_t m_stride = 0;
  QRgb* Pixel(std::int32_t x, std::int32_t y) const { return m_bits + y * m_stride + x; }
};
