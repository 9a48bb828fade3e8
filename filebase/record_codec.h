#pragma once
// The encoding of one record in a record file's payload:
//   byte 0 nValues, byte 1 nStrings, the strings each UTF-8 + NUL, then nValues int32 LE.
// At most 4096 bytes a record, at most 60 strings and 60 values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filebase/ValueInfo.h"

namespace filebase {

constexpr std::size_t kMaxRecordBytes = 4096;

// The encoded length, 0 when the record cannot be stored (a count outside 0..60, or longer than
// 4096 bytes). A string ends at its first NUL.
std::size_t EncodedRecordSize(const tagValueInfo& record);
// Appends the encoding to out; false (out unchanged) when the record cannot be stored.
bool EncodeRecord(const tagValueInfo& record, std::vector<char>& out);

enum class RecordScan {
  Complete,  // one whole record of `used` bytes
  NeedMore,  // the record runs past the bytes given
  Bad,       // not a record: a count above 60 or longer than 4096 bytes
};

// Decodes the record at the start of data; never reads past size.
RecordScan DecodeRecord(const unsigned char* data, std::size_t size, tagValueInfo& out, std::size_t& used);

// A 64-bit hash of what IsSameRecord compares.
std::uint64_t HashRecord(const tagValueInfo& record);

}  // namespace filebase
