#pragma once
// What the main frame's project, drive, view and exit commands share with their tests: the
// project file chooser and the desktop's file opener (tests answer them), the renumbering of the
// oscilloscope's channels after a drive was deleted, and the message that names the drives that
// could not be added.
#include <QString>

#include <functional>
#include "filebase/ConverterInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// The open or save dialog of project files; the chosen path, empty when the user cancelled. An
// empty function restores the file dialogs.
using ProjectFileChooser = std::function<std::string(QWidget* parent, bool save)>;
void SetProjectFileChooserForTest(ProjectFileChooser chooser);
std::string ChooseProjectFile(QWidget* parent, bool save);

// Opens a file with the desktop's handler; false when nothing could open it. An empty function
// restores the desktop's handler.
using DesktopOpener = std::function<bool(const QString& path)>;
void SetDesktopOpenerForTest(DesktopOpener opener);
bool OpenWithDesktop(const QString& path);

// The add-drive dialog: given the project's drive-name counter, it returns false when nothing is
// to be added, else the drives to add in order and the counter to store. An empty function
// restores the dialog.
using AddDriveDialog = std::function<bool(QWidget* parent, std::int32_t& counter, std::vector<tagConverterInfo>& records)>;
void SetAddDriveDialogForTest(AddDriveDialog dialog);
bool RunAddDriveDialog(QWidget* parent, std::int32_t& counter, std::vector<tagConverterInfo>& records);

// After the drive at one of the marked positions went: takes the lowest mark of g_DeleteMarks
// (nothing when none is set), moves the enabled oscilloscope channels and their selection entries
// of the drives behind it one drive number down, frees those of the deleted drive, and closes the
// gap in the marks. Returns the position taken, -1 when no mark was set.
int RenumberOsciChannelsAfterDelete();

// One text naming the drives that could not be added (empty when there are none).
std::string NotAddedText(const std::vector<std::string>& names);
