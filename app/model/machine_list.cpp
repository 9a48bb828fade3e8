/*
 * Defines the global drive list, the current drive and a range-checked lookup.
 */
#include "app/model/machine_list.h"

std::vector<CMachine*> g_DriveList;
CMachine* g_pCurMachine = nullptr;

CMachine* GetMachineAt(int n) {
  if (n < 0 || n >= static_cast<int>(g_DriveList.size())) return nullptr;
  return g_DriveList[static_cast<std::size_t>(n)];
}
