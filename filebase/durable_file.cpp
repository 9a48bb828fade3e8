#include "filebase/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filebase/file_names.h"
#include "platform/clock.h"
#include "platform/profile.h"

namespace filebase {
namespace {

std::string FolderOrDot(const std::string& path) {
  std::string folder;
  return FolderOfPath(path, folder) ? folder : std::string(".");
}

// A temporary file in the same folder as path, so that the rename cannot cross file systems.
int MakeTempBeside(const std::string& path, std::string& tempPath) {
  tempPath = FolderOrDot(path) + "/.kv-XXXXXX";
  std::vector<char> name(tempPath.begin(), tempPath.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  tempPath.assign(name.data());
  return fd;
}

timespec ToTimespec(std::int64_t ms) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000L;
    --ts.tv_sec;
  }
  return ts;
}

void SetWriteTime(int fd, std::int64_t ms) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = ToTimespec(ms);
  futimens(fd, times);
}

bool IsSameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::int64_t StatWriteMs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// A replacement keeps the mode of the file it replaces; a new file is readable by everyone, as
// a file the user saves would be.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

// A locked temporary file holding data, synced; -1 on failure (nothing left behind).
int WriteTemp(const std::string& path, const void* data, std::size_t n, std::int64_t writeMs,
              std::string& tempPath) {
  const int fd = MakeTempBeside(path, tempPath);
  if (fd < 0) return -1;
  // Locked from the start: the lock is what tells a sweep that this temporary is still in work.
  bool ok = TryLockFile(fd) && fchmod(fd, ModeFor(path)) == 0 && WriteAllAt(fd, data, n, 0);
  if (ok) {
    SetWriteTime(fd, writeMs >= 0 ? writeMs : platform::WallEpochMs());
    ok = SyncFile(fd);
  }
  if (!ok) {
    close(fd);
    unlink(tempPath.c_str());
    return -1;
  }
  return fd;
}

bool RemoveTreeAt(int parentFd, const char* name) {
  const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  bool ok = true;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      ok = RemoveTreeAt(fd, e->d_name) && ok;
    } else if (unlinkat(fd, e->d_name, 0) != 0) {
      ok = false;
    }
  }
  closedir(dir);
  return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

}  // namespace

bool WriteAllAt(int fd, const void* data, std::size_t n, std::int64_t offset) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = pwrite(fd, p, n, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    offset += w;
  }
  return true;
}

bool ReadAllAt(int fd, void* data, std::size_t n, std::int64_t offset) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    offset += r;
  }
  return true;
}

