#pragma once
// Reading and replacing the oscilloscope's small settings files whole.
#include <cstddef>
#include <string>

namespace osci_settings {

// Settings files are a few kilobytes at most; anything longer is not one of them.
constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

enum class enReadResult { Ok, Missing, Refused };

// The whole file; Missing when it cannot be opened, Refused when it is longer than the limit.
enReadResult ReadSettingsFile(const std::string& path, std::string& bytes);
// The file replaced by bytes through a temporary beside it; false leaves it as it was.
bool ReplaceSettingsFile(const std::string& path, const std::string& bytes);

}  // namespace osci_settings
