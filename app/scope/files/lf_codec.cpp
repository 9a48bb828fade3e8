/*
 * Writes and reads bytes in which each line feed is stored as a carriage return and line feed,
 * binary numbers included. The writer adds the carriage return and the reader drops it, so a
 * field's stored size depends on its value and offsets cannot be computed from field sizes alone.
 */
#include "app/scope/files/lf_codec.h"

#include <cstring>

#include "filebase/le_bytes.h"

namespace osci_files {

void CLfWriter::Put(std::string_view bytes) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    m_out.append(bytes.substr(from, i - from));
    // An existing carriage return gets no special treatment: 0D 0A is stored as 0D 0D 0A, which
    // Read turns back into 0D 0A.
    m_out.append("\r\n");
    from = i + 1;
  }
  m_out.append(bytes.substr(from));
}

void CLfWriter::PutLine(std::string_view text) {
  Put(text);
  m_out.append("\r\n");
}

void CLfWriter::PutI32(std::int32_t v) {
  unsigned char b[4];
  filebase::put_i32le(b, v);
  // Goes through Put because a number can contain the byte 0A: 10 is stored in five bytes, 0D 0A
  // 00 00 00.
  Put(std::string_view(reinterpret_cast<const char*>(b), 4));
}

void CLfWriter::PutF32(float v) {
  std::int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutI32(bits);
}

std::size_t LfStoredSize(std::string_view bytes) {
  std::size_t n = bytes.size();
  // Counts what Put would append, one extra byte for each line feed.
  for (char c : bytes)
    if (c == '\n') ++n;
  return n;
}

bool LfFieldForm(std::int32_t v, int extra, std::string& stored) {
  unsigned char b[4];
  filebase::put_i32le(b, v);
  stored.clear();
  for (int i = 0; i < 4; ++i) {
    const bool lf = b[i] == 0x0A;
    // A line feed after a 0D byte always needs its own carriage return, or Read would swallow the
    // 0D. It is not charged to extra.
    const bool mustPair = lf && i > 0 && b[i - 1] == 0x0D;
    if (lf && (mustPair || extra > 0)) {
      if (!mustPair) --extra;
      stored += '\r';
    }
    stored += static_cast<char>(b[i]);
  }
  // True only if extra was used up exactly: 10 with extra 1 succeeds, 5 with extra 1 fails as it
  // has no line feed.
  return extra == 0;
}

bool CLfReader::ReadLine(std::string& line) {
  line.clear();
  const std::size_t end = m_in.find('\n', m_pos);
  // A last line without a line feed is not returned, and the position stays put.
  if (end == std::string_view::npos) return false;
  std::size_t stop = end;
  if (stop > m_pos && m_in[stop - 1] == '\r') --stop;
  line.assign(m_in.substr(m_pos, stop - m_pos));
  // A carriage return inside the line is text (descriptions keep them); only the pair before
  // the line feed is the stored line feed.
  m_pos = end + 1;
  return true;
}

bool CLfReader::Read(void* out, std::size_t n) {
  auto* dst = static_cast<unsigned char*>(out);
  std::size_t pos = m_pos;
  for (std::size_t k = 0; k < n; ++k) {
    if (pos >= m_in.size()) return false;
    if (m_in[pos] == '\r' && pos + 1 < m_in.size() && m_in[pos + 1] == '\n') ++pos;
    dst[k] = static_cast<unsigned char>(m_in[pos++]);
  }
  // The position moves only on success, so a short read can be retried, though out may already be
  // partly filled.
  m_pos = pos;
  return true;
}

bool CLfReader::ReadI32(std::int32_t& v) {
  unsigned char b[4];
  if (!Read(b, 4)) return false;
  v = filebase::get_i32le(b);
  return true;
}

bool CLfReader::ReadF32(float& v) {
  std::int32_t bits;
  if (!ReadI32(bits)) return false;
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

}  // namespace osci_files
