#pragma once
// INI profile files with the semantics the settings and language files rely on: sections and
// keys match case-insensitively, the first match wins, a missing file or key gives the
// default, blanks around a value are dropped, a write changes only its own line (or appends
// the key to its section, or the section to the file) and keeps every other byte, and the file
// is replaced atomically. UTF-8 text; a byte-order mark at the start is accepted and kept.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// maxLen > 0 cuts the value to at most maxLen bytes (never inside a UTF-8 sequence).
std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& def,
                             std::size_t maxLen = 0);
// Leading blanks, an optional sign and decimal digits; anything else gives the digits read so
// far (0 when there are none); a missing key, or one with an empty value, gives def. Values
// beyond the range of int are clamped.
int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int def);
// True once the file on disk holds the new value.
bool WriteProfileString(const std::string& path, const std::string& section,
                        const std::string& key, const std::string& value);
// True when the section holds the key (even with an empty value).
bool HasProfileKey(const std::string& path, const std::string& section, const std::string& key);
// The section's key/value pairs in file order (first occurrence of the section).
std::vector<std::pair<std::string, std::string>> GetProfileSection(const std::string& path,
                                                                   const std::string& section);

// Temporary files and folders that rewrites leave beside their target while they work (this
// profile's ".<file>.tmpXXXXXX" and the file library's ".kv-XXXXXX"). A writer holds an exclusive
// lock on its temporary from creation until it is renamed into place or removed, so a temporary
// is stale when nobody holds its lock and its status has not changed for kStaleTempMs (which
// covers the instant between its creation and its writer taking the lock). Time is read from
// WallEpochMs, so a test clock decides the age.
constexpr std::int64_t kStaleTempMs = 60'000;
bool IsStaleTemp(const std::string& path);
// Removes the stale temporaries directly in folder whose name is prefix followed by exactly six
// letters or digits: regular files itself, folders only through removeFolder (none when it is
// empty). Symbolic links and every other name are left alone. Returns how many were removed.
int SweepStaleTemps(const std::string& folder, const std::string& prefix,
                    const std::function<bool(const std::string&)>& removeFolder = {});

}  // namespace platform
