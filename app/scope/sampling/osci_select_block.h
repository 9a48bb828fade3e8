#pragma once
// The oscilloscope selection block of one drive: word i names the channel (from 1, 0 = none)
// that shows the signal whose selection slot is the first row's slot plus i. The Ethernet
// handshake writes it to the drive; serial sampling polls the positions it names. One bounded
// type for both, so that neither can place or read a word beyond the 128 the block holds.
#include <array>
#include <cstdint>

struct tagSignalTable;

constexpr int kOsciSelectWords = 128;

struct tagOsciSelectBlock {
  std::array<std::uint16_t, kOsciSelectWords> words{};
  std::int32_t firstRegister = 0;  // the first row's selection slot: where the block is written
  std::int32_t wordCount = 0;      // words to write: last row's slot - first row's slot + 1, at most 128
};

// The block of drive number driveNo (1-based) from the channel records that name it, in slot order,
// until channelCount channels were placed. A channel whose slot lies outside the block is left
// out (and still counts as placed). False when the table has no rows.
bool BuildOsciSelectBlock(const tagSignalTable& table, int driveNo, int channelCount, tagOsciSelectBlock* block);
