#pragma once
// The project file <folder>/<name>/<name>.zek: a container holding the project text (name,
// drive-name counter, date of the last close, one entry per drive).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "filebase/ConverterInfo.h"
#include "filebase/ErrorMessage.h"
#include "filebase/FileBase.h"

class CProjectFile : public CFileBase {
 public:
  CProjectFile();
  ~CProjectFile() override;

  // Creates <folder>/<name>/ when missing and a project file there with no entry; an older file of
  // that name is replaced. first is not used here (the project manager adds it).
  enErrorMessage CreateProject(const std::string& folder, const std::string& name, const tagConverterInfo* first);
  // Opens and reads a project file; a missing file is refused, not made. A text that does not
  // parse whole (its entries agreeing with its stored count), or that names a project or drive
  // with a name that cannot be a folder name, gives EM_BAD_FORMAT and leaves the file untouched.
  // GetLastOpenFault says why an open failed.
  enErrorMessage OpenProject(const std::string& path);
  // Reads and checks a project file as OpenProject would, without opening it; nothing is written.
  static enErrorMessage CheckProjectFile(const std::string& path, tagOpenFault& fault);
  const tagOpenFault& GetLastOpenFault() const { return m_lastFault; }
  // Stamps today's date, saves, frees the entries and closes; false when the final save failed.
  bool CloseProject();
  // Writes the project text atomically; false when not open, when the text would exceed 4096
  // bytes or would not read back, or when the disk refused it.
  bool Save();
  bool SaveAs(const std::string& path);
  // Appends a copy of entry and saves; on any failure nothing changes.
  bool AddConverter(const tagConverterInfo* entry);
  // Removes every entry of that name; the text on disk follows at the next save.
  bool DelConverter(const std::string& name);
  // Copies entry into the entry of the same name and saves; false (nothing changed) when there is
  // no such entry or the save failed.
  bool ModifyConverterInfo(const tagConverterInfo* entry);
  bool setMaxNameNum(const std::string& text);
  const tagProjectSaveInfo& GetInfo() const { return m_info; }
  const std::string& GetProjectFilePath() const { return m_path; }

  // Writes text and a NUL into out, with one more NUL behind it; the text is cut (at a character
  // boundary) so that both NULs fit into capacity bytes.
  static void StringToChar(const std::string& text, char* out, std::size_t capacity);
  // A null text gives an empty string; otherwise the NUL-terminated UTF-8 text.
  static void CharToString(const char* text, std::string& out);

  // Today's date packed as the close date is.
  static std::int32_t TodayPacked();

 protected:
  enErrorMessage InitFileData();
  // Closes without stamping or saving: what a failed open must leave behind.
  void DiscardProject();
  enErrorMessage FailOpen(enErrorMessage result, tagOpenFault::Kind kind, const std::string& path);

 private:
  bool SaveEntries(const std::vector<const tagConverterInfo*>& entries, const std::string& maxNum);
  std::vector<const tagConverterInfo*> Entries() const;
  void SyncItems();

  std::string m_path;
  tagOpenFault m_lastFault;
  tagProjectSaveInfo m_info;
  std::vector<std::unique_ptr<tagConverterInfo>> m_entries;
};
