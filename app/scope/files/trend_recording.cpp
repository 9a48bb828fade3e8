// CTrend's trend-file and channel-set operations.
#include <fcntl.h>
#include <unistd.h>

#include "app/model/language_text.h"
#include "app/model/view_services.h"
#include "app/scope/chart/Trend.h"
#include "app/scope/files/trend_file_io.h"
#include "app/scope/files/trend_layout.h"
#include "app/scope/files/trend_load.h"
#include "app/scope/files/trend_signal_row.h"
#include "filebase/durable_file.h"
#include "filebase/le_bytes.h"

using namespace osci_files;

namespace {

// Maps an index counted back from the ring's start onto its end: -1 becomes the last cell. Just
// one ring length is added, so the input must not lie further back than that.
std::int32_t RingIndex(std::int32_t i) { return i < 0 ? i + kOsciRingLength : i; }

// Reads and binds before the first change to the chart, so a -1 leaves the shown recording alone.
// The ring copy relies on the reader's limit of one ring length of samples per channel.
int LoadSegment(CTrend& trend, const std::string& path, std::int32_t k, bool requireMagic) {
  tagLoadedSegment seg;
  if (ReadTrendSegmentFile(path, k, requireMagic, seg) != 0 || !BindLoadedChannels(seg.channels)) return -1;
  // Taken before the commit resets the chart. The samples per screen are computed from this span
  // further down, and only then does m_fSpanSec take the file's own.
  const float heldSpan = trend.m_fSpanSec;
  CommitChannels(trend, seg.channels);
  const auto n = static_cast<int>(seg.channels.head.channels.size());
  const auto* p = reinterpret_cast<const unsigned char*>(seg.sampleBytes.data());
  for (int i = 0; i < n; ++i) {
    std::int32_t* ring = g_OsciStore.Ring[i];
    // The samples lie channel after channel, so p is never reset between rings. With 3 samples
    // each, channel 1 starts at byte 12.
    for (std::int32_t j = 0; j < seg.samples; ++j, p += 4) OsciCellStore(ring[j], filebase::get_i32le(p));
    RebuildOsciBlocks(i);
  }
  trend.SetSamplesPerScreen(OsciSamplesPerScreen(heldSpan, seg.channels.periodMs));
  // The first argument is the last sample's index and the second the count: 500 samples give 499
  // and 500, an empty segment 0 and 0.
  trend.SetIndexes(seg.samples > 0 ? seg.samples - 1 : 0, seg.samples);
  trend.m_fSpanSec = seg.channels.head.span;
  trend.m_nFileHeaderCode = seg.headerCode;
  trend.m_nFileSegments = seg.segments;
  OsciTextSet(g_OsciStore.szTrendFile, path);
  return 0;
}

}  // namespace

std::int32_t CTrend::SaveRecording(std::int32_t first, const std::string& path, std::int32_t segment,
                                   std::int32_t last, bool rewrite) {
  m_nChannels = g_OsciStore.nChannels;
  // The settings are copied once, so the head that is written comes from the snapshot and not from
  // later edits to the records.
  const tagSegmentSnapshot s = TakeSegmentSnapshot(*this);
  first = RingIndex(first);
  last = RingIndex(last);
  bool ok = false;
  // Rewriting is tested first, so rewriting segment 1 does not start a new file.
  if (rewrite)
    ok = RewriteTrendSegment(s, path, segment, first, last);
  else if (segment == 1)
    ok = WriteTrendFile(s, path, first, last, false);
  else
    ok = AppendTrendSegment(s, path, segment, first, last);
  // The segment just written is the file's last, so its number is also the count. A rewrite leaves
  // the count as it was.
  if (ok && !rewrite) m_nFileSegments = segment;
  return ok ? 0 : -1;
}

