/*
 * Turns one record into its stored bytes and back, and gives records a comparison by value with a
 * hash to match. EncodeRecord sizes the record first through EncodedRecordSize, so the buffer
 * grows once, by exactly the bytes then written. DecodeRecord works on the front of a run of bytes
 * and tells a cut-off record from a malformed one; on success the caller can step forward by the
 * used length. Encoding cuts a string at its first NUL, while comparison and hash take the whole
 * string.
 */
#include "filebase/record_codec.h"

#include <cstring>

#include "filebase/le_bytes.h"

namespace filebase {
namespace {

std::size_t StoredLength(const std::string& s) {
  const auto nul = s.find('\0');
  return nul == std::string::npos ? s.size() : nul;
}

bool CountsValid(const tagValueInfo& r) {
  return r.nStrings >= 0 && r.nStrings <= tagValueInfo::kMaxStrings && r.nValues >= 0 &&
         r.nValues <= tagValueInfo::kMaxValues;
}

}  // namespace

std::size_t EncodedRecordSize(const tagValueInfo& record) {
  if (!CountsValid(record)) return 0;
  // Two count bytes, then four bytes a value: with two values and the one string "ab" the sum is 2
  // + 8 + 3 = 13. A storable record takes at least 2 bytes, which leaves 0 free to mean refusal.
  std::size_t n = 2 + 4 * static_cast<std::size_t>(record.nValues);
  for (int i = 0; i < record.nStrings; ++i) n += StoredLength(record.strings[i]) + 1;
  return n <= kMaxRecordBytes ? n : 0;
}

bool EncodeRecord(const tagValueInfo& record, std::vector<char>& out) {
  const std::size_t n = EncodedRecordSize(record);
  if (n == 0) return false;
  const std::size_t start = out.size();
  out.resize(start + n);
  auto* p = reinterpret_cast<unsigned char*>(out.data() + start);
  p[0] = static_cast<unsigned char>(record.nValues);
  p[1] = static_cast<unsigned char>(record.nStrings);
  std::size_t at = 2;
  for (int i = 0; i < record.nStrings; ++i) {
    const std::size_t len = StoredLength(record.strings[i]);
    std::memcpy(p + at, record.strings[i].data(), len);
    p[at + len] = 0;
    at += len + 1;
  }
  for (int i = 0; i < record.nValues; ++i, at += 4) put_i32le(p + at, record.values[i]);
  return true;
}

RecordScan DecodeRecord(const unsigned char* data, std::size_t size, tagValueInfo& out, std::size_t& used) {
  used = 0;
  if (size < 2) return RecordScan::NeedMore;
  const int nValues = data[0];
  const int nStrings = data[1];
  if (nValues > tagValueInfo::kMaxValues || nStrings > tagValueInfo::kMaxStrings) return RecordScan::Bad;
  const std::size_t limit = size < kMaxRecordBytes ? size : kMaxRecordBytes;
  std::size_t at = 2;
  tagValueInfo rec;
  rec.nStrings = nStrings;
  rec.nValues = nValues;
  for (int i = 0; i < nStrings; ++i) {
    const void* nul = at < limit ? std::memchr(data + at, 0, limit - at) : nullptr;
    // With 4096 bytes or more at hand, no further input could end the string within the limit;
    // with fewer, its NUL may still arrive.
    if (nul == nullptr) return size >= kMaxRecordBytes ? RecordScan::Bad : RecordScan::NeedMore;
    const std::size_t len = static_cast<const unsigned char*>(nul) - (data + at);
    rec.strings[i].assign(reinterpret_cast<const char*>(data + at), len);
    at += len + 1;
  }
  const std::size_t end = at + 4 * static_cast<std::size_t>(nValues);
  // Tested before the size, so an oversized record is refused at once instead of asking for more
  // bytes.
  if (end > kMaxRecordBytes) return RecordScan::Bad;
  if (end > size) return RecordScan::NeedMore;
  for (int i = 0; i < nValues; ++i) rec.values[i] = get_i32le(data + at + 4 * i);
  // Decoding into a local keeps out unchanged on Bad and NeedMore.
  out = std::move(rec);
  used = end;
  return RecordScan::Complete;
}

std::uint64_t HashRecord(const tagValueInfo& record) {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ULL;
    }
  };
  mix(&record.nValues, sizeof record.nValues);
  mix(&record.nStrings, sizeof record.nStrings);
  for (int i = 0; i < record.nValues && i < tagValueInfo::kMaxValues; ++i) mix(&record.values[i], 4);
  for (int i = 0; i < record.nStrings && i < tagValueInfo::kMaxStrings; ++i) {
    // The length goes in first, so "ab", "c" and "a", "bc" feed the hash different bytes.
    const std::uint64_t len = record.strings[i].size();
    mix(&len, sizeof len);
    mix(record.strings[i].data(), record.strings[i].size());
  }
  return h;
}

}  // namespace filebase

bool IsSameRecord(const tagValueInfo& a, const tagValueInfo& b) {
  if (a.nValues != b.nValues || a.nStrings != b.nStrings) return false;
  // Equal counts may still exceed the arrays, so the loops stop at the capacity too.
  for (int i = 0; i < a.nValues && i < tagValueInfo::kMaxValues; ++i)
    if (a.values[i] != b.values[i]) return false;
  for (int i = 0; i < a.nStrings && i < tagValueInfo::kMaxStrings; ++i)
    if (a.strings[i] != b.strings[i]) return false;
  return true;
}
