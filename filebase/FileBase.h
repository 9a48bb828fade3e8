#pragma once
// The container that every file of the library is: the 16-byte magic at both ends and, between
// them, the payload stored as the bitwise complement of its bytes.
#include <cstdint>
#include <string>

#include "filebase/ErrorMessage.h"
#include "filebase/OpenFault.h"

class CFileBase {
 public:
  static constexpr int kMagicLength = 16;
  static const char kMagic[kMagicLength + 1];  // "KELO_VANTIX_FILE"

  CFileBase();
  virtual ~CFileBase();
  CFileBase(const CFileBase&) = delete;
  CFileBase& operator=(const CFileBase&) = delete;

  // Opens the container at path, creating it (the magic twice) when no file is there. The file is
  // locked while open: a second object opening it gets EM_OPEN_FAILED.
  enErrorMessage OpenBaseFile(const std::string& path);
  void CloseBaseFile();
  // count payload bytes from offset into buffer, complement undone.
  enErrorMessage ReadBaseFile(char* buffer, int offset, int count);
  // Writes count bytes at offset (an offset beyond the payload appends), complemented on disk, and
  // flushes. A write inside the payload overwrites in place; a write that extends the payload puts
  // the bytes and the trailing magic down in one call, so a torn append leaves every earlier byte.
  //
  // Write, Replace, Clear and Flush give EM_NOT_OPEN, writing nothing, once the path no longer
  // names the file that was opened (removed, moved away or replaced by another file): what they
  // put down would never be read again. The object stays open and reads what it held.
  enErrorMessage WriteBaseFile(const char* buffer, int offset, int count);
  // Replaces the whole payload atomically (temporary file, sync, rename, folder sync).
  enErrorMessage ReplaceBaseFile(const char* payload, int count);
  enErrorMessage ClearBaseFile();
  enErrorMessage FlushBaseFile();
  // Whether the path still names the open file (false while not open).
  bool NamesOpenFile() const;
  int GetFileLength() const;  // the payload length, -1 when not open
  // Copies the container as stored to path, replacing a file there atomically. A target that is
  // this very file gives EM_BAD_ARGUMENT, one held open by another object EM_OPEN_FAILED.
  enErrorMessage SaveAs(const std::string& path);
  bool IsOpen() const { return m_open; }
  void SetIndex(int index) { m_index = index; }
  int GetIndex() const { return m_open ? m_index : -1; }
  // Epoch milliseconds of the last write of the open file, -1 when not open.
  std::int64_t GetLastWriteMs() const;
  const std::string& GetBasePath() const { return m_path; }
  // What kept the last open from succeeding (FAULT_NONE after a successful one).
  tagOpenFault::Kind GetOpenFault() const { return m_fault; }

 protected:
  // Complements count bytes of buffer in place.
  void Change(char* buffer, int count) const;
  // OpenBaseFile, and with acceptTornTail a file whose leading magic is sound but whose trailing
  // magic is missing opens too: tornTail is set and the payload is every byte behind the leading
  // magic, for the owner to cut back to its last whole record. Without create a missing file is
  // not made but refused (EM_OPEN_FAILED).
  enErrorMessage OpenContainer(const std::string& path, bool acceptTornTail, bool& tornTail, bool create = true);

 private:
  void Adopt(int fd, int payloadLength);
  enErrorMessage Refuse(enErrorMessage result, tagOpenFault::Kind fault);

  int m_fd = -1;
  bool m_open = false;
  int m_payloadLength = 0;
  bool m_complement = true;
  int m_index = 0;
  std::string m_path;
  tagOpenFault::Kind m_fault = tagOpenFault::FAULT_NONE;
};