// Returns 1 when the frame is right. Otherwise -100 means the file cannot be opened, -101 no first
// line, -102 another magic, -103 no room for or no readable end line, and -104 other text in its
// place. The file line's numbers are not judged here; loading a segment refuses bad ones.
std::int32_t CTrend::CheckRecordingFile(const std::string& path) const {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -100;
  const CFileBytes f(fd);
  tagFileLine line;
  bool fieldsOk = false;
  std::int32_t result = 1;
  if (!ReadFileLine(f, line, fieldsOk)) {
    result = -101;
  } else if (line.magic != kTrendMagic) {
    result = -102;
  } else {
    const std::int64_t at = f.Size() - static_cast<std::int64_t>(kEndLineStored);
    // In a very short file the last ten bytes would overlap the file line. The max keeps the read
    // behind it, and the test of at below turns that case into -103.
    const std::string tail = f.Read(std::max(at, line.stored), kEndLineStored);
    CLfReader r(tail);
    std::string last;
    if (at < line.stored || !r.ReadLine(last))
      result = -103;
    else if (last != kEndLine)
      result = -104;
  }
  close(fd);
  return result;
}

// Success is 0, although the check reports it as 1; the check's negative codes are passed through.
std::int32_t CTrend::OpenRecording(const std::string& path, std::int32_t segment) {
  const std::int32_t check = CheckRecordingFile(path);
  if (check != 1) return check;
  return LoadSegment(*this, path, segment, true);
}

// Skips both the frame check and the magic test, but the segment chain and lengths are still
// verified.
std::int32_t CTrend::LoadRecordingSegment(const std::string& path, std::int32_t segment) {
  return LoadSegment(*this, path, segment, false);
}

std::int32_t CTrend::SaveChannelSetup(const std::string& path) {
  m_nChannels = g_OsciStore.nChannels;
  tagSegmentSnapshot s = TakeSegmentSnapshot(*this);
  s.head.span = 10.0f;
  std::string out;
  CLfWriter w(out);
  char line[64];
  std::snprintf(line, sizeof line, "%s,%4d", kChannelSetMagic, static_cast<int>(kHeaderCode));
  w.PutLine(line);
  // Three channels started at 1:2:3 with a 32 ms period give "3,1:2:3:,32".
  w.PutLine(std::to_string(s.slots.size()) + ',' + FormatTimeText(s.minute, s.second, s.millisecond) + ',' +
            std::to_string(s.periodMs));
  PutTrendHead(w, s.head);
  w.PutLine(kEndLine);
  return filebase::ReplaceFileAtomically(path, out.data(), out.size(), false) == 0 ? 0 : -1;
}

std::int32_t CTrend::LoadChannelSetup(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const CFileBytes f(fd);
  constexpr std::int64_t kMaxChannelSet = 1 << 20;
  // An oversized file becomes an empty string, which the parser refuses for want of the magic.
  const std::string bytes = f.Size() <= kMaxChannelSet ? f.Read(0, static_cast<std::size_t>(f.Size())) : std::string();
  close(fd);
  tagLoadedChannels c;
  if (ReadChannelSetBytes(bytes, c) != 0 || !BindLoadedChannels(c)) return -1;
  CommitChannels(*this, c);
  m_fSpanSec = 10.0f;
  return 0;
}

// Returns 1 when bound and 0 otherwise. Only the fields ApplySignalRow sets change; the register
// itself is not stored in the record.
std::int32_t CTrend::BindChannelSignal(std::int32_t reg, std::int32_t linkType, const std::string& model,
                                       const std::string& version, std::int32_t bit, int record) {
  if (record < 0 || record >= kOsciChannelSlots) return 0;
  const tagSignalTable* table = FindSignalTable(model, version, linkType);
  int row = 0;
  const enBindResult r = FindSignalRow(table, reg, bit, row);
  if (r == enBindResult::OutOfRange) PostMessageBoxText(FormatLangText("IDS_CTrend_str3", static_cast<int>(reg)));
  if (r != enBindResult::Bound) return 0;
  ApplySignalRow(g_OsciStore.Channel[record], *table, row);
  return 1;
}

// Parsing goes into locals first, so a malformed text leaves t untouched. Date and hour are kept
// in either case.
void CTrend::ParseTimeText(const std::string& text, platform::LocalTime& t) {
  int minute = 0, second = 0, millisecond = 0;
  if (!ParseTimeFields(text, minute, second, millisecond)) return;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
}
