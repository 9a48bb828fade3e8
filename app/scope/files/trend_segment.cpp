/*
 * Copies the chart's settings into a snapshot and builds a segment's stored bytes from it.
 * TakeSegmentSnapshot fixes the channel order in slots, and head.channels follows the same order,
 * so samples appended slot by slot match their descriptions. BuildSegmentHead lays down the
 * header, time line and description, and its end offset already counts samples that are not yet
 * there. The caller must therefore append exactly m samples for each slot, which AppendRingSamples
 * does one ring at a time.
 */
#include "app/scope/files/trend_segment.h"

#include <algorithm>
#include <cstdio>

#include "app/scope/chart/Trend.h"
#include "filebase/le_bytes.h"

namespace osci_files {
namespace {

// Stops at the width as well as at a zero, so a completely filled field needs no terminator.
std::u16string Field16(const char16_t* text, std::size_t width) {
  std::size_t n = 0;
  while (n < width && text[n]) ++n;
  return std::u16string(text, n);
}

// Block 3: the factor that turns a raw sample into a value, live from the referenced
// parameter for the relative kinds while live data is shown.
float ScaleFactor(const tagOsciChannel& c) {
  const bool relative = c.nScaleKind == 2 || c.nScaleKind == 4 || c.nScaleKind == 5 || c.nScaleKind == 6;
  if (c.nScaleKind == 0) return 0.0f;
  // With history shown, the factor stored in the record is used, so saving a loaded recording
  // again does not scale it by a live parameter.
  if (!relative || g_bOsciHistoryShown.load()) return c.fFactor;
  const std::int32_t scale = c.nRefScale[0];
  if (!c.pRefValue[0] || scale == 0) return c.fFactor;
  const std::uint16_t raw = c.pRefValue[0]->load(std::memory_order_relaxed);
  // A negative scale marks a signed parameter: its raw word is signed, the divisor its size.
  float value = scale < 0 ? static_cast<float>(static_cast<std::int16_t>(raw)) : static_cast<float>(raw);
  if (c.nScaleKind == 5) value += 2000.0f;
  // For example, raw 0xFF9C with scale -10 is read as -100 and gives -10. With kind 5, raw 3000
  // and scale 100 give 5000 / 100 = 50. A scale of 0 has already returned above.
  return value / static_cast<float>(scale < 0 ? -scale : scale);
}

}  // namespace

tagSegmentSnapshot TakeSegmentSnapshot(const CTrend& trend) {
  tagSegmentSnapshot s;
  for (int k = 0; k < kOsciChannelSlots; ++k)
    if (g_OsciStore.Channel[k].bEnabled) s.slots.push_back(k);
  // The slots were collected in record order, so a stable sort settles equal orders by record
  // number: orders 2, 1, 2 for records 0, 1, 2 give 1, 0, 2.
  std::stable_sort(s.slots.begin(), s.slots.end(),
                   [](int a, int b) { return g_OsciStore.Channel[a].nOrder < g_OsciStore.Channel[b].nOrder; });
  for (int k : s.slots) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    tagTrendChannelHead h;
    h.model = OsciTextGet(c.szModel);
    h.version = OsciTextGet(c.szVersion);
    h.driveNo = c.nDriveNo;
    h.driveName = trend.Drives().DriveName(c.nDriveNo);
    h.linkType = c.nLinkType;
    h.row = c.nRow;
    h.reg = c.nRegister;
    h.min = OsciStatLoad(c.nMin);
    h.max = OsciStatLoad(c.nMax);
    h.scaleMin = c.nScaleMin;
    h.scaleMax = c.nScaleMax;
    h.factor = ScaleFactor(c);
    h.radix = c.sRadix;
    h.invert = c.bInvert;
    h.colour = c.crColour;
    h.penWidth = c.nPenWidth;
    h.penStyle = c.nPenStyle;
    h.bit = c.nBit;
    h.desc = Field16(c.szDesc, std::size(c.szDesc));
    s.head.channels.push_back(std::move(h));
  }
  s.head.span = trend.m_fSpanSec;
  s.head.comment = Field16(g_OsciStore.szComment, std::size(g_OsciStore.szComment));
  const platform::LocalTime t = trend.GetStartTime();
  s.minute = t.minute;
  s.second = t.second;
  s.millisecond = t.millisecond;
  s.periodMs = trend.m_nPeriodMs.load();
  return s;
}

