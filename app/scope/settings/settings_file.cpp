/*
 * Moves whole settings files between disk and memory, with a size limit on reading and an
 * all-or-nothing replacement on writing.
 */
#include "app/scope/settings/settings_file.h"

#include "app/scope/files/replace_stream.h"

#include <fstream>
#include <iterator>

namespace osci_settings {

enReadResult ReadSettingsFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return enReadResult::Missing;
  std::string data;
  char buf[4096];
  // The last, short block fails the read but still has a count, so gcount keeps it from being
  // lost.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.append(buf, static_cast<std::size_t>(in.gcount()));
    if (data.size() > kMaxSettingsFileBytes) return enReadResult::Refused;
  }
  if (in.bad()) return enReadResult::Missing;
  bytes = std::move(data);
  return enReadResult::Ok;
}

bool ReplaceSettingsFile(const std::string& path, const std::string& bytes) {
  osci_files::CReplaceStream out;
  return out.Open(path) && out.Write(bytes) && out.Commit();
}

}  // namespace osci_settings
