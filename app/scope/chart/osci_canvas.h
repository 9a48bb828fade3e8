#pragma once
// The drawing surface the chart paints on: pens, lines, pixels, filled rectangles, ellipses,
// NOT-XOR lines and texts in rectangles, all in logical units. The chart drawing knows nothing
// else of the device, so it runs against a recording canvas in tests (no Qt) and against a
// QPainter on a QImage on screen and paper.
#include "app/scope/chart/TrendPlot.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <string>

// Pen styles as the channel records store them.
enum enOsciPenStyle : std::int32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4 };

struct tagOsciPen {
  COLORREF crColour = 0;
  std::int32_t nWidth = 1;
  std::int32_t nStyle = kPenSolid;
  bool operator==(const tagOsciPen&) const = default;
};

struct tagOsciFont {
  std::string face;
  std::int32_t height = 0;  // logical units
  std::int32_t weight = 400;
  bool operator==(const tagOsciFont&) const = default;
};

enum class enOsciTextAlign { Left, Centre, Right };

class IOsciCanvas {
 public:
  virtual ~IOsciCanvas() = default;
  virtual tagOsciPen GetPen() const = 0;
  virtual void SetPen(const tagOsciPen& pen) = 0;
  virtual void SetFont(const tagOsciFont& font) = 0;
  // From (x1, y1) up to, not including, (x2, y2), in the current pen.
  virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) = 0;
  // Left and top inside, right and bottom outside.
  virtual void FillRect(const tagOsciRect& r, COLORREF colour) = 0;
  // Filled with `fill`, outlined with the current pen.
  virtual void Ellipse(const tagOsciRect& r, COLORREF fill) = 0;
  virtual void Rectangle(const tagOsciRect& r, COLORREF fill) = 0;
  // A one-pixel line whose pixels become NOT(colour XOR destination): drawing it twice erases it.
  virtual void NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) = 0;
  // One line of text in the current font, top-aligned in r, clipped to it.
  virtual void Text(const tagOsciRect& r, const std::string& text, COLORREF colour, enOsciTextAlign align) = 0;
  virtual std::int32_t TextWidth(const std::string& text) = 0;
  // Height plus internal leading of the current font.
  virtual std::int32_t LineHeight() = 0;
};

// Puts the canvas's pen back when a drawing step ends.
class COsciPenKeeper {
 public:
  explicit COsciPenKeeper(IOsciCanvas& canvas) : m_canvas(canvas), m_old(canvas.GetPen()) {}
  ~COsciPenKeeper() { m_canvas.SetPen(m_old); }
  COsciPenKeeper(const COsciPenKeeper&) = delete;
  COsciPenKeeper& operator=(const COsciPenKeeper&) = delete;

 private:
  IOsciCanvas& m_canvas;
  tagOsciPen m_old;
};
