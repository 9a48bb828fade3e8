// Any bytes parse as a project text or are refused, with every name a safe folder name; a text
// in the form the library writes reads back as exactly the project it came from.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "filebase/file_names.h"
#include "filebase/project_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  filebase::ProjectText t;
  const auto r = filebase::ParseProjectText(reinterpret_cast<const char*>(data), size, t);
  if (r != filebase::ProjectTextResult::Ok) return 0;
  if (!filebase::IsSafeName(t.name)) std::abort();
  std::vector<const tagConverterInfo*> entries;
  for (const auto& e : t.entries) {
    if (!filebase::IsSafeName(e.name)) std::abort();
    entries.push_back(&e);
  }
  const std::string text = filebase::FormatProjectText(t.name, t.maxNum, t.date, entries);
  // A corrupt text may hold fields that would not survive being written again (the library then
  // refuses to save it); one in the written form must read back whole.
  const bool canonical = text.size() <= size && std::equal(text.begin(), text.end(), data);
  if (canonical && !filebase::ProjectTextReadsBack(text, t.name, t.maxNum, entries)) std::abort();
  filebase::ProjectText again;
  if (filebase::ProjectTextReadsBack(text, t.name, t.maxNum, entries) &&
      (filebase::ParseProjectText(text.data(), text.size(), again) != filebase::ProjectTextResult::Ok ||
       again.date != t.date || again.entries.size() != t.entries.size()))
    std::abort();
  return 0;
}
