/*
 * Turns stored trend segments and channel sets into loaded structures, and then those into chart
 * state. The order is read, bind, commit: the readers fill the channel heads, BindLoadedChannels
 * adds a row and a name for each, and CommitChannels writes them into g_OsciStore and the CTrend.
 * Reading and binding touch neither the store nor the chart, so either can fail without undoing
 * anything. Samples stay as raw bytes in tagLoadedSegment for the caller to place after the
 * commit.
 */
#include "app/scope/files/trend_load.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/model/language_text.h"
#include "app/model/view_services.h"
#include "app/scope/chart/Trend.h"
#include "app/scope/files/text_codec.h"
#include "app/scope/files/trend_layout.h"
#include "app/scope/files/trend_segment.h"
#include "app/scope/files/trend_signal_row.h"
#include "filebase/le_bytes.h"

namespace osci_files {
namespace {

constexpr std::size_t kMaxHeadBytes = 1 << 20;  // far above what 20 channels can hold

// "time text,period,n,m" of a trend segment.
bool ParseSegmentTimeLine(const std::string& line, tagLoadedChannels& c, std::int32_t& n, std::int32_t& m) {
  // The ranges set here are relied on later: n bounds the channel loop, and m may not exceed the
  // ring length because the samples are copied into a ring from index 0.
  const auto f = SplitFields(line);
  return f.size() == 4 && ParseTimeFields(f[0], c.minute, c.second, c.millisecond) && ParseInt(f[1], c.periodMs) &&
         c.periodMs >= 1 && ParseInt(f[2], n) && n >= 0 && n <= kMaxHeadChannels && ParseInt(f[3], m) && m >= 0 &&
         m <= kOsciRingLength;
}

int ReadSegment(const CFileBytes& f, std::int32_t k, bool requireMagic, tagLoadedSegment& out) {
  tagFileLine line;
  bool fieldsOk = false;
  if (!ReadFileLine(f, line, fieldsOk) || !fieldsOk) return -1;
  if (requireMagic && line.magic != kTrendMagic) return -1;
  if (line.segments < 1 || k < 1 || k > line.segments) return -1;
  tagSegmentPlace place;
  // The file line's stored length is where segment 1 starts, so the walk begins there even when k
  // is larger.
  if (!LocateSegment(f, line.stored, 1, k, place)) return -1;
  // The head's length is unknown until it is parsed, so this reads up to the segment's end or the
  // cap. The buffer may therefore run on into the samples.
  const std::string head = f.Read(place.body, static_cast<std::size_t>(std::min<std::int64_t>(
                                                   place.end - place.body, static_cast<std::int64_t>(kMaxHeadBytes))));
  // Starting the reader at place.body makes r.Offset() a file offset, which the length test and
  // the sample read below depend on.
  CLfReader r(head, place.body);
  std::string text;
  std::int32_t n = 0, m = 0;
  if (!r.ReadLine(text) || !ParseSegmentTimeLine(text, out.channels, n, m)) return -1;
  if (!ReadTrendHead(r, n, out.channels.head)) return -1;
  const std::int64_t bytes = static_cast<std::int64_t>(n) * m * 4;
  // The samples must fill the rest of the segment exactly. With 2 channels of 500 samples, 4000
  // bytes have to lie between the comment line and the end offset; one more or less refuses the
  // file.
  if (r.Offset() + bytes != place.end) return -1;
  out.sampleBytes = f.Read(r.Offset(), static_cast<std::size_t>(bytes));
  if (static_cast<std::int64_t>(out.sampleBytes.size()) != bytes) return -1;
  out.samples = m;
  out.headerCode = line.code;
  out.segments = line.segments;
  return 0;
}

void SetStart(CTrend& trend, const tagLoadedChannels& c) {
  // Only minute, second and millisecond are stored, so the date and hour already in the chart's
  // start time are kept.
  platform::LocalTime t = trend.GetStartTime();
  t.minute = c.minute;
  t.second = c.second;
  t.millisecond = c.millisecond;
  trend.SetStartTime(t);
  trend.m_stFileStart.minute = c.minute;
  trend.m_stFileStart.second = c.second;
  trend.m_stFileStart.millisecond = c.millisecond;
}

}  // namespace

int ReadTrendSegmentFile(const std::string& path, std::int32_t k, bool requireMagic, tagLoadedSegment& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int r = ReadSegment(CFileBytes(fd), k, requireMagic, out);
  close(fd);
  return r;
}

int ReadTrendSegmentBytes(const std::string& bytes, std::int32_t k, bool requireMagic, tagLoadedSegment& out) {
  return ReadSegment(CFileBytes(std::string_view(bytes)), k, requireMagic, out);
}

int ReadChannelSetBytes(const std::string& bytes, tagLoadedChannels& out) {
  CLfReader r(bytes);
  std::string line;
  if (!r.ReadLine(line) || SplitFields(line)[0] != kChannelSetMagic) return -1;
  if (!r.ReadLine(line)) return -1;
  const auto f = SplitFields(line);
  std::int32_t n = 0;
  if (f.size() != 3 || !ParseInt(f[0], n) || n < 1 || n > kMaxHeadChannels ||
      !ParseTimeFields(f[1], out.minute, out.second, out.millisecond) || !ParseInt(f[2], out.periodMs) ||
      out.periodMs < 0)
    return -1;
  // A stored period of 0 is accepted and taken as 32 ms, so later code gets a period of at least
  // 1.
  if (out.periodMs == 0) out.periodMs = 32;
  if (!ReadTrendHead(r, n, out.head)) return -1;
  if (!r.ReadLine(line) || line != kEndLine) return -1;
  // The span read from the blocks is replaced, so a channel set comes out with 10 seconds whatever
  // it stored.
  out.head.span = 10.0f;
  return 0;
}

bool BindLoadedChannels(tagLoadedChannels& c) {
  c.rows.clear();
  c.names.clear();
  for (const tagTrendChannelHead& h : c.head.channels) {
    const tagSignalTable* table = FindSignalTable(h.model, h.version, h.linkType);
    int row = 0;
    // Two rows are in play: the one found by register and bit is what gets bound, while h.row from
    // the file only supplies the signal name.
    const enBindResult r = FindSignalRow(table, h.reg, h.bit, row);
    if (r == enBindResult::OutOfRange) PostMessageBoxText(FormatLangText("IDS_CTrend_str3", static_cast<int>(h.reg)));
    // Past this point table is not null, since a missing table yields NoTables. NoTables and NoRow
    // fail without a message.
    if (r != enBindResult::Bound) return false;
    // The name comes from the row the file names, which must be one of the table's.
    if (h.row < 0 || h.row >= table->count) return false;
    c.rows.push_back(row);
    c.names.push_back(h.driveName + "\\" + table->entries[static_cast<std::size_t>(h.row)].name);
  }
  return true;
}

// BindLoadedChannels must have returned true for c: rows and names are indexed here without a
// check, and the table is dereferenced.
void CommitChannels(CTrend& trend, const tagLoadedChannels& c) {
  trend.ResetAll();
  const auto n = static_cast<int>(c.head.channels.size());
  for (int i = 0; i < n; ++i) {
    const tagTrendChannelHead& h = c.head.channels[static_cast<std::size_t>(i)];
    tagOsciChannel& rec = g_OsciStore.Channel[i];
    OsciTextSet(rec.szModel, h.model);
    OsciTextSet(rec.szVersion, h.version);
    OsciTextSet(rec.szName, c.names[static_cast<std::size_t>(i)]);
    OsciTextSet(rec.szDesc, Utf16ToUtf8(h.desc));
    rec.nLinkType = h.linkType;
    rec.bShown = 1;
    rec.nRegister = h.reg;
    OsciStatStore(rec.nMin, h.min);
    OsciStatStore(rec.nMax, h.max);
    rec.nScaleMin = h.scaleMin;
    rec.nScaleMax = h.scaleMax;
    rec.fFactor = h.factor;
    // Only the low 16 bits are kept, so 65546 would become 10.
    rec.sRadix = static_cast<std::int16_t>(h.radix & 0xFFFF);
    rec.bInvert = h.invert;
    rec.crColour = h.colour;
    rec.nPenWidth = h.penWidth;
    rec.nPenStyle = h.penStyle;
    rec.nBit = h.bit;
    const tagSignalTable* table = FindSignalTable(h.model, h.version, h.linkType);
    // Applied last, this sets the unit, scale kind and full scale from the table and enables the
    // record. It also sets the drive number to 0, which is why h.driveNo is not copied above.
    ApplySignalRow(rec, *table, c.rows[static_cast<std::size_t>(i)]);
  }
  OsciTextSet(g_OsciStore.szComment, Utf16ToUtf8(c.head.comment));
  g_OsciStore.nChannels = n;
  trend.m_nChannels = n;
  SetStart(trend, c);
  trend.m_nPeriodMs = c.periodMs;
  trend.SetSamplesPerScreen(OsciSamplesPerScreen(trend.m_fSpanSec, c.periodMs));
}

}  // namespace osci_files
