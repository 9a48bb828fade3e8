#pragma once
// The chart's canvases through QPainter. CQPainterCanvas paints on any device a painter was begun
// on (a printer page takes the read-out table this way); CQImageCanvas owns a painter on a
// 32-bit QImage, the screen's back buffer and the printed page's bitmap, and writes thin lines
// and pixels straight into it. Colours arrive as 0x00BBGGRR values and are converted at this edge.
#include "app/scope/chart/osci_canvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstddef>

// The Qt font of a chart font: its height in pixels of the painter's logical units.
QFont OsciQFont(const tagOsciFont& font);

class CQPainterCanvas : public IOsciCanvas {
 public:
  // Paints with painter, which must be active and outlive the canvas.
  explicit CQPainterCanvas(QPainter& painter);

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

 protected:
  QPainter& m_painter;
  tagOsciPen m_pen;
  QPen m_qpen;
};

// The image canvas's painter, made before the canvas that paints with it.
struct COsciImagePainter {
  explicit COsciImagePainter(QImage& image) : m_imagePainter(&image) {}
  QPainter m_imagePainter;
};

class CQImageCanvas : private COsciImagePainter, public CQPainterCanvas {
 public:
  // Paints into image, which must outlive the canvas.
  explicit CQImageCanvas(QImage& image);

  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) override;
  void NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) override;

 private:
  QImage& m_image;
  bool m_direct = true;
  QRgb* m_bits = nullptr;
  std::ptrdiff_t m_stride = 0;
  QRgb* Pixel(std::int32_t x, std::int32_t y) const { return m_bits + y * m_stride + x; }
};
