#pragma once
// A trend segment or channel-set file read and checked whole, then put into the chart and the
// store in one step: a refused file leaves the shown recording as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scope/files/trend_head.h"

class CTrend;

namespace osci_files {

struct tagLoadedChannels {
  tagTrendHead head;
  std::vector<int> rows;         // the bound row of each channel
  std::vector<std::string> names;  // drive name, a backslash, the named row's signal name
  int minute = 0, second = 0, millisecond = 0;
  std::int32_t periodMs = 0;
};

struct tagLoadedSegment {
  tagLoadedChannels channels;
  std::int32_t samples = 0;  // m, a channel
  std::string sampleBytes;   // n x m little-endian int32
  std::int32_t headerCode = 0;
  std::int32_t segments = 0;
};

// 0, or -1 with out unusable. requireMagic: the file line must name a trend file.
int ReadTrendSegmentFile(const std::string& path, std::int32_t k, bool requireMagic, tagLoadedSegment& out);
// The same from stored bytes in memory (the fuzz target's way in).
int ReadTrendSegmentBytes(const std::string& bytes, std::int32_t k, bool requireMagic, tagLoadedSegment& out);
int ReadChannelSetBytes(const std::string& bytes, tagLoadedChannels& out);

// Binds every channel to its signal row; false (after the register message where one is due)
// when one cannot be bound.
bool BindLoadedChannels(tagLoadedChannels& c);
// Resets the chart and puts the channels (and samples) in.
void CommitChannels(CTrend& trend, const tagLoadedChannels& c);

}  // namespace osci_files
