#pragma once
// A file's result as the loader returns it (copied by value).
#include <string>

struct tagLoadResult {
  std::string path;     // full path of the file, as added
  std::string message;  // a language key; the reader replaces it by a text after dispatch
  unsigned char ok = 0;  // 1 when the file was read (and, once dispatched, parsed)
  unsigned char reserved = 0;
};

// The loader's message keys; each is defined in every language file.
inline constexpr const char* KVLOAD_MSG_OK = "IDS_KVLoadData_str1";
inline constexpr const char* KVLOAD_MSG_MISSING = "IDS_KVLoadData_str2";
inline constexpr const char* KVLOAD_MSG_UNREADABLE = "IDS_KVLoadData_str3";
inline constexpr const char* KVLOAD_MSG_BAD_ENCODING = "IDS_KVLoadData_str4";
inline constexpr const char* KVLOAD_MSG_BAD_QUOTING = "IDS_KVLoadData_str5";
