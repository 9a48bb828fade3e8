#pragma once
// The project text, the payload of a project file (UTF-8, at most 4096 bytes):
//   "/*/" name "/*/" maxNum "/*/" date "/*/" count "/*//&/" { entry "/&/" } "/*/"
// with every entry "/^/" field "/^/" field ... "/^/" (thirteen fields).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filebase/ConverterInfo.h"

namespace filebase {

constexpr std::size_t kProjectTextLimit = 4096;

struct ProjectText {
  std::string name;
  std::string maxNum;
  std::int32_t date = 0;
  std::int32_t storedCount = 0;  // as written; a text is taken only when it matches the number of entries
  std::vector<tagConverterInfo> entries;
};

enum class ProjectTextResult {
  Ok,
  Malformed,  // a separator missing or beyond offset 4093, no drive section, or a text that does
              // not parse whole (a field too many or too few, a count that disagrees with the
              // entries, a number not in plain decimal)
  BadName,    // the project name or a drive name cannot stand as a folder name
};

// Formats the text of a header and entries (no length limit applied here).
std::string FormatProjectText(const std::string& name, const std::string& maxNum, std::int32_t date,
                              const std::vector<const tagConverterInfo*>& entries);
// Reads the first 4096 bytes of data; bytes behind the final "/*/" are ignored. Everything before
// them must be exactly the text FormatProjectText makes of what was read.
ProjectTextResult ParseProjectText(const char* data, std::size_t size, ProjectText& out);
// True when text fits the limit and reads back as exactly the header and entries it came from
// (no field holds a separator that would split it).
bool ProjectTextReadsBack(const std::string& text, const std::string& name, const std::string& maxNum,
                          const std::vector<const tagConverterInfo*>& entries);

}  // namespace filebase
