// Placeholder until the profile functions land.
#include "platform/profile.h"
namespace platform {
std::string GetProfileString(const std::string&, const std::string&, const std::string&, const std::string& def, std::size_t) { return def; }
int GetProfileInt(const std::string&, const std::string&, const std::string&, int def) { return def; }
bool WriteProfileString(const std::string&, const std::string&, const std::string&, const std::string&) { return false; }
bool HasProfileKey(const std::string&, const std::string&, const std::string&) { return false; }
std::vector<std::pair<std::string, std::string>> GetProfileSection(const std::string&, const std::string&) { return {}; }
}  // namespace platform
