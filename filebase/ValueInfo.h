#pragma once
// One record of the record files: up to 60 strings and up to 60 signed 32-bit values. What they
// mean is fixed by the writer of each file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tagValueInfo {
  static constexpr int kMaxStrings = 60;
  static constexpr int kMaxValues = 60;

  std::int32_t nStrings = 0;
  std::array<std::string, kMaxStrings> strings;
  // An untouched record carries eight zero values.
  std::int32_t nValues = 8;
  std::array<std::int32_t, kMaxValues> values{};
};

// Equal: the same counts, the first nValues values and the first nStrings strings (case matters).
bool IsSameRecord(const tagValueInfo& a, const tagValueInfo& b);

// The records of one file in file order. Each record is shared, so a list handed out as a
// snapshot stays valid and unchanged while the file goes on growing.
using CValueList = std::vector<std::shared_ptr<tagValueInfo>>;
