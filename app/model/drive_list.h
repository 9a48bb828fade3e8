#pragma once
// The open project's drives: the functions that tie the project manager (g_pProjectFile) to the
// drive objects of g_DriveList. They create, open and close projects, add, change and delete
// drives (making, connecting, binding and destroying their drive objects), and answer what the
// main frame and the dialogs ask about the list: is a drive still in it, would a new or changed
// link collide with another drive, which drives share a link. Position i of g_DriveList always
// belongs to the project's entry i and to its record store.
//
// User-interface thread only. Every function reports by its result; the messages belong to the
// callers.
#include "filebase/ConverterInfo.h"
#include "filebase/OpenFault.h"

#include <string>
#include <vector>

class CMachine;

// The project tree's drive nodes (the project tree pane implements it and publishes itself while
// it exists; tests install a fake). RemoveMachineNode is called while the drive still stands at
// its position in g_DriveList.
class IProjectTreeNodes {
 public:
  virtual ~IProjectTreeNodes() = default;
  virtual void AddMachineNode(CMachine* drive) = 0;
  virtual void RemoveMachineNode(CMachine* drive) = 0;
};
extern IProjectTreeNodes* g_pProjectTreeNodes;

// Creates <folder>/<name>/<name>.zek with its first drive. When the drive cannot be added the
// project is closed again (its folder and file stay on disk) and the result is false.
bool CreateNewProject(const std::string& folder, const std::string& name, const tagConverterInfo* first);
// Reads and checks a project file without touching the open project: true when OpenProjectFile
// would take its text, otherwise false with why (the file library's reason).
bool CheckProjectFile(const std::string& path, tagOpenFault& why);
// Opens a project: one connected drive object per entry, in project order. False at the first
// drive whose model tables are not loaded; the drives made so far and the project stay open for
// the caller to close with CloseProjectFile.
bool OpenProjectFile(const std::string& path);
// Frees every drive, then closes the project (close date stamped, text saved).
void CloseProjectFile();

// Adds a drive: its model tables are checked first, then its project entry and record store are
// made, then its drive object is created, connected and bound, its run-value list filled and the
// views told. False (nothing added) for a null entry, a model without loaded tables or an entry
// the project refuses.
bool AddMachine(const tagConverterInfo* entry);
// Removes the drive from the views and the list, destroys it (its threads end, its link is given
// back), then deletes its project entry, record store and record folder. Nothing for a drive
// that is not in the list.
void DeleteMachine(CMachine* drive);
// Destroys every drive object of the list.
void FreeAllMachines();
// Changes a drive's link: disconnects it, writes the new link into the project entry and the
// record store (the drive's name, model and version stay as they are), and connects it again.
// False when the project text could not be saved: then nothing changed and the drive is
// connected again over its old link.
bool ModifyMachine(const tagConverterInfo* entry, CMachine* drive);
// Connects a drive over the link of an entry (Ethernet when its link kind is 1, else serial).
bool ConnectMachine(CMachine* drive, const tagConverterInfo& entry);

bool IsMachineInList(const CMachine* drive);
// True when the candidate collides with no drive of the project, leaving out the entry of
// leaveOut (null for a new drive): same name; Ethernet at the same address with a port in
// common; serial on the same port with other settings or the same station.
bool CheckMachineConflict(const tagConverterInfo* candidate, const CMachine* leaveOut);
// The drives that share the drive's present link (the drive itself among them), to which the
// link settings dialog applies new settings; empty when newLink collides with a drive on another
// link (Ethernet: same address and a port in common; serial: same port, other settings).
std::vector<CMachine*> FindLinkSharers(const tagConverterInfo* newLink, CMachine* drive);

// The hexadecimal digits of a text after its first two characters (normally "0x"), unchecked:
// '0'-'9' count 0-9, other characters up to code 96 count code - 55, above it code - 87.
int HexTextToInt(const std::string& text);
