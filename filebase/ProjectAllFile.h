#pragma once
// A whole project: the project file together with one drive record store per entry, kept in
// project order.
#include <memory>
#include <string>
#include <vector>

#include "filebase/ConverterFile.h"
#include "filebase/ConverterInfo.h"
#include "filebase/ErrorMessage.h"
#include "filebase/ProjectFile.h"

class CProjectAllFile : public CProjectFile {
 public:
  CProjectAllFile();
  ~CProjectAllFile() override;

  // Opens the project file and every drive's store, emptying stale day files. A failure leaves
  // the project closed and its text unchanged (no close date is stamped); GetLastOpenFault says
  // why. Damaged record files are moved aside and replaced by fresh ones (GetMovedAside).
  enErrorMessage OpenProject(const std::string& path);
  // Reads and checks a project file before anything is closed: EM_SUCCESS when OpenProject would
  // take its text (also for the file of the project open here), otherwise its error with why.
  enErrorMessage CheckProject(const std::string& path, tagOpenFault& fault) const;
  // The new names of the damaged files the last OpenProject moved aside.
  const std::vector<std::string>& GetMovedAside() const { return m_movedAside; }
  // Creates <folder>/<name>/<name>.zek with no drive; first is the drive the caller adds next
  // (a leftover record folder of its name is deleted).
  enErrorMessage CreateProject(const std::string& folder, const std::string& name, const tagConverterInfo* first);
  // Stamps the close date, saves the text and closes every store; false when the save failed.
  bool CloseProject();
  // Adds an entry and its store. On any failure the project is as it was.
  enErrorMessage AddConverter(const tagConverterInfo* entry);
  // Removes the entry and its store, saves the text and deletes the record folder. When the text
  // cannot be saved the entry and store are gone all the same, the folder is kept and the result
  // is EM_DRIVE_REFUSED.
  enErrorMessage DelConverter(const std::string& name);
  CConverterFile* FindConverterFile(const std::string& name);
  // Copies the project file to <path without ".zek">/<title>.zek and every drive's files beside
  // it. The copy is made in a temporary folder beside the target and renamed into place only
  // when it is complete, so an interrupted copy leaves no half project there. An earlier copy of
  // that title at the target is replaced whole; any other folder there, and the open project's
  // own folder, refuse the copy (false).
  bool SaveAs(const std::string& path, const std::string& title);
  tagProjectSaveInfo GetInfo() const { return CProjectFile::GetInfo(); }
  bool setMaxNum(const std::string& text) { return setMaxNameNum(text); }
  bool ModifyInfo(const tagConverterInfo* entry) { return ModifyConverterInfo(entry); }
  const std::string& GetProjectFolder() const { return m_projectFolder; }

 protected:
  // Empties the store's day files that are older than their day's latest occurrence.
  void ClearNotUsedFile(CConverterFile* store);
  // Deletes <project folder>/<name>/ with everything in it (links are not followed).
  void DelAllConverterFile(const std::string& name);

 private:
  void DiscardAll();
  void TakeMovedAside(const CConverterFile& store);
  bool MayReplace(const std::string& target, const std::string& title) const;

  std::string m_projectFolder;
  std::vector<std::string> m_movedAside;
  std::vector<std::unique_ptr<CConverterFile>> m_stores;
};

// The manager the main frame keeps (made and deleted by it); null until then.
extern CProjectAllFile* g_pProjectFile;
