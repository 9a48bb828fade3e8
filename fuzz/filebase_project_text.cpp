// Any bytes parse as a project text or are refused, with every name a safe folder name; a text
// that is taken is in the very form the library writes and reads back as the project it came from.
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
  // Only a text that parses whole is taken: it is exactly what writing the project again gives
  // (bytes behind it are left over from an older text), and it reads back whole.
  const bool canonical =
      text.size() <= size && std::equal(text.begin(), text.end(), reinterpret_cast<const char*>(data));
  if (!canonical || t.storedCount != static_cast<std::int32_t>(t.entries.size())) std::abort();
  if (!filebase::ProjectTextReadsBack(text, t.name, t.maxNum, entries)) std::abort();
  filebase::ProjectText again;
  if (filebase::ProjectTextReadsBack(text, t.name, t.maxNum, entries) &&
      (filebase::ParseProjectText(text.data(), text.size(), again) != filebase::ProjectTextResult::Ok ||
       again.date != t.date || again.entries.size() != t.entries.size()))
    std::abort();
  return 0;
}
