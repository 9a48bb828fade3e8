/*
 * Keeps three things in step: the project's entries, their record stores and the live drive
 * objects in g_DriveList. Adding runs from entry to store to drive to views, and deleting runs the
 * other way, because a drive works on its store for as long as it lives. Opening a project builds
 * the drives from the saved entries through the same MakeDrive that AddMachine uses. The conflict
 * checks compare the link data held in those entries and stores and change nothing.
 */
#include "app/model/drive_list.h"

#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "filebase/ConverterFile.h"
#include "filebase/ProjectAllFile.h"
#include "filebase/ValueInfo.h"

#include <algorithm>
#include <cstdint>

IProjectTreeNodes* g_pProjectTreeNodes = nullptr;

namespace {

// False both for a model that is not listed and for one whose tables have not been loaded.
bool TablesLoaded(const std::string& model, const std::string& version) {
  const tagModelTables* tables = FindModelTables(model, version);
  return tables && tables->loaded;
}

// Returns a copy. A null drive, or one without a record store, gives a default entry, so callers
// cannot take the fields as proof of a real link.
tagConverterInfo EntryOf(const CMachine* drive) {
  CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
  return store ? store->GetInfo() : tagConverterInfo{};
}

// The project's entries in project order.
std::vector<tagConverterInfo> ProjectEntries() {
  std::vector<tagConverterInfo> out;
  if (!g_pProjectFile) return out;
  const tagProjectSaveInfo& info = g_pProjectFile->GetInfo();
  for (int i = 0; i < info.count && i < tagProjectSaveInfo::kMaxEntries; ++i) {
    if (info.items[static_cast<std::size_t>(i)]) out.push_back(*info.items[static_cast<std::size_t>(i)]);
  }
  return out;
}

// Two Ethernet links at one address collide when any of their ports is shared.
bool PortsShared(const tagConverterInfo& a, const tagConverterInfo& b) {
  // For example, ports 5000 and 5001 collide with 5001 and 5002, because the first link's oscPort
  // is the second one's port.
  return a.port == b.port || a.port == b.oscPort || a.oscPort == b.port || a.oscPort == b.oscPort;
}

bool SerialSettingsDiffer(const tagConverterInfo& a, const tagConverterInfo& b) {
  return a.dataBits != b.dataBits || a.stopBits != b.stopBits || a.baud != b.baud || a.parity != b.parity;
}

// The drive object of a new entry: created, given its record store, connected and bound.
CMachine* MakeDrive(const tagConverterInfo& entry) {
  auto* drive = new CMachine(entry.model, entry.version);
  g_DriveList.push_back(drive);
  drive->m_pRecordStore = g_pProjectFile->FindConverterFile(entry.name);
  ConnectMachine(drive, entry);
  drive->BindDataFile(entry.model, entry.version);
  return drive;
}

void DestroyDrive(CMachine* drive) {
  // Cleared before the delete so that the current-drive pointer never refers to a destroyed
  // object.
  if (g_pCurMachine == drive) g_pCurMachine = nullptr;
  delete drive;
}

}  // namespace

// The device address is the IP for Ethernet and the station number for serial; it is set before
// the link is opened.
bool ConnectMachine(CMachine* drive, const tagConverterInfo& entry) {
  if (!drive) return false;
  if (entry.linkKind == kLinkEthernet) {
    drive->m_deviceAddress = entry.ip;
    return drive->ConnectEthernet(static_cast<std::uint16_t>(entry.port), static_cast<std::uint16_t>(entry.oscPort));
  }
  drive->m_deviceAddress = entry.station;
  const tagSerialInfo settings{entry.comPort, entry.baud, entry.dataBits, entry.stopBits, entry.parity};
  return drive->ConnectSerial(settings);
}

// ---- Projects ----

bool CreateNewProject(const std::string& folder, const std::string& name, const tagConverterInfo* first) {
  // Emptied first, so a failed attempt leaves no path of an earlier project behind.
  g_strProjectPath.clear();
  if (!g_pProjectFile || g_pProjectFile->CreateProject(folder, name, first) != EM_SUCCESS) return false;
  // A null first drive is refused here as well, and the project is then closed again. The drives
  // are freed before CloseProject because they use the project's record stores.
  if (!AddMachine(first)) {
    FreeAllMachines();
    g_pProjectFile->CloseProject();
    g_strProjectPath.clear();
    return false;
  }
  // Folder "work" and name "line" give "work/line/line.zek"; a folder that already ends in '/'
  // gets no second one.
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  g_strProjectPath = base + name + "/" + name + ".zek";
  return true;
}

