#pragma once
// The status-bar line of a WM_DRIVE_MESSAGE: the drive named by model (and table version), two
// spaces, and the detail the message's code and the drive's link kind call for.
#include "platform/wintypes.h"

#include <string>

class CMachine;

// The model name, and "_" and the parameter-table version when there is one.
std::string ModelWithVersion(const CMachine& drive);
// The line for a message other than a model mismatch (which shows no line).
std::string FormatDriveMessage(const CMachine& drive, LPARAM lParam);
