#pragma once
// The channel description shared by a trend segment and the channel-set file: lines 1 to 8,
// blocks 1 to 18, the description lines and the comment line. Kept apart from the store, so a
// file is read and checked whole before anything the user sees changes.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scope/files/lf_codec.h"
#include "platform/wintypes.h"

namespace osci_files {

constexpr int kMaxHeadChannels = 20;
constexpr int kTextField = 319;  // characters of a description or comment, and of its padding
constexpr std::size_t kModelUnits = 255;

struct tagTrendChannelHead {
  std::string model;      // UTF-8
  std::string version;    // UTF-8
  std::int32_t driveNo = 0;
  std::string driveName;  // UTF-8; empty when the drive is not in the project
  std::int32_t linkType = 0;
  std::int32_t row = 0;
  std::int32_t reg = 0;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t scaleMin = 0;
  std::int32_t scaleMax = 0;
  float factor = 0.0f;
  std::int32_t radix = 10;
  std::int32_t invert = 0;
  COLORREF colour = 0;
  std::int32_t penWidth = 1;
  std::int32_t penStyle = 0;
  std::int32_t bit = 0;
  std::u16string desc;
};

struct tagTrendHead {
  std::vector<tagTrendChannelHead> channels;
  float span = 10.0f;  // first value of blocks 13 and 14
  std::u16string comment;
};

// Writes lines 1 to 8 through the comment line.
void PutTrendHead(CLfWriter& w, const tagTrendHead& head);
// Reads n channels; false when a line or block is missing or a field is out of its range.
bool ReadTrendHead(CLfReader& r, int n, tagTrendHead& head);

// "%d:%d:%d:" of minute, second and millisecond, and its reader (a trailing colon is ignored).
std::string FormatTimeText(int minute, int second, int millisecond);
bool ParseTimeFields(const std::string& text, int& minute, int& second, int& millisecond);
// Fields of a line split at every comma.
std::vector<std::string> SplitFields(const std::string& line);
// A whole "%d" field.
bool ParseInt(const std::string& text, std::int32_t& v);

}  // namespace osci_files