// Both ends count, so the result is at least 1: 5 to 9 is 5 samples. From the second-last cell to
// index 1 is 4, the two at the end and the two at the start.
std::int32_t SegmentSampleCount(std::int32_t first, std::int32_t last) {
  return first <= last ? last - first + 1 : last - first + 1 + kOsciRingLength;
}

std::string TrendFileLine(std::int32_t segments) {
  char line[64];
  // The padding keeps the line at 33 stored bytes up to 9999 segments, so the first segment's
  // offset does not move as the count grows.
  std::snprintf(line, sizeof line, "%s,%4d,%4d\r\n", kTrendMagic, static_cast<int>(kHeaderCode),
                static_cast<int>(segments));
  return line;
}

std::string SegmentTimeLine(const tagSegmentSnapshot& s, std::int32_t m) {
  return FormatTimeText(s.minute, s.second, s.millisecond) + ',' + std::to_string(s.periodMs) + ',' +
         std::to_string(s.head.channels.size()) + ',' + std::to_string(m);
}

bool BuildSegmentHeader(std::int64_t start, std::int32_t d, std::int64_t restBytes, std::string& out) {
  std::string number;
  CLfWriter(number).PutI32(d);
  // The end offset counts its own stored length, which depends on its value: take the first
  // length whose value has a form of exactly that length.
  for (int len = 4; len <= 8; ++len) {
    // In a file whose first segment starts at 33, with a 4-byte number and 2000 bytes to follow, a
    // length of 4 gives 33 + 4 + 4 + 2000 = 2041. If no form of that value is 4 bytes long, the
    // next length is tried with an end one higher.
    const std::int64_t end = start + static_cast<std::int64_t>(number.size()) + len + restBytes;
    // Offsets are stored as int32, so a segment ending beyond that is refused before the cast.
    // Nothing has been added to out at that point.
    if (end > INT32_MAX) return false;
    std::string field;
    for (int extra = 0; extra <= 4; ++extra) {
      if (LfFieldForm(static_cast<std::int32_t>(end), extra, field) && field.size() == static_cast<std::size_t>(len)) {
        out += number;
        out += field;
        return true;
      }
    }
  }
  return false;
}

bool BuildSegmentHead(std::int64_t start, std::int32_t d, const tagSegmentSnapshot& s, const std::string& timeLine,
                      std::int32_t m, std::string& out) {
  std::string body;
  CLfWriter w(body);
  w.PutLine(timeLine);
  PutTrendHead(w, s.head);
  // Widened before multiplying, so the size cannot overflow 32 bits ahead of the range check in
  // BuildSegmentHeader.
  const std::int64_t samples = static_cast<std::int64_t>(s.slots.size()) * m * 4;
  // The body is built first because the end offset depends on its stored length.
  if (!BuildSegmentHeader(start, d, static_cast<std::int64_t>(body.size()) + samples, out)) return false;
  out += body;
  return true;
}

void AppendRingSamples(int k, std::int32_t first, std::int32_t count, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(count) * 4);
  // Taken after the resize, which may move the buffer.
  auto* p = reinterpret_cast<unsigned char*>(out.data() + at);
  const std::int32_t* ring = g_OsciStore.Ring[k];
  std::int32_t i = first;
  for (std::int32_t j = 0; j < count; ++j) {
    filebase::put_i32le(p, OsciCellLoad(ring[i]));
    p += 4;
    // Wraps to the ring's start: 3 samples from the last cell are that cell, then 0 and 1. first
    // must already be a valid index.
    if (++i == kOsciRingLength) i = 0;
  }
}

}  // namespace osci_files
