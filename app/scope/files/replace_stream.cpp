/*
 * Collects a file's bytes under a temporary name and gives them the real name only after a sync.
 * The order is Open, then Write as often as needed, then Commit or CommitNew. A failed write
 * clears m_ok, so that later writes and the commit refuse as well.
 */
#include "app/scope/files/replace_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "filebase/durable_file.h"
#include "filebase/file_names.h"

namespace osci_files {
namespace {

std::string FolderOf(const std::string& path) {
  std::string folder;
  return filebase::FolderOfPath(path, folder) ? folder : std::string(".");
}

}  // namespace

CReplaceStream::~CReplaceStream() { Drop(); }

// After a successful commit m_fd is -1, so the destructor's call removes nothing.
void CReplaceStream::Drop() {
  if (m_fd >= 0) {
    close(m_fd);
    unlink(m_temp.c_str());
  }
  m_fd = -1;
  m_ok = false;
}

bool CReplaceStream::Open(const std::string& path) {
  Drop();
  m_path = path;
  // The temporary file shares the target's folder because rename and link work only within one
  // file system.
  std::string pattern = FolderOf(path) + "/.kv-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  m_fd = mkostemp(name.data(), O_CLOEXEC);
  if (m_fd < 0) return false;
  m_temp.assign(name.data());
  struct stat st {};
  // mkostemp creates the file with mode 0600, so the old file's mode, or 0644 for a new one, has
  // to be set explicitly.
  fchmod(m_fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  m_ok = true;
  return true;
}

bool CReplaceStream::Write(std::string_view bytes) {
  if (!m_ok) return false;
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = write(m_fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      m_ok = false;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool CReplaceStream::Commit() {
  const bool ok = m_ok && fsync(m_fd) == 0 && rename(m_temp.c_str(), m_path.c_str()) == 0;
  if (!ok) {
    Drop();
    return false;
  }
  close(m_fd);
  m_fd = -1;
  m_ok = false;
  filebase::SyncFolder(FolderOf(m_path));
  return true;
}

bool CReplaceStream::CommitNew(const std::string& path, bool& taken) {
  taken = false;
  if (!m_ok || fsync(m_fd) != 0) {
    Drop();
    return false;
  }
  // Unlike rename, link fails when the name exists. On EEXIST the temporary file stays open, so
  // the caller can try another name.
  if (link(m_temp.c_str(), path.c_str()) != 0) {
    taken = errno == EEXIST;
    if (!taken) Drop();
    return false;
  }
  unlink(m_temp.c_str());
  close(m_fd);
  m_fd = -1;
  m_ok = false;
  filebase::SyncFolder(FolderOf(path));
  return true;
}

}  // namespace osci_files
