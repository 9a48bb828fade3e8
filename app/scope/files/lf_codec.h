#pragma once
// The line-feed rule of the oscilloscope's files: in the part of a file that is text (and the
// binary blocks written among the text lines) every byte 0x0A is stored as 0x0D 0x0A and read
// back as 0x0A. Writer and reader keep stored byte offsets, since the files point into
// themselves with them. A lone 0x0A is read as it stands, so a field written untranslated
// (a segment's end offset) still reads back. 0x1A is an ordinary byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace osci_files {

// Appends stored bytes to a buffer.
class CLfWriter {
 public:
  explicit CLfWriter(std::string& out) : m_out(out) {}
  // Bytes under the line-feed rule.
  void Put(std::string_view bytes);
  void PutLine(std::string_view text);  // text, then a line feed
  void PutI32(std::int32_t v);
  void PutF32(float v);
  // Bytes as they stand.
  void PutRaw(std::string_view bytes) { m_out.append(bytes); }
  std::size_t Size() const { return m_out.size(); }

 private:
  std::string& m_out;
};

// Stored length of bytes under the line-feed rule.
std::size_t LfStoredSize(std::string_view bytes);
// The shortest stored form of a 4-byte little-endian field that reads back as v: each 0x0A
// stands alone, or as 0x0D 0x0A where it follows a 0x0D (which would otherwise pair with it).
// With `extra` > 0, that many more of its 0x0A bytes take the two-byte form; false when the
// value has too few 0x0A bytes for that.
bool LfFieldForm(std::int32_t v, int extra, std::string& stored);

// Reads stored bytes from a buffer that begins at stored offset `base` of its file.
class CLfReader {
 public:
  // The buffer must outlive the reader.
  CLfReader(std::string_view stored, std::int64_t base = 0) : m_in(stored), m_base(base) {}
  // A line without its line feed; false when no line feed comes before the end of the buffer.
  bool ReadLine(std::string& line);
  // n bytes after translation; false when fewer are left.
  bool Read(void* out, std::size_t n);
  bool ReadI32(std::int32_t& v);
  bool ReadF32(float& v);
  std::int64_t Offset() const { return m_base + static_cast<std::int64_t>(m_pos); }
  std::size_t Left() const { return m_in.size() - m_pos; }

 private:
  std::string_view m_in;
  std::int64_t m_base;
  std::size_t m_pos = 0;
};

}  // namespace osci_files
