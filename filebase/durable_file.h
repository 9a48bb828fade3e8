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

// Flushes the file's data (and, unless dataOnly, its metadata) to the disk; a flush that a signal
// interrupted is made again.
bool SyncFile(int fd, bool dataOnly = false);

// Syncs the folder itself, so that a create, rename or delete inside it survives a power loss.
bool SyncFolder(const std::string& folder);

// Creates the folder when it is missing (its parent must exist). True when a real folder is
// there: a symbolic link, even to a folder, is not one (linked is then set), so nothing is ever
// written through a link to a place outside the folder the caller meant.
bool MakeFolder(const std::string& folder);
bool MakeFolder(const std::string& folder, bool& linked);
bool IsLink(const std::string& path);

// An exclusive advisory lock on the open file; false when another object holds one (a refusal
// is taken for real only when it lasts about 10 ms: see the definition).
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
// True when path still names the file open as fd: false once that file was removed, moved away
// or replaced by another file, whose writes would otherwise land where nobody reads them again.
bool NamesOpenFile(const std::string& path, int fd);
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);  // a real folder, not a link to one

// Copies a file as stored, replacing the target atomically and keeping the source's last-write
// time. Refuses (false) a target that is the source or is held open by another object.
bool CopyFileAtomically(const std::string& from, const std::string& to);

// Deletes a folder with everything inside it; symbolic links are removed, never followed.
// A path that is not a folder is left alone. True when nothing is left.
bool RemoveTree(const std::string& folder);

// Removes what interrupted rewrites and copies of this library left in folder: temporary files
// and folders named ".kv-XXXXXX" that nobody works on any more (platform::IsStaleTemp).
void SweepStaleTemps(const std::string& folder);

// Renames a damaged file to "<name>.damaged" (or "<name>.damaged-2", "-3", ...: an earlier one is
// never replaced), so that a fresh file can take its place and nothing is deleted. Gives the new
// path, empty when the file could not be moved.
std::string MoveAsideDamaged(const std::string& path);

// A new folder ".kv-XXXXXX" inside parent, locked (the descriptor is returned in lockFd) until
// the caller closes it, so that no sweep takes it while it is being filled. Empty on failure.
std::string MakeTempFolder(const std::string& parent, int& lockFd);

// Puts the finished folder `from` at `to`: renamed there when nothing (or an empty folder) is
// there, otherwise exchanged with what is there in one step, the old content then deleted.
// False with `to` as it was.
bool PutFolderInPlace(const std::string& from, const std::string& to);

}  // namespace filebase
