#pragma once
// The recording as a CSV text for spreadsheets: per channel in display order a header line (the
// language text IDS_CTrend_str5, the signal row, the channel's name) and its samples as values,
// 256 to a line, each line ended by a line feed. A position without a sample is an empty field.
#include <cstdint>
#include <functional>
#include <string>

class CTrend;

namespace osci_files {

constexpr int kCsvValuesPerLine = 256;

// The channel's display name by store record (the plot's GetChannelName).
using CsvChannelName = std::function<std::string(int record)>;
// Values written so far of all; called now and then while the export runs.
using CsvProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Samples first..last of the rings (over the ring's end when first > last) into a new or
// replaced file. 0, or -1 when segment is not 1, rewrite is set, an index lies outside the ring
// or the file cannot be written (an existing file then stays as it was).
int ExportTrendCsv(const CTrend& trend, const std::string& path, std::int32_t segment, std::int32_t first,
                   std::int32_t last, bool rewrite, const CsvChannelName& channelName,
                   const CsvProgress& progress = {});

}  // namespace osci_files
