/*
 * Formats ring samples as comma-separated text and passes it on in pieces of about a megabyte, so
 * memory use does not grow with the recording. The channel order comes from a snapshot taken at
 * the start, while the settings that format the values are read from the live store.
 */
#include "app/scope/files/trend_csv.h"

#include "app/model/language_text.h"
#include "app/scope/chart/channel_value.h"
#include "app/scope/files/replace_stream.h"
#include "app/scope/files/trend_segment.h"
#include "app/scope/osci_store.h"

namespace osci_files {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

}  // namespace

int ExportTrendCsv(const CTrend& trend, const std::string& path, std::int32_t segment, std::int32_t first,
                   std::int32_t last, bool rewrite, const CsvChannelName& channelName, const CsvProgress& progress) {
  if (segment != 1 || rewrite) return -1;
  if (first < 0 || first >= kOsciRingLength || last < 0 || last >= kOsciRingLength) return -1;
  const tagSegmentSnapshot s = TakeSegmentSnapshot(trend);
  const std::int32_t m = SegmentSampleCount(first, last);
  const std::int64_t total = static_cast<std::int64_t>(m) * static_cast<std::int64_t>(s.slots.size());
  const bool shown = g_bOsciHistoryShown.load() != 0;
  const std::string headText = GetLangText("IDS_CTrend_str5");

  CReplaceStream out;
  if (!out.Open(path)) return -1;
  std::string buf;
  buf.reserve(kFlushBytes + 4096);
  std::int64_t done = 0;
  bool ok = true;
  // After a failed write ok stays false: later calls write nothing more but still empty the buffer
  // and report progress.
  auto flush = [&] {
    ok = ok && out.Write(buf);
    buf.clear();
    if (progress) progress(done, total);
  };
  for (int k : s.slots) {
    const tagOsciChannel& c = g_OsciStore.Channel[k];
    buf += headText;
    buf += std::to_string(c.nRow);
    buf += channelName ? channelName(k) : std::string{};
    buf += '\n';
    std::int32_t i = first;
    for (std::int32_t n = 0; n < m && ok; ++n) {
      const std::int32_t v = OsciCellLoad(c.pRing[i]);
      if (v != kOsciNoSample) buf += OsciValueText(c, v, shown);
      // With m = 600 the lines end after values 256, 512 and 600, so the last line may be shorter
      // and has no trailing comma.
      const bool lineEnds = (n + 1) % kCsvValuesPerLine == 0 || n + 1 == m;
      buf += lineEnds ? '\n' : ',';
      i = i + 1 == kOsciRingLength ? 0 : i + 1;
      ++done;
      if (buf.size() >= kFlushBytes) flush();
    }
  }
  flush();
  // Without a commit the destructor of out removes the temporary file.
  return ok && out.Commit() ? 0 : -1;
}

}  // namespace osci_files
