/*
 * Builds trend files from a file line, segments (a head, then the ring samples channel by channel)
 * and an end line. New files and rewritten segments are streamed through CReplaceStream, so a
 * failure leaves the target as it was. Appending works on the file in place and depends on the
 * order of its writes. Segment heads are built for the stored offset at which they will stand, so
 * a segment that moves needs a new header.
 */
#include "app/scope/files/trend_file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/scope/files/replace_stream.h"
#include "app/scope/files/trend_layout.h"
#include "app/scope/osci_store.h"
#include "filebase/durable_file.h"

namespace osci_files {
namespace {

constexpr std::int32_t kChunkSamples = 1 << 16;
constexpr std::size_t kCopyChunk = 1 << 20;
constexpr int kMaxNameTries = 99;

bool InRing(std::int32_t i) { return i >= 0 && i < kOsciRingLength; }

// Goes channel by channel in pieces of at most 65,536 samples to keep the buffer small. Only the
// start of a piece is wrapped here; a piece may itself run over the ring's end, which is left to
// AppendRingSamples.
bool StreamSamples(const tagSegmentSnapshot& s, std::int32_t first, std::int32_t m, CReplaceStream& out) {
  std::string buf;
  for (int k : s.slots) {
    for (std::int32_t done = 0; done < m;) {
      const std::int32_t n = std::min(kChunkSamples, m - done);
      buf.clear();
      AppendRingSamples(k, (first + done) % kOsciRingLength, n, buf);
      if (!out.Write(buf)) return false;
      done += n;
    }
  }
  return true;
}

bool CopyRange(const CFileBytes& f, std::int64_t from, std::int64_t to, CReplaceStream& out) {
  while (from < to) {
    const std::string bytes = f.Read(from, static_cast<std::size_t>(std::min<std::int64_t>(kCopyChunk, to - from)));
    // An empty read counts as a failure; otherwise a file shorter than expected would keep this
    // loop running for ever.
    if (bytes.empty() || !out.Write(bytes)) return false;
    from += static_cast<std::int64_t>(bytes.size());
  }
  return true;
}

std::string NameWithSuffix(const std::string& path, int n) {
  if (n == 1) return path;
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // The dot must come after the last slash, so that a folder's dot is not taken for an extension:
  // with n = 2, "/a.b/run" becomes "/a.b/run_2" and "/a/run.x" becomes "/a/run_2.x".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "_" + std::to_string(n);
  return hasExt ? path.substr(0, dot) + suffix + path.substr(dot) : path + suffix;
}

// The file line of an existing trend file and whether it ends with the end line.
bool ReadTrendStart(const CFileBytes& f, tagFileLine& line) {
  bool fieldsOk = false;
  return ReadFileLine(f, line, fieldsOk) && fieldsOk && line.magic == kTrendMagic && line.segments >= 1 &&
         HasEndLine(f);
}

// The line feed is already in its stored form, since these bytes go out without a CLfWriter. Their
// number must equal kEndLineStored, which AppendTrendSegment subtracts to find where the end line
// starts.
const std::string& EndLine() {
  static const std::string line = std::string(kEndLine) + "\r\n";
  return line;
}

}  // namespace

bool WriteTrendFile(const tagSegmentSnapshot& s, const std::string& path, std::int32_t first, std::int32_t last,
                    bool unique, std::string* usedPath) {
  if (!InRing(first) || !InRing(last)) return false;
  const std::int32_t m = SegmentSampleCount(first, last);
  CReplaceStream out;
  const std::string line = TrendFileLine(1);
  std::string head;
  // The head is built before the stream is opened, so a head that cannot be built creates no file.
  // The segment starts right after the file line, hence the offset.
  if (!BuildSegmentHead(static_cast<std::int64_t>(line.size()), 1, s, SegmentTimeLine(s, m), m, head)) return false;
  if (!out.Open(path) || !out.Write(line) || !out.Write(head) || !StreamSamples(s, first, m, out) ||
      !out.Write(EndLine()))
    return false;
  if (!unique) {
    if (!out.Commit()) return false;
    if (usedPath) *usedPath = path;
    return true;
  }
  // The plain path is tried first, then "_2" to "_99". The samples are written only once: a taken
  // name leaves the temporary file ready for the next try, while any other failure ends the loop.
  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string name = NameWithSuffix(path, n);
    bool taken = false;
    if (out.CommitNew(name, taken)) {
      if (usedPath) *usedPath = name;
      return true;
    }
    if (!taken) return false;
  }
  return false;
}

