// Any bytes read as the colour settings file, the scale/radix file or the signal range file (for
// tables of 0 to 3 rows) give either a refusal or values within their columns, and what was read
// writes back as the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/scope/settings/color_set_file.h"
#include "app/scope/settings/signal_row_file.h"

using namespace osci_settings;

namespace {

void CheckRows(const std::string& bytes, const tagRowFormat& f) {
  for (int count = 0; count <= 3; ++count) {
    std::vector<tagRowValues> rows;
    if (!DecodeRowFile(bytes, f, count, rows)) continue;
    if (rows.size() != static_cast<std::size_t>(count)) std::abort();
    for (const tagRowValues& r : rows)
      if (r.first < f.firstMin || r.first > f.firstMax || r.second < f.secondMin || r.second > f.secondMax)
        std::abort();
    std::vector<tagRowValues> back;
    if (!DecodeRowFile(EncodeRowFile(f, rows), f, count, back)) std::abort();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (back[i].first != rows[i].first || back[i].second != rows[i].second) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tagOsciColorSet s;
  if (DecodeColorSet(bytes, s)) {
    std::string again;
    tagOsciColorSet back;
    if (EncodeColorSet(s, again)) {
      if (!DecodeColorSet(again, back)) std::abort();
      if (back.crBackground != s.crBackground || back.crGrid != s.crGrid || back.bAutoSave != s.bAutoSave ||
          back.strSaveDir != s.strSaveDir)
        std::abort();
    }
  }
  CheckRows(bytes, kScaleHexFormat);
  CheckRows(bytes, kMaxMinFormat);
  return 0;
}
