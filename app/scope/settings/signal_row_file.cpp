/*
 * Stores two numbers per signal-table row as text, with one shared encoder and decoder for both
 * files. A tagRowFormat supplies the header and the allowed ranges, so the files differ only there
 * and in the table fields they carry. Saving goes from table to rows to bytes; loading checks
 * every row before the first table entry is changed. A file fits only a table with the same number
 * of rows.
 */
#include "app/scope/settings/signal_row_file.h"

#include "app/scope/files/lf_codec.h"
#include "app/scope/files/trend_segment.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace osci_settings {

// The ranges match the 16-bit table fields, so a value accepted on reading fits when
// LoadScaleHexFile casts it.
const tagRowFormat kScaleHexFormat{kScaleHexMagic, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max(), 0,
                                   std::numeric_limits<std::uint16_t>::max()};
const tagRowFormat kMaxMinFormat{kMaxMinMagic, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};

namespace {

// One decimal integer (optional '-') filling the text exactly.
bool ParseField(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
  // Twenty characters hold the longest int64, -9223372036854775808 with its sign.
  if (text.empty() || text.size() > 20) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The pointer check refuses text left after the number, such as "12x".
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && v >= lo && v <= hi;
}

// For row 3, "3,-10,16" gives first -10 and second 16. The third field runs to the end of the
// line, so a further comma makes it fail.
bool ParseRow(std::string_view line, const tagRowFormat& f, int row, tagRowValues& out) {
  const auto c1 = line.find(',');
  if (c1 == std::string_view::npos) return false;
  const auto c2 = line.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  std::int64_t index = 0;
  // Passing row as both limits accepts only the expected number, which refuses missing, repeated
  // or reordered rows.
  return ParseField(line.substr(0, c1), row, row, index) &&
         ParseField(line.substr(c1 + 1, c2 - c1 - 1), f.firstMin, f.firstMax, out.first) &&
         ParseField(line.substr(c2 + 1), f.secondMin, f.secondMax, out.second);
}

int RowCount(const tagSignalTable& t) {
  // Bounds the stored count by the entries that exist, so the loops over the table never index
  // past them.
  return t.count < 0 ? 0 : std::min(t.count, static_cast<int>(t.entries.size()));
}

enReadResult LoadRows(const std::string& path, const tagRowFormat& f, const tagSignalTable& t,
                      std::vector<tagRowValues>& rows) {
  std::string bytes;
  const enReadResult r = ReadSettingsFile(path, bytes);
  if (r != enReadResult::Ok) return r;
  return DecodeRowFile(bytes, f, RowCount(t), rows) ? enReadResult::Ok : enReadResult::Refused;
}

}  // namespace

std::string EncodeRowFile(const tagRowFormat& f, const std::vector<tagRowValues>& rows) {
  std::string out;
  osci_files::CLfWriter w(out);
  w.PutLine(f.magic);
  // Three numbers of at most 20 characters, two commas and the terminator need 63 bytes.
  char buf[80];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%zu,%lld,%lld", i, static_cast<long long>(rows[i].first),
                  static_cast<long long>(rows[i].second));
    w.PutLine(buf);
  }
  w.PutLine(osci_files::kEndLine);
  return out;
}

bool DecodeRowFile(std::string_view stored, const tagRowFormat& f, int count, std::vector<tagRowValues>& out) {
  if (count < 0) return false;
  osci_files::CLfReader r(stored);
  std::string line;
  if (!r.ReadLine(line) || line != f.magic) return false;
  // Decoded aside and moved to out only after the end line matched.
  std::vector<tagRowValues> rows(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    if (!r.ReadLine(line) || !ParseRow(line, f, i, rows[static_cast<std::size_t>(i)])) return false;
  // With too many rows, the next row stands where the end line is expected and the file is
  // refused.
  if (!r.ReadLine(line) || line != osci_files::kEndLine) return false;
  out = std::move(rows);
  return true;
}

std::vector<tagRowValues> ScaleHexRows(const tagSignalTable& t) {
  std::vector<tagRowValues> rows;
  for (int i = 0; i < RowCount(t); ++i) {
    const tagSignalEntry& e = t.entries[static_cast<std::size_t>(i)];
    // The unsigned field is read as signed 16-bit, so 65526 is written as -10.
    rows.push_back({static_cast<std::int16_t>(e.sign), e.radix});
  }
  return rows;
}

std::vector<tagRowValues> MaxMinRows(const tagSignalTable& t) {
  std::vector<tagRowValues> rows;
  for (int i = 0; i < RowCount(t); ++i) {
    const tagSignalEntry& e = t.entries[static_cast<std::size_t>(i)];
    rows.push_back({e.value6, e.value7});
  }
  return rows;
}

bool SaveScaleHexFile(const std::string& path, const tagSignalTable& t) {
  // The file is written from the table's current rows, so its row count is the one a later load
  // must find.
  return ReplaceSettingsFile(path, EncodeRowFile(kScaleHexFormat, ScaleHexRows(t)));
}

bool SaveMaxMinFile(const std::string& path, const tagSignalTable& t) {
  return ReplaceSettingsFile(path, EncodeRowFile(kMaxMinFormat, MaxMinRows(t)));
}

enReadResult LoadScaleHexFile(const std::string& path, tagSignalTable& t) {
  std::vector<tagRowValues> rows;
  const enReadResult r = LoadRows(path, kScaleHexFormat, t, rows);
  if (r != enReadResult::Ok) return r;
  // rows has exactly RowCount(t) elements after a successful load, so each index is valid in
  // entries.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Reverses the cast in ScaleHexRows: -10 becomes 65526 again.
    t.entries[i].sign = static_cast<std::uint16_t>(rows[i].first);
    t.entries[i].radix = static_cast<std::uint16_t>(rows[i].second);
  }
  return r;
}

enReadResult LoadMaxMinFile(const std::string& path, tagSignalTable& t) {
  std::vector<tagRowValues> rows;
  const enReadResult r = LoadRows(path, kMaxMinFormat, t, rows);
  if (r != enReadResult::Ok) return r;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // kMaxMinFormat has already limited both values to the int32 range.
    t.entries[i].value6 = static_cast<int>(rows[i].first);
    t.entries[i].value7 = static_cast<int>(rows[i].second);
  }
  return r;
}

}  // namespace osci_settings
