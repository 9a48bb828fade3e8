/*
 * Checks names byte by byte before joining them to a parent, so a name cannot add path levels or
 * climb out through dots.
 */
#include "filebase/file_names.h"

namespace filebase {

bool IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  bool onlyDots = true;
  for (char ch : name) {
    // Unsigned, so UTF-8 bytes above 0x7F are not taken for control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    if (c != '.') onlyDots = false;
  }
  return !onlyDots;
}

bool ChildPath(const std::string& parent, const std::string& name, std::string& out) {
  if (parent.empty() || !IsSafeName(name)) return false;
  out = parent;
  if (out.back() != '/') out += '/';
  out += name;
  return true;
}

bool FolderOfPath(const std::string& path, std::string& folder) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // For "/a" the slash itself is the folder; cutting there would leave nothing.
  folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return true;
}

}  // namespace filebase
