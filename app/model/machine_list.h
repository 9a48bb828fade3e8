#pragma once
// The drive objects of the open project, in project order: position i belongs to the project's
// entry i and to its record store. The list owns the drive objects. User-interface thread only.
#include <vector>

class CMachine;

extern std::vector<CMachine*> g_DriveList;
// The current drive (null at start); set and cleared by the main frame's drive selection.
extern CMachine* g_pCurMachine;

// The drive at position n (from 0); null when n is negative or not below the list's count.
CMachine* GetMachineAt(int n);
