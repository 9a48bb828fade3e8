/*
 * Builds the paths of settings files by taking the project file's folder and adding checked names
 * to it. Both path builders go through ProjectFolder first, so a missing project is reported
 * before any name is judged.
 */
#include "app/scope/settings/osci_paths.h"

#include "filebase/file_names.h"

namespace osci_settings {

bool ProjectFolder(const std::string& projectPath, std::string& folder) {
  std::string f;
  // A project file directly under "/" has the root as its folder; settings are never put there.
  if (!filebase::FolderOfPath(projectPath, f) || f == "/") return false;
  // Written only on success; callers keep their old value otherwise.
  folder = f;
  return true;
}

enPathResult ProjectFilePath(const std::string& projectPath, const std::string& fileName, std::string& out) {
  std::string folder;
  if (!ProjectFolder(projectPath, folder)) return enPathResult::NoProject;
  // BadDriveName also stands for a file name that ChildPath refuses.
  return filebase::ChildPath(folder, fileName, out) ? enPathResult::Ok : enPathResult::BadDriveName;
}

enPathResult DriveFilePath(const std::string& projectPath, const std::string& driveName, const std::string& fileName,
                           std::string& out) {
  std::string folder;
  if (!ProjectFolder(projectPath, folder)) return enPathResult::NoProject;
  std::string driveFolder;
  // Each name is checked on its own before joining, so the drive name adds a single folder level.
  if (!filebase::ChildPath(folder, driveName, driveFolder)) return enPathResult::BadDriveName;
  return filebase::ChildPath(driveFolder, fileName, out) ? enPathResult::Ok : enPathResult::BadDriveName;
}

const char* PathResultText(enPathResult r) {
  switch (r) {
    case enPathResult::Ok: return "";
    case enPathResult::NoProject: return "No project is open: the settings are kept only until the program ends.";
    case enPathResult::BadDriveName:
      return "The drive's name cannot be a folder name: its settings file is not written.";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

}  // namespace osci_settings
