/*
 * Keeps one locked file open and moves payload bytes between it and the caller's buffers. Opening
 * checks both ends of the file and hands the descriptor to Adopt; from then on m_fd, m_path and
 * m_payloadLength describe the file together, and reads and writes rely on them. Payload offset 0
 * lies at file position 16. WriteBaseFile changes the open file itself, while ReplaceBaseFile puts
 * a new file in its place and the object goes on with the new descriptor.
 */
#include "filebase/FileBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "filebase/durable_file.h"

using namespace filebase;

const char CFileBase::kMagic[kMagicLength + 1] = "KELO_VANTIX_FILE";

namespace {

// Both magics together, 32 bytes: the size of a file with an empty payload.
constexpr int kFrame = 2 * CFileBase::kMagicLength;

bool IsMagic(const char* p) { return std::memcmp(p, CFileBase::kMagic, CFileBase::kMagicLength) == 0; }

}  // namespace

CFileBase::CFileBase() = default;

CFileBase::~CFileBase() { CloseBaseFile(); }

// Takes over fd without closing an earlier one, so the caller must have dealt with the old m_fd
// first.
void CFileBase::Adopt(int fd, int payloadLength) {
  m_fd = fd;
  m_payloadLength = payloadLength;
  m_open = true;
  m_fault = tagOpenFault::FAULT_NONE;
}

enErrorMessage CFileBase::Refuse(enErrorMessage result, tagOpenFault::Kind fault) {
  m_fault = fault;
  return result;
}

enErrorMessage CFileBase::OpenBaseFile(const std::string& path) {
  bool torn = false;
  return OpenContainer(path, false, torn);
}

enErrorMessage CFileBase::OpenContainer(const std::string& path, bool acceptTornTail, bool& tornTail, bool create) {
  // The previous file is closed before anything is tried, so a failed open leaves the object
  // closed.
  CloseBaseFile();
  m_complement = true;
  tornTail = false;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    char empty[kFrame];
    std::memcpy(empty, kMagic, kMagicLength);
    std::memcpy(empty + kMagicLength, kMagic, kMagicLength);
    bool exists = false;
    fd = CreateFileExclusive(path, empty, sizeof empty, exists);
    if (fd >= 0) {
      m_path = path;
      Adopt(fd, 0);
      return EM_SUCCESS;
    }
    // When exists is set, the file appeared between the failed open and the exclusive create; it
    // is then opened and checked like an older file.
    if (!exists) return Refuse(EM_CREATE_FAILED, tagOpenFault::FAULT_NOT_CREATABLE);
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (fd < 0) return Refuse(EM_OPEN_FAILED, tagOpenFault::FAULT_UNREADABLE);
  if (!TryLockFile(fd)) {
    close(fd);
    return Refuse(EM_OPEN_FAILED, tagOpenFault::FAULT_BUSY);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Refuse(EM_OPEN_FAILED, tagOpenFault::FAULT_UNREADABLE);
  }
  const std::int64_t size = st.st_size;
  char head[kMagicLength];
  char tail[kMagicLength];
  // The INT_MAX bound also covers the torn case, where the payload is size - 16, so both casts
  // below fit an int.
  bool ok = size >= kMagicLength && size - kMagicLength <= INT_MAX && ReadAllAt(fd, head, kMagicLength, 0) &&
            IsMagic(head);
  int payload = 0;
  if (ok) {
    // Below 32 bytes the magics would overlap: in a 16-byte file the head would also pass as the
    // tail. Such a file is torn with payload 0, or refused.
    if (size >= kFrame && ReadAllAt(fd, tail, kMagicLength, size - kMagicLength) && IsMagic(tail)) {
      payload = static_cast<int>(size - kFrame);
    } else if (acceptTornTail) {
      tornTail = true;
      payload = static_cast<int>(size - kMagicLength);
    } else {
      ok = false;
    }
  }
  if (!ok) {
    close(fd);
    return Refuse(EM_BAD_FORMAT, tagOpenFault::FAULT_NOT_CONTAINER);
  }
  m_path = path;
  Adopt(fd, payload);
  return EM_SUCCESS;
}

void CFileBase::CloseBaseFile() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_open = false;
  m_payloadLength = 0;
  m_complement = true;
}

// Complementing is its own inverse (0x4B becomes 0xB4 and back), so reading and writing share
// this.
void CFileBase::Change(char* buffer, int count) const {
  if (!m_complement || buffer == nullptr) return;
  for (int i = 0; i < count; ++i) buffer[i] = static_cast<char>(~static_cast<unsigned char>(buffer[i]));
}

enErrorMessage CFileBase::ReadBaseFile(char* buffer, int offset, int count) {
  if (!m_open) return EM_NOT_OPEN;
  // Subtracting keeps offset + count from overflowing: with a payload of 100, offset 90 allows a
  // count up to 10.
  if (buffer == nullptr || offset < 0 || count < 0 || offset > m_payloadLength - count) return EM_BAD_ARGUMENT;
  if (!ReadAllAt(m_fd, buffer, static_cast<std::size_t>(count), kMagicLength + static_cast<std::int64_t>(offset)))
    return EM_OPEN_FAILED;
  Change(buffer, count);
  return EM_SUCCESS;
}