bool SyncFile(int fd, bool dataOnly) {
  while ((dataOnly ? fdatasync(fd) : fsync(fd)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = SyncFile(fd);
  close(fd);
  return ok;
}

bool MakeFolder(const std::string& folder) {
  bool linked = false;
  return MakeFolder(folder, linked);
}

bool MakeFolder(const std::string& folder, bool& linked) {
  linked = false;
  if (mkdir(folder.c_str(), 0755) == 0) {
    SyncFolder(FolderOrDot(folder));
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return false;
  linked = S_ISLNK(st.st_mode);
  return S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool TryLockFile(int fd) {
  // The kernel drops a closed file's lock only with the last reference to it, and whatever looks
  // at a process's descriptors (a /proc/<pid>/fd reader, a killed process's files being released)
  // holds one for a moment after the close has returned. A file this very process has just
  // closed would then read as held by another object; a refusal is believed only once it lasts.
  constexpr int kRefusalsBelieved = 50;
  constexpr timespec kPause{0, 200'000};
  for (int refused = 0;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || ++refused >= kRefusalsBelieved) return false;
    nanosleep(&kPause, nullptr);
  }
}

void StampWriteTime(int fd) { SetWriteTime(fd, platform::WallEpochMs()); }

std::int64_t LastWriteMs(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? StatWriteMs(st) : -1;
}

std::int64_t LastWriteMsAt(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? StatWriteMs(st) : -1;
}

int ReplaceFileAtomically(const std::string& path, const void* data, std::size_t n, bool keepOpen,
                          std::int64_t writeMs) {
  std::string tempPath;
  const int fd = WriteTemp(path, data, n, writeMs, tempPath);
  if (fd < 0) return -1;
  if (rename(tempPath.c_str(), path.c_str()) != 0) {
    close(fd);
    unlink(tempPath.c_str());
    return -1;
  }
  SyncFolder(FolderOrDot(path));
  if (keepOpen) return fd;
  close(fd);
  return 0;
}

int CreateFileExclusive(const std::string& path, const void* data, std::size_t n, bool& exists) {
  exists = false;
  std::string tempPath;
  const int fd = WriteTemp(path, data, n, -1, tempPath);
  if (fd < 0) return -1;
  // link() refuses an existing name, so a file that appeared meanwhile is never replaced.
  const int linked = link(tempPath.c_str(), path.c_str());
  const int linkErr = errno;
  unlink(tempPath.c_str());
  if (linked == 0) {
    SyncFolder(FolderOrDot(path));
    return fd;
  }
  close(fd);
  exists = linkErr == EEXIST;
  if (exists || (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != ENOSYS)) return -1;
  // A file system without hard links (a FAT stick): create in place, exclusively.
  const int direct = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (direct < 0) {
    exists = errno == EEXIST;
    return -1;
  }
  if (!TryLockFile(direct) || !WriteAllAt(direct, data, n, 0) || !SyncFile(direct)) {
    close(direct);
    unlink(path.c_str());
    return -1;
  }
  SyncFolder(FolderOrDot(path));
  return direct;
}

bool IsFileBusy(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = !TryLockFile(fd);
  close(fd);
  return busy;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && IsSameNode(sa, sb);
}

bool NamesOpenFile(const std::string& path, int fd) {
  struct stat named {}, held {};
  return stat(path.c_str(), &named) == 0 && fstat(fd, &held) == 0 && IsSameNode(named, held);
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  if (IsSameFile(from, to) || IsFileBusy(to)) return false;
  const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::vector<char> bytes;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    ok = ReadAllAt(fd, bytes.data(), bytes.size(), 0);
  }
  close(fd);
  return ok && ReplaceFileAtomically(to, bytes.data(), bytes.size(), false, StatWriteMs(st)) == 0;
}

bool RemoveTree(const std::string& folder) {
  if (!IsFolder(folder)) return !PathExists(folder);
  std::string parent;
  std::string name = folder;
  if (FolderOfPath(folder, parent)) {
    name = folder.substr(folder.rfind('/') + 1);
  } else {
    parent = ".";
  }
  const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return false;
  const bool ok = RemoveTreeAt(parentFd, name.c_str());
  SyncFile(parentFd);
  close(parentFd);
  return ok;
}

void SweepStaleTemps(const std::string& folder) {
  if (platform::SweepStaleTemps(folder, ".kv-", [](const std::string& path) { return RemoveTree(path); }) > 0)
    SyncFolder(folder);
}

std::string MoveAsideDamaged(const std::string& path) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
    // RENAME_NOREPLACE: a damaged file moved aside earlier is never replaced by a later one.
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      SyncFolder(FolderOrDot(path));
      return aside;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without RENAME_NOREPLACE: link() refuses an existing name just as well.
    if (link(path.c_str(), aside.c_str()) == 0) {
      unlink(path.c_str());
      SyncFolder(FolderOrDot(path));
      return aside;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string MakeTempFolder(const std::string& parent, int& lockFd) {
  lockFd = -1;
  std::string pattern = (parent.empty() ? std::string(".") : parent) + "/.kv-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  lockFd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // mkdtemp makes the folder private; it becomes a project folder like any other.
  if (lockFd < 0 || !TryLockFile(lockFd) || fchmod(lockFd, 0755) != 0) {
    if (lockFd >= 0) close(lockFd);
    lockFd = -1;
    rmdir(pattern.c_str());
    return {};
  }
  return pattern;
}

bool PutFolderInPlace(const std::string& from, const std::string& to) {
  const std::string parent = FolderOrDot(to);
  if (rename(from.c_str(), to.c_str()) == 0) {
    SyncFolder(parent);
    return true;
  }
  if (errno != ENOTEMPTY && errno != EEXIST) return false;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    SyncFolder(parent);
    RemoveTree(from);
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the exchange: the old folder steps aside first, for as short a time
  // as two renames take.
  int lock = -1;
  const std::string aside = MakeTempFolder(FolderOrDot(from), lock);
  if (aside.empty()) return false;
  bool ok = rename(to.c_str(), aside.c_str()) == 0;
  if (ok && rename(from.c_str(), to.c_str()) != 0) {
    rename(aside.c_str(), to.c_str());
    ok = false;
  }
  close(lock);
  SyncFolder(parent);
  if (ok) {
    RemoveTree(aside);
  } else {
    rmdir(aside.c_str());
  }
  return ok;
}

}  // namespace filebase
