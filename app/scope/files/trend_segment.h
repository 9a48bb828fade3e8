#pragma once
// One trend segment as it goes to disk: what the chart holds when it is saved (taken quickly,
// so the receive thread can hand a segment over) and the stored bytes built from it.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scope/files/trend_head.h"

class CTrend;

namespace osci_files {

inline constexpr char kTrendMagic[] = "KELOTRENDFILE20140623";
inline constexpr char kChannelSetMagic[] = "KELOTRENDFILEONE20140623";
inline constexpr char kEndLine[] = "12345678";
constexpr std::size_t kEndLineStored = 10;
constexpr std::int32_t kHeaderCode = 1000;
constexpr std::int32_t kMaxSegments = 9999;  // the file line's four-character count

struct tagSegmentSnapshot {
  tagTrendHead head;
  std::vector<int> slots;  // the store record of each written channel, in display order
  int minute = 0, second = 0, millisecond = 0;
  std::int32_t periodMs = 0;
};

// The enabled records in display order (order, then record number) with their settings.
tagSegmentSnapshot TakeSegmentSnapshot(const CTrend& trend);
// Samples from first to last, running over the ring's end when first > last.
std::int32_t SegmentSampleCount(std::int32_t first, std::int32_t last);
// "KELOTRENDFILE20140623,1000,%4d" with its stored line feed.
std::string TrendFileLine(std::int32_t segments);
// Segment header, time line and head of segment d starting at stored offset `start`, for m
// samples a channel; the end offset field takes the form that reads back as the true end.
bool BuildSegmentHead(std::int64_t start, std::int32_t d, const tagSegmentSnapshot& s, const std::string& timeLine,
                      std::int32_t m, std::string& out);
std::string SegmentTimeLine(const tagSegmentSnapshot& s, std::int32_t m);
// Appends count samples of ring k from index first on (little-endian int32, untranslated).
void AppendRingSamples(int k, std::int32_t first, std::int32_t count, std::string& out);
// The header of a segment re-emitted at a new place: d and the end offset that fits.
bool BuildSegmentHeader(std::int64_t start, std::int32_t d, std::int64_t restBytes, std::string& out);

}  // namespace osci_files
