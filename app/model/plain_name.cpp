/*
 * Checks a name byte by byte against fixed ASCII ranges, so the locale has no influence and
 * non-ASCII letters are refused.
 */
#include "app/model/plain_name.h"

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}