bool CheckProjectFile(const std::string& path, tagOpenFault& why) {
  // Reset so that a reason from an earlier check cannot survive into this result.
  why = tagOpenFault();
  return g_pProjectFile && g_pProjectFile->CheckProject(path, why) == EM_SUCCESS;
}

bool OpenProjectFile(const std::string& path) {
  g_strProjectPath.clear();
  if (!g_pProjectFile || g_pProjectFile->OpenProject(path) != EM_SUCCESS) return false;
  for (const tagConverterInfo& entry : ProjectEntries()) {
    // Leaving here keeps g_strProjectPath empty, as the path is set only after every entry has its
    // drive.
    if (!TablesLoaded(entry.model, entry.version)) return false;
    MakeDrive(entry);
  }
  g_strProjectPath = path;
  return true;
}

void CloseProjectFile() {
  FreeAllMachines();
  if (g_pProjectFile) g_pProjectFile->CloseProject();
  g_strProjectPath.clear();
}

// ---- Drives ----

bool AddMachine(const tagConverterInfo* entry) {
  if (!entry || !g_pProjectFile) return false;
  // The tables first: a refused drive leaves no entry behind, so the list and the project's
  // entries keep the same order.
  if (!TablesLoaded(entry->model, entry->version)) return false;
  // The entry must exist before MakeDrive, which finds the record store through it.
  if (g_pProjectFile->AddConverter(entry) != EM_SUCCESS) return false;
  CMachine* drive = MakeDrive(*entry);

  if (CConverterFile* store = drive->m_pRecordStore.load()) {
    const tagStatusTable* status = drive->m_pTables ? drive->m_pTables->status : nullptr;
    // A model without a status table gives no rows, and a longer table is cut at
    // kDriveStatusValues. Each record holds just its row number, so three rows give the records 0,
    // 1 and 2.
    const int rows = status ? std::min(status->count, kDriveStatusValues) : 0;
    for (int r = 0; r < rows; ++r) {
      tagValueInfo record;
      record.nStrings = 0;
      record.nValues = 1;
      record.values[0] = r;
      store->AddRuntime(record);  // a row already listed is not added again
    }
  }
  drive->m_bHexDisplay = 0;

  // The views are told last, when the drive is listed, bound and has its run-value list.
  if (g_pFormviewStatus) g_pFormviewStatus->AddMachine(drive);
  if (g_pProjectTreeNodes) g_pProjectTreeNodes->AddMachineNode(drive);
  if (g_pViewControl) g_pViewControl->RebuildMachineTree();
  return true;
}

void DeleteMachine(CMachine* drive) {
  auto it = std::find(g_DriveList.begin(), g_DriveList.end(), drive);
  if (!drive || it == g_DriveList.end()) return;
  // Copied now, because the store is reached through the drive, which is already destroyed when
  // DelConverter needs the name.
  const std::string name = EntryOf(drive).name;
  // The tree finds the drive's nodes by its position, so it goes first.
  if (g_pProjectTreeNodes) g_pProjectTreeNodes->RemoveMachineNode(drive);
  g_DriveList.erase(std::find(g_DriveList.begin(), g_DriveList.end(), drive));
  if (g_pFormviewStatus) g_pFormviewStatus->SetMachineList(&g_DriveList);
  if (g_pViewControl) g_pViewControl->RebuildMachineTree();
  // The drive's threads write into its record store: the store goes after the drive.
  DestroyDrive(drive);
  if (g_pProjectFile && !name.empty()) g_pProjectFile->DelConverter(name);
}

void FreeAllMachines() {
  // Each drive leaves the list before it is destroyed, so a search of the list during its
  // destruction does not find it.
  while (!g_DriveList.empty()) {
    CMachine* drive = g_DriveList.front();
    g_DriveList.erase(g_DriveList.begin());
    DestroyDrive(drive);
  }
}

