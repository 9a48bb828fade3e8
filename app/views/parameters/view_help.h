#pragma once
// The help of the drive views: the drive model's help file when it exists, else the user manual
// at its start, opened by the desktop's handler. The context of the help command (a code's
// group, or none) has no counterpart there and is not passed on.
#include <QString>

#include <functional>

class CMachine;

// Opens the help for the drive's model; nothing without a drive. When neither file exists the
// missing help file is named in a message box.
void OpenDriveHelp(const CMachine* drive);

// Tests see the path instead of a viewer opening.
using HelpOpener = std::function<void(const QString& path)>;
void SetHelpOpenerForTest(HelpOpener opener);