bool CFileBase::NamesOpenFile() const { return m_open && filebase::NamesOpenFile(m_path, m_fd); }

enErrorMessage CFileBase::WriteBaseFile(const char* buffer, int offset, int count) {
  if (!m_open) return EM_NOT_OPEN;
  if (buffer == nullptr || offset < 0 || count < 0) return EM_BAD_ARGUMENT;
  if (!NamesOpenFile()) return EM_NOT_OPEN;
  // An offset past the end is pulled back to it, so no gap arises: with a payload of 100, 20 bytes
  // at offset 500 land at offset 100, file position 116, and the length becomes 120. The overflow
  // test below needs this final offset.
  if (offset > m_payloadLength) offset = m_payloadLength;
  if (count > INT_MAX - kFrame - offset) return EM_BAD_ARGUMENT;
  const bool extends = offset + count > m_payloadLength;
  // The caller's bytes are complemented in a copy, so the caller's buffer is never touched.
  std::vector<char> bytes(buffer, buffer + count);
  Change(bytes.data(), count);
  // The new bytes run over the old trailing magic, so a fresh one must follow them.
  if (extends) bytes.insert(bytes.end(), kMagic, kMagic + kMagicLength);
  const std::int64_t at = kMagicLength + static_cast<std::int64_t>(offset);
  const bool written = WriteAllAt(m_fd, bytes.data(), bytes.size(), at);
  // Stamped after the write, which would otherwise set the time itself.
  if (written) StampWriteTime(m_fd);
  if (!written || !SyncFile(m_fd, true)) {
    if (extends) {
      // Put the old end back, so that a failed append leaves the file as it was.
      const std::int64_t end = kMagicLength + static_cast<std::int64_t>(m_payloadLength);
      if (ftruncate(m_fd, end) == 0 && WriteAllAt(m_fd, kMagic, kMagicLength, end)) SyncFile(m_fd, true);
    }
    return EM_CREATE_FAILED;
  }
  // The length moves only after the sync, because the failure path needs the old one to find the
  // old end.
  if (extends) m_payloadLength = offset + count;
  return EM_SUCCESS;
}

enErrorMessage CFileBase::ReplaceBaseFile(const char* payload, int count) {
  if (!m_open) return EM_NOT_OPEN;
  if (count < 0 || (count > 0 && payload == nullptr) || count > INT_MAX - kFrame) return EM_BAD_ARGUMENT;
  // The new content is renamed over the path: a file that took the place of the open one must
  // not be replaced, and a removed one is not brought back behind the user's back.
  if (!NamesOpenFile()) return EM_NOT_OPEN;
  std::vector<char> bytes;
  bytes.reserve(static_cast<std::size_t>(count) + kFrame);
  bytes.insert(bytes.end(), kMagic, kMagic + kMagicLength);
  if (count > 0) bytes.insert(bytes.end(), payload, payload + count);
  Change(bytes.data() + kMagicLength, count);
  bytes.insert(bytes.end(), kMagic, kMagic + kMagicLength);
  const int fd = ReplaceFileAtomically(m_path, bytes.data(), bytes.size(), true);
  if (fd < 0) return EM_CREATE_FAILED;
  // The old descriptor is closed only once the new file is in place; after a failure the object
  // keeps using it.
  close(m_fd);
  Adopt(fd, count);
  return EM_SUCCESS;
}

enErrorMessage CFileBase::ClearBaseFile() { return ReplaceBaseFile(nullptr, 0); }

enErrorMessage CFileBase::FlushBaseFile() {
  if (!NamesOpenFile()) return EM_NOT_OPEN;
  return SyncFile(m_fd) ? EM_SUCCESS : EM_CREATE_FAILED;
}

int CFileBase::GetFileLength() const { return m_open ? m_payloadLength : -1; }

std::int64_t CFileBase::GetLastWriteMs() const { return m_open ? LastWriteMs(m_fd) : -1; }

enErrorMessage CFileBase::SaveAs(const std::string& path) {
  if (!m_open) return EM_NOT_OPEN;
  if (IsSameFile(m_path, path)) return EM_BAD_ARGUMENT;
  if (IsFileBusy(path)) return EM_OPEN_FAILED;
  // The bytes are copied as stored, magics included, so the complement is not undone here.
  std::vector<char> bytes(static_cast<std::size_t>(m_payloadLength) + kFrame);
  if (!ReadAllAt(m_fd, bytes.data(), bytes.size(), 0)) return EM_OPEN_FAILED;
  return ReplaceFileAtomically(path, bytes.data(), bytes.size(), false, LastWriteMs(m_fd)) == 0 ? EM_SUCCESS
                                                                                               : EM_CREATE_FAILED;
}
