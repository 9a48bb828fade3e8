/*
 * Finds a segment in a stored trend file by walking a chain: the file line gives the offset of the
 * first segment, and each segment header holds its own number and the offset where the next one
 * starts. CFileBytes serves the reads from a descriptor or from memory, so one walk handles both.
 * ReadFileLine has to run first, because the stored length it returns is the starting offset
 * LocateSegment needs.
 */
#include "app/scope/files/trend_layout.h"

#include <sys/stat.h>

#include "app/scope/files/lf_codec.h"
#include "app/scope/files/trend_head.h"
#include "app/scope/files/trend_segment.h"
#include "filebase/durable_file.h"

namespace osci_files {
namespace {

constexpr std::size_t kMaxFileLine = 128;
constexpr std::size_t kHeaderMax = 16;  // two int32, each one byte longer per paired 0x0A

// The file line pads its numbers to four characters, so 3 arrives as three spaces and a 3. A field
// of spaces alone is refused.
bool ParseCount(std::string text, std::int32_t& v) {
  const std::size_t from = text.find_first_not_of(' ');
  return from != std::string::npos && ParseInt(text.substr(from), v);
}

}  // namespace

// The descriptor stays the caller's to close. If fstat fails, the size stays 0 and every Read
// returns empty.
CFileBytes::CFileBytes(int fd) : m_fd(fd) {
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0) m_size = st.st_size;
}

std::string CFileBytes::Read(std::int64_t offset, std::size_t n) const {
  if (offset < 0 || offset >= m_size) return {};
  n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), m_size - offset));
  if (m_fd < 0) return std::string(m_mem.substr(static_cast<std::size_t>(offset), n));
  std::string out(n, '\0');
  if (!filebase::ReadAllAt(m_fd, out.data(), n, offset)) return {};
  return out;
}

bool ReadFileLine(const CFileBytes& f, tagFileLine& line, bool& fieldsOk) {
  fieldsOk = false;
  const std::string first = f.Read(0, kMaxFileLine);
  CLfReader r(first);
  std::string text;
  if (!r.ReadLine(text)) return false;
  line.stored = r.Offset();
  const auto fields = SplitFields(text);
  line.magic = fields[0];
  fieldsOk = fields.size() == 3 && ParseCount(fields[1], line.code) && ParseCount(fields[2], line.segments);
  return true;
}

bool LocateSegment(const CFileBytes& f, std::int64_t first, std::int32_t firstNumber, std::int32_t k,
                   tagSegmentPlace& place) {
  const std::int64_t limit = f.Size() - static_cast<std::int64_t>(kEndLineStored);
  std::int64_t at = first;
  if (firstNumber < 1 || k < firstNumber) return false;
  for (std::int32_t j = firstNumber; j <= k; ++j) {
    const std::string bytes = f.Read(at, kHeaderMax);
    CLfReader r(bytes, at);
    std::int32_t number = 0, end = 0;
    if (!r.ReadI32(number) || !r.ReadI32(end) || number != j) return false;
    // An end at or before its own header would stall the walk or turn it back. The last segment
    // may end exactly at limit, where the end line starts.
    if (end <= r.Offset() || end > limit) return false;
    place = {at, r.Offset(), end};
    at = end;
  }
  return true;
}

bool HasEndLine(const CFileBytes& f) {
  if (f.Size() < static_cast<std::int64_t>(kEndLineStored)) return false;
  return f.Read(f.Size() - static_cast<std::int64_t>(kEndLineStored), kEndLineStored) == std::string(kEndLine) + "\r\n";
}

}  // namespace osci_files