bool ModifyMachine(const tagConverterInfo* entry, CMachine* drive) {
  if (!entry || !drive) return false;
  CConverterFile* store = drive->m_pRecordStore.load();
  if (!store || !g_pProjectFile) return false;
  // A copy, since it must outlast the store's update and serves to reconnect when the save fails.
  const tagConverterInfo old = store->GetInfo();
  // The name is the key of the entry; model and version are what the drive object was made for.
  tagConverterInfo next = *entry;
  next.name = old.name;
  next.model = old.model;
  next.version = old.version;

  drive->Disconnect();
  // The project entry is changed first and the store only after that succeeded, so the two never
  // hold different links.
  if (!g_pProjectFile->ModifyInfo(&next)) {
    ConnectMachine(drive, old);
    return false;
  }
  store->ModifyInfo(&next);
  // The result is not passed on: true means the new link was saved, not that the drive is
  // connected.
  ConnectMachine(drive, next);
  return true;
}

// ---- Questions about the list ----

bool IsMachineInList(const CMachine* drive) {
  // Compares pointers without dereferencing, so it can be asked about a drive that may already be
  // destroyed.
  return drive && std::find(g_DriveList.begin(), g_DriveList.end(), drive) != g_DriveList.end();
}

bool CheckMachineConflict(const tagConverterInfo* candidate, const CMachine* leaveOut) {
  if (!candidate) return false;
  const std::vector<tagConverterInfo> entries = ProjectEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entry i belongs to drive i, so the drive being edited is skipped by position and does not
    // collide with itself.
    if (leaveOut && i < g_DriveList.size() && g_DriveList[i] == leaveOut) continue;
    const tagConverterInfo& e = entries[i];
    if (e.name == candidate->name) return false;
    if (e.linkKind == kLinkEthernet && candidate->linkKind == kLinkEthernet) {
      if (e.ip == candidate->ip && PortsShared(e, *candidate)) return false;
    } else if (e.linkKind == kLinkSerial && candidate->linkKind == kLinkSerial) {
      if (e.comPort != candidate->comPort) continue;
      // Drives may share a serial port when their settings agree and their stations differ:
      // stations 1 and 2 at 9600 baud pass, while station 1 twice, or 9600 beside 19200, is
      // refused.
      if (SerialSettingsDiffer(e, *candidate) || e.station == candidate->station) return false;
    }
  }
  return true;
}

// Empty also when an argument is null or the drive has no record store.
std::vector<CMachine*> FindLinkSharers(const tagConverterInfo* newLink, CMachine* drive) {
  std::vector<CMachine*> out;
  if (!newLink || !drive || !drive->m_pRecordStore.load()) return out;
  const tagConverterInfo current = EntryOf(drive);
  for (CMachine* other : g_DriveList) {
    const tagConverterInfo r = EntryOf(other);
    const bool sameLink = r.linkKind == current.linkKind &&
                          (current.linkKind == kLinkEthernet ? r.ip == current.ip && r.port == current.port
                                                             : r.comPort == current.comPort);
    // Tested before the collision, because drives on the present link move along with it and must
    // not block the change. The oscPort plays no part in this match, though it does in the
    // collision test.
    if (sameLink) {
      out.push_back(other);
      continue;
    }
    const bool collides =
        (r.linkKind == kLinkEthernet && newLink->linkKind == kLinkEthernet && r.ip == newLink->ip &&
         PortsShared(r, *newLink)) ||
        (r.linkKind == kLinkSerial && newLink->linkKind == kLinkSerial && r.comPort == newLink->comPort &&
         SerialSettingsDiffer(r, *newLink));
    if (collides) return {};
  }
  return out;
}

// Works from the last character back to the third: "0x1F" gives 15 * 1 + 1 * 16 = 31. A text of
// two characters or fewer gives 0. The sum is unsigned and wraps, so only the last eight digits
// count and "0xFFFFFFFF" becomes -1.
int HexTextToInt(const std::string& text) {
  std::uint32_t sum = 0;
  std::uint32_t weight = 1;
  for (std::size_t k = text.size(); k > 2; --k) {
    const int c = static_cast<unsigned char>(text[k - 1]);
    const int digit = c >= '0' && c <= '9' ? c - '0' : c <= 96 ? c - 55 : c - 87;
    sum += static_cast<std::uint32_t>(digit) * weight;
    weight *= 16;
  }
  return static_cast<int>(sum);
}