bool AppendTrendSegment(const tagSegmentSnapshot& s, const std::string& path, std::int32_t d, std::int32_t first,
                        std::int32_t last) {
  if (!InRing(first) || !InRing(last) || d < 2 || d > kMaxSegments) return false;
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const CFileBytes f(fd);
  tagFileLine line;
  const std::string newLine = TrendFileLine(d);
  // The new file line is later written over the old one, so both must have the same stored length;
  // a longer one would run into the first segment.
  bool ok = ReadTrendStart(f, line) && line.segments == d - 1 &&
            line.stored == static_cast<std::int64_t>(newLine.size());
  // The new segment begins where the end line stands now and overwrites it, so a fresh end line
  // has to follow the samples.
  const std::int64_t start = f.Size() - static_cast<std::int64_t>(kEndLineStored);
  const std::int32_t m = SegmentSampleCount(first, last);
  std::string seg;
  ok = ok && BuildSegmentHead(start, d, s, SegmentTimeLine(s, m), m, seg);
  if (ok) {
    for (int k : s.slots) AppendRingSamples(k, first, m, seg);
    seg += EndLine();
    // The new segment and end line go out in one write; if it fails the old end comes back, so
    // the segments already there stay readable.
    if (!filebase::WriteAllAt(fd, seg.data(), seg.size(), start) || fdatasync(fd) != 0) {
      // Truncating first removes whatever part of the new segment was written; the end line must
      // be the last thing in the file for ReadTrendStart to accept it.
      if (ftruncate(fd, start) == 0) filebase::WriteAllAt(fd, EndLine().data(), EndLine().size(), start);
      fdatasync(fd);
      ok = false;
    }
  }
  // The segment count is raised last, after the segment has been synced. Until then the file line
  // still gives d - 1.
  ok = ok && filebase::WriteAllAt(fd, newLine.data(), newLine.size(), 0) && fdatasync(fd) == 0;
  close(fd);
  return ok;
}

bool RewriteTrendSegment(const tagSegmentSnapshot& s, const std::string& path, std::int32_t d, std::int32_t first,
                         std::int32_t last) {
  if (!InRing(first) || !InRing(last)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Closes the old file on every return below. It stays readable through this descriptor while its
  // replacement is being written.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  const CFileBytes f(fd);
  tagFileLine line;
  tagSegmentPlace place;
  if (!ReadTrendStart(f, line) || d < 1 || d > line.segments || !LocateSegment(f, line.stored, 1, d, place))
    return false;
  // The segment keeps its start time and period; its counts are those of what is written now.
  const std::string timeBytes = f.Read(place.body, 256);
  // The 256 bytes read must hold the whole time line; without a line feed among them ReadLine
  // fails and the file is left alone.
  CLfReader timeReader(timeBytes, place.body);
  std::string timeLine;
  if (!timeReader.ReadLine(timeLine)) return false;
  const auto fields = SplitFields(timeLine);
  if (fields.size() != 4) return false;
  const std::int32_t m = SegmentSampleCount(first, last);
  const std::string newTime = fields[0] + ',' + fields[1] + ',' + std::to_string(s.slots.size()) + ',' + std::to_string(m);

  CReplaceStream out;
  std::string head;
  if (!out.Open(path) || !CopyRange(f, 0, place.start, out) ||
      !BuildSegmentHead(place.start, d, s, newTime, m, head) || !out.Write(head) || !StreamSamples(s, first, m, out))
    return false;
  // written follows the new file and oldAt the old one; they drift apart when the segment's size
  // changes. Samples take 4 bytes each, so 2 channels of 500 samples add 4,000 bytes after the
  // head.
  std::int64_t written = place.start + static_cast<std::int64_t>(head.size()) + static_cast<std::int64_t>(s.slots.size()) * m * 4;
  std::int64_t oldAt = place.end;
  for (std::int32_t j = d + 1; j <= line.segments; ++j) {
    tagSegmentPlace next;
    if (!LocateSegment(f, oldAt, j, j, next)) return false;
    std::string header;
    const std::int64_t rest = next.end - next.body;
    // The body is copied as stored, but the header is built anew for its new place. Its length is
    // taken from the result and not from the old header, because the two may differ.
    if (!BuildSegmentHeader(written, j, rest, header) || !out.Write(header) || !CopyRange(f, next.body, next.end, out))
      return false;
    written += static_cast<std::int64_t>(header.size()) + rest;
    oldAt = next.end;
  }
  return out.Write(EndLine()) && out.Commit();
}

}  // namespace osci_files
