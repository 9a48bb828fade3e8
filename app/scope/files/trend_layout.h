#pragma once
// Finding one's way in a stored trend file: its file line and where each segment lies. Every
// offset read is checked against the file's size and the segments before it.
#include <cstdint>
#include <string>
#include <string_view>

namespace osci_files {

// Reads stored bytes of an open file, or of a file's bytes held in memory.
class CFileBytes {
 public:
  explicit CFileBytes(int fd);
  explicit CFileBytes(std::string_view bytes) : m_fd(-1), m_size(static_cast<std::int64_t>(bytes.size())), m_mem(bytes) {}
  std::int64_t Size() const { return m_size; }
  // Up to n bytes from offset (fewer at the end of the file).
  std::string Read(std::int64_t offset, std::size_t n) const;

 private:
  int m_fd;
  std::int64_t m_size = 0;
  std::string_view m_mem;
};

struct tagFileLine {
  std::string magic;
  std::int32_t code = 0;
  std::int32_t segments = 0;
  std::int64_t stored = 0;  // stored length with its line feed
};
// false when there is no first line; the fields are parsed as far as they go (magic always).
bool ReadFileLine(const CFileBytes& f, tagFileLine& line, bool& fieldsOk);

struct tagSegmentPlace {
  std::int64_t start = 0;  // the segment number's first byte
  std::int64_t body = 0;   // the time line's first byte
  std::int64_t end = 0;    // the end offset: the next segment or the end line
};
// Segment k of a file whose segment `firstNumber` starts at `first`: every segment up to it must carry its own number and end after its header and before the end line.
bool LocateSegment(const CFileBytes& f, std::int64_t first, std::int32_t firstNumber, std::int32_t k,
                   tagSegmentPlace& place);
// Whether the last ten bytes are the end line.
bool HasEndLine(const CFileBytes& f);

}  // namespace osci_files
