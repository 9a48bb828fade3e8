#pragma once
// Which file the help commands of the drive views open: the drive model's own help file inside
// Help/ when it exists, else the user manual at its start. Names that come from the tables or a
// language text are used only as plain names inside Help/.
#include <string>

// appDir ends with its separator; langIndex is the current language's code ("EN"); manualName
// the text of IDS_CDlghelp. Empty when neither file can be opened.
std::string ChooseHelpFile(const std::string& appDir, const std::string& langIndex, const std::string& model,
                           const std::string& manualName);

// The same for the current language and its manual.
std::string ChooseHelpFile(const std::string& appDir, const std::string& model);
