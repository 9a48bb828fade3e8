#pragma once
// POSIX file calls that keep what is saved across a crash or a power loss: whole files are
// replaced through a temporary file in the same folder (written, synced, renamed, folder synced),
// and files are locked while an object holds them open, so that one file on disk is open in at
// most one object at a time.
#include <cstddef>
#include <cstdint>
#include <string>

namespace filebase {

// Writes or reads all n bytes at offset; false on any shortfall.
bool WriteAllAt(int fd, const void* data, std::size_t n, std::int64_t offset);
bool ReadAllAt(int fd, void* data, std::size_t n, std::int64_t offset);

// Syncs the folder itself, so that a create, rename or delete inside it survives a power loss.
bool SyncFolder(const std::string& folder);

// Creates the folder when it is missing (its parent must exist). True when a folder is there.
bool MakeFolder(const std::string& folder);

// An exclusive advisory lock on the open file; false when another object holds one.
bool TryLockFile(int fd);

// Stamps the file's last-write time from the system clock (platform::WallEpochMs), so that the
// day ring's staleness test follows the clock that the rest of the system uses.
void StampWriteTime(int fd);
// The last-write time in epoch milliseconds, -1 when it cannot be read.
std::int64_t LastWriteMs(int fd);
std::int64_t LastWriteMsAt(const std::string& path);

// Writes data into a new locked temporary file beside path and renames it over path. On success
// returns the new file's descriptor, still open and locked (closed instead when keepOpen is
// false, then 0 is returned); -1 on failure, with path untouched. writeMs >= 0 gives the
// last-write time to keep (a copy keeps its source's), otherwise the clock's time is stamped.
int ReplaceFileAtomically(const std::string& path, const void* data, std::size_t n, bool keepOpen,
                          std::int64_t writeMs = -1);

// Creates path with the given content only when nothing is there yet; the file appears whole or
// not at all. Returns the locked descriptor, -1 on failure; sets exists when path was taken.
int CreateFileExclusive(const std::string& path, const void* data, std::size_t n, bool& exists);

// True when an object of this or another process holds path open (its lock is taken).
bool IsFileBusy(const std::string& path);
// True when both paths name the same existing file or folder.
bool IsSameFile(const std::string& a, const std::string& b);
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);  // a real folder, not a link to one

// Copies a file as stored, replacing the target atomically and keeping the source's last-write
// time. Refuses (false) a target that is the source or is held open by another object.
bool CopyFileAtomically(const std::string& from, const std::string& to);

// Deletes a folder with everything inside it; symbolic links are removed, never followed.
// A path that is not a folder is left alone. True when nothing is left.
bool RemoveTree(const std::string& folder);

}  // namespace filebase
