#pragma once
// A file replaced whole, written in pieces: the bytes go to a temporary file beside the target,
// which is synced and renamed over it (or, for a name that must not be taken, linked to it) only
// when everything is written. A writer that is dropped before Commit leaves the target as it was.
#include <string>
#include <string_view>

namespace osci_files {

class CReplaceStream {
 public:
  CReplaceStream() = default;
  ~CReplaceStream();
  CReplaceStream(const CReplaceStream&) = delete;
  CReplaceStream& operator=(const CReplaceStream&) = delete;

  bool Open(const std::string& path);
  bool Write(std::string_view bytes);
  // Renames over the target; false (target untouched) on any failure so far.
  bool Commit();
  // Gives the file the name path only if nothing has it yet; sets taken when a file was there.
  bool CommitNew(const std::string& path, bool& taken);

 private:
  void Drop();
  int m_fd = -1;
  bool m_ok = false;
  std::string m_path;
  std::string m_temp;
};

}  // namespace osci_files
