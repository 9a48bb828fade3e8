#pragma once
// Where the oscilloscope's settings files lie: beside the open project file, or in a drive's
// record folder under it. Drive names and the project path come from outside (the project file,
// the user), so every such path is built here and stays inside its folder.
#include <string>

namespace osci_settings {

enum class enPathResult {
  Ok,
  NoProject,     // no project is open (or its file lies at the file-system root): nothing is written
  BadDriveName,  // the drive name is empty, holds a separator or control character, or is only dots
};

// projectPath is the project file's path; the file goes into its folder.
enPathResult ProjectFilePath(const std::string& projectPath, const std::string& fileName, std::string& out);
// The file in the drive's record folder: project folder / drive name / file name.
enPathResult DriveFilePath(const std::string& projectPath, const std::string& driveName, const std::string& fileName,
                           std::string& out);
// The project file's folder; false without one.
bool ProjectFolder(const std::string& projectPath, std::string& folder);

// A message the command shows when it cannot build the path.
const char* PathResultText(enPathResult r);

}  // namespace osci_settings
