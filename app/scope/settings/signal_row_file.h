#pragma once
// The two per-drive files that keep a signal-table row's settings: "OsSCaleHex.osh" (sign/scale
// and radix) and "OscMaxMinVal.omv" (raw upper and lower limit). Both are a header line, one line
// "%d,%d,%d" per row of the drive's signal table (row, first value, second value) and the end
// line, each line ended by CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/model_tables.h"
#include "app/scope/settings/settings_file.h"

namespace osci_settings {

inline constexpr char kScaleHexFileName[] = "OsSCaleHex.osh";
inline constexpr char kScaleHexMagic[] = "KELOsSCaleHex";
inline constexpr char kMaxMinFileName[] = "OscMaxMinVal.omv";
inline constexpr char kMaxMinMagic[] = "KELOMaxMin";

// The two values of one row, and the range each must lie in when read.
struct tagRowValues {
  std::int64_t first = 0;
  std::int64_t second = 0;
};
struct tagRowFormat {
  const char* magic;
  std::int64_t firstMin, firstMax, secondMin, secondMax;
};
extern const tagRowFormat kScaleHexFormat;  // sign/scale int16, radix uint16
extern const tagRowFormat kMaxMinFormat;    // limits int32

std::string EncodeRowFile(const tagRowFormat& f, const std::vector<tagRowValues>& rows);
// False (out untouched) unless the bytes hold exactly `count` rows, numbered 0.. in order, whose
// values lie in the format's ranges, between the header and the end line.
bool DecodeRowFile(std::string_view stored, const tagRowFormat& f, int count, std::vector<tagRowValues>& out);

// The table's rows in each file's terms.
std::vector<tagRowValues> ScaleHexRows(const tagSignalTable& t);
std::vector<tagRowValues> MaxMinRows(const tagSignalTable& t);

bool SaveScaleHexFile(const std::string& path, const tagSignalTable& t);
bool SaveMaxMinFile(const std::string& path, const tagSignalTable& t);
// The file's values into every row of the table; a missing or refused file leaves it unchanged.
enReadResult LoadScaleHexFile(const std::string& path, tagSignalTable& t);
enReadResult LoadMaxMinFile(const std::string& path, tagSignalTable& t);

}  // namespace osci_settings
