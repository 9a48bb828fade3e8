/*
 * Turns each drawing call into a tagOsciPrimitive appended to `primitives`, so the list keeps the
 * order of the calls. The pen or font in force is copied into the records that use it, and a later
 * SetPen or SetFont leaves them unchanged. Of and LinesIn filter that list afterwards.
 */
#include "app/scope/chart/recording_canvas.h"

namespace {

// Fills the fields that all kinds share. Pen, font, text and alignment keep their defaults unless
// the caller sets them through primitives.back() right after the push.
tagOsciPrimitive Make(tagOsciPrimitive::enKind kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      COLORREF colour) {
  tagOsciPrimitive p;
  p.kind = kind;
  p.x1 = x1;
  p.y1 = y1;
  p.x2 = x2;
  p.y2 = y2;
  p.crColour = colour;
  return p;
}

}  // namespace

void CRecordingCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // The colour is stored twice, here and within the pen; LinesIn compares the pen's.
  primitives.push_back(Make(tagOsciPrimitive::Line, x1, y1, x2, y2, m_pen.crColour));
  primitives.back().pen = m_pen;
}

void CRecordingCanvas::SetPixel(std::int32_t x, std::int32_t y, COLORREF colour) {
  // Both corners hold the same point.
  primitives.push_back(Make(tagOsciPrimitive::Pixel, x, y, x, y, colour));
}

void CRecordingCanvas::FillRect(const tagOsciRect& r, COLORREF colour) {
  primitives.push_back(Make(tagOsciPrimitive::Fill, r.left, r.top, r.right, r.bottom, colour));
}

void CRecordingCanvas::Ellipse(const tagOsciRect& r, COLORREF fill) {
  primitives.push_back(Make(tagOsciPrimitive::Ellipse, r.left, r.top, r.right, r.bottom, fill));
  primitives.back().pen = m_pen;
}

void CRecordingCanvas::Rectangle(const tagOsciRect& r, COLORREF fill) {
  primitives.push_back(Make(tagOsciPrimitive::Rectangle, r.left, r.top, r.right, r.bottom, fill));
  primitives.back().pen = m_pen;
}

void CRecordingCanvas::NotXorLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, COLORREF colour) {
  // Takes its colour from the argument and stores no pen. Drawing the line twice leaves two
  // records, although on a real surface the second erases the first.
  primitives.push_back(Make(tagOsciPrimitive::NotXorLine, x1, y1, x2, y2, colour));
}

void CRecordingCanvas::Text(const tagOsciRect& r, const std::string& text, COLORREF colour, enOsciTextAlign align) {
  primitives.push_back(Make(tagOsciPrimitive::Text, r.left, r.top, r.right, r.bottom, colour));
  primitives.back().font = m_font;
  primitives.back().text = text;
  primitives.back().align = align;
}

// Returns copies in drawing order, or an empty list when nothing of that kind was drawn.
std::vector<tagOsciPrimitive> CRecordingCanvas::Of(tagOsciPrimitive::enKind kind) const {
  std::vector<tagOsciPrimitive> out;
  for (const auto& p : primitives)
    if (p.kind == kind) out.push_back(p);
  return out;
}

// Only plain lines count: outlines of ellipses and rectangles in this colour, and NOT-XOR lines,
// are left out.
std::vector<tagOsciPrimitive> CRecordingCanvas::LinesIn(COLORREF colour) const {
  std::vector<tagOsciPrimitive> out;
  for (const auto& p : primitives)
    if (p.kind == tagOsciPrimitive::Line && p.pen.crColour == colour) out.push_back(p);
  return out;
}
