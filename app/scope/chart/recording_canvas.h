#pragma once
// A canvas that keeps every primitive it is given, for tests and for counting what a paint
// costs. Texts are measured as 7 units a character with a line height of 15.
#include "app/scope/chart/osci_canvas.h"

#include <vector>

struct tagOsciPrimitive {
  enum enKind { Line, Pixel, Fill, Ellipse, Rectangle, NotXorLine, Text };
  enKind kind = Line;
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends, the pixel, or the rectangle
  tagOsciPen pen;         // lines and ellipse outline
  COLORREF crColour = 0;  // pixel, fill, ellipse fill, NOT-XOR line, text
  tagOsciFont font;       // texts
  std::string text;
  enOsciTextAlign align = enOsciTextAlign::Left;
};

class CRecordingCanvas : public IOsciCanvas {
 public:
  std::vector<tagOsciPrimitive> primitives;

  tagOsciPen GetPen() const override { return m_pen; }
  void SetPen(const tagOsciPen& pen) override { m_pen = pen; }
  void SetFont(const tagOsciFont& font) override { m_font = font; }
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) override;
  void FillRect(const tagOsciRect& r, COLORREF colour) override;
  void Ellipse(const tagOsciRect& r, COLORREF fill) override;
  void Rectangle(const tagOsciRect& r, COLORREF fill) override;
  void NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) override;
  void Text(const tagOsciRect& r, const std::string& text, COLORREF colour, enOsciTextAlign align) override;
  std::int32_t TextWidth(const std::string& text) override { return static_cast<std::int32_t>(text.size()) * 7; }
  std::int32_t LineHeight() override { return 15; }

  // The primitives of one kind, drawn in the given colour when colour is set.
  std::vector<tagOsciPrimitive> Of(tagOsciPrimitive::enKind kind) const;
  std::vector<tagOsciPrimitive> LinesIn(COLORREF colour) const;

 private:
  tagOsciPen m_pen;
  tagOsciFont m_font;
};
