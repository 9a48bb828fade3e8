/*
 * Checks a name against forbidden characters and strips its outer spaces.
 */
#include "app/model/file_name_rule.h"

bool IsValidFileName(const std::string& text) {
  if (text.find_first_of(",\\/:*?\"<>|") != std::string::npos) return false;
  // An empty text needs its own test, since the search finds nothing there either.
  return text.empty() || text.find_first_not_of('.') != std::string::npos;
}

std::string TrimSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
