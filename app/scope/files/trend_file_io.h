#pragma once
// Writing and reading trend files on disk, apart from the chart: the chart's operations and the
// auto-save writer both go through these.
#include <cstdint>
#include <string>

#include "app/scope/files/trend_segment.h"

namespace osci_files {

// A new one-segment trend file from the snapshot's channels and the rings' samples first..last.
// unique: the name is never taken from an existing file; "_2", "_3", ... are tried before the
// extension instead, and the name used is returned in usedPath.
bool WriteTrendFile(const tagSegmentSnapshot& s, const std::string& path, std::int32_t first, std::int32_t last,
                    bool unique, std::string* usedPath = nullptr);
// Segment d (> 1) after the d - 1 segments of an existing file.
bool AppendTrendSegment(const tagSegmentSnapshot& s, const std::string& path, std::int32_t d, std::int32_t first,
                        std::int32_t last);
// Segment d of an existing file rewritten with the snapshot's settings and samples; the file is
// replaced whole, the segments after it moved and their end offsets renewed.
bool RewriteTrendSegment(const tagSegmentSnapshot& s, const std::string& path, std::int32_t d, std::int32_t first,
                         std::int32_t last);

}  // namespace osci_files
