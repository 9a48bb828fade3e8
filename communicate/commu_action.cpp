/*
 * Hands out managers by searching the registry under its lock: a hit raises the entry's count and
 * returns, while a miss publishes a new entry and connects it once the lock is released. A failed
 * connect goes back through RemoveManager, the path a leaving drive takes. Where both locks are
 * held, the manager's comes first, because task callbacks run under it and may look up their drive
 * here. Managers are deleted with neither lock held.
 */
#include "communicate/commu_action.h"

#include <algorithm>
#include <vector>

CCommuAction g_CommuAction;

CCommuAction::CCommuAction() = default;

CCommuAction::~CCommuAction() { ClearAllList(); }

void CCommuAction::RegisterDrive(void* drive) {
  // A drive is listed once however many managers it asks for, so one erase unregisters it.
  if (drive && std::find(m_listMachine.begin(), m_listMachine.end(), drive) == m_listMachine.end())
    m_listMachine.push_back(drive);
}

std::list<tagManagerInfo*>::iterator CCommuAction::Find(std::list<tagManagerInfo*>& list, CCommuManage* manager) {
  return std::find_if(list.begin(), list.end(), [&](tagManagerInfo* e) { return e->pManager == manager; });
}

CCommuManage* CCommuAction::ConnectNew(tagManagerInfo* entry, void* drive) {
  // Connected outside the registry lock: the entry is published already, so a second drive
  // asking for the same link meanwhile shares it.
  CCommuManage* manager = entry->pManager;
  if (manager->UserConnect()) return manager;
  std::string reason = manager->UserGetLastError();  // the manager lock never under the registry lock
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_strError = std::move(reason);
  }
  // Gives back the creation reference, which deletes the manager unless another drive came to
  // share it meanwhile; the reason had to be copied out before this.
  RemoveManager(manager, drive);
  return nullptr;
}

CCommuManage* CCommuAction::GetEthernetUDPManager(std::uint16_t port, std::uint16_t oscPort, void* drive) {
  tagManagerInfo* entry = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    RegisterDrive(drive);
    for (tagManagerInfo* e : m_listEthernetUDP) {
      // Both ports must match: with 5000/5001 registered, a request for 5000/5002 gets a manager
      // of its own.
      if (e->pManager->UserGetIsExist(port, oscPort) == 1) {
        ++e->nRefCount;
        return e->pManager;
      }
    }
    entry = new tagManagerInfo{new CCommuManage(port, oscPort), 1};
    entry->pManager->UserSetBindAddress(m_strBindAddress);
    m_listEthernetUDP.push_back(entry);
  }
  return ConnectNew(entry, drive);
}

CCommuManage* CCommuAction::GetSerialManager(tagSerialInfo info, void* drive) {
  tagManagerInfo* entry = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    RegisterDrive(drive);
    for (tagManagerInfo* e : m_listSerial) {
      const std::int32_t same = e->pManager->UserGetIsExist(info);
      if (same == 1) {
        ++e->nRefCount;
        return e->pManager;
      }
      // Same port, other settings: with COM3 open at 9600 baud, a request for 19200 ends here with
      // null and no new entry.
      if (same == -1) {
        m_strError = "COM" + std::to_string(info.comPort) + " is already open with other settings";
        return nullptr;
      }
    }
    entry = new tagManagerInfo{new CCommuManage(info), 1};
    // The resolver runs under the registry lock, so it must not wait for a manager lock.
    if (m_funComPort) entry->pManager->UserSetDevicePath(m_funComPort(info.comPort));
    m_listSerial.push_back(entry);
  }
  return ConnectNew(entry, drive);
}

void CCommuAction::RemoveManager(CCommuManage* manager, void* drive) {
  bool registered = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    registered = manager && (Find(m_listEthernetUDP, manager) != m_listEthernetUDP.end() ||
                             Find(m_listSerial, manager) != m_listSerial.end());
    // A null or unknown manager only unregisters the drive, as after a get call that returned
    // null; the pointer is compared, not dereferenced.
    if (!registered) {
      auto it = std::find(m_listMachine.begin(), m_listMachine.end(), drive);
      if (it != m_listMachine.end()) m_listMachine.erase(it);
      return;
    }
  }
  // Managers are created and deleted only by the caller's thread, so the manager is still
  // alive here. Holding its lock while the drive leaves means no task callback of it is
  // running then, and every later one finds the drive gone.
  CCommuManage* doomed = nullptr;
  {
    std::lock_guard<std::recursive_mutex> mg(manager->m_lock);
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto it = std::find(m_listMachine.begin(), m_listMachine.end(), drive);
    if (it != m_listMachine.end()) m_listMachine.erase(it);
    for (auto* list : {&m_listEthernetUDP, &m_listSerial}) {
      auto e = Find(*list, manager);
      if (e == list->end()) continue;
      if ((*e)->nRefCount > 0) --(*e)->nRefCount;
      // With two drives sharing, the first to leave takes the count from 2 to 1 and stops here;
      // the second takes it to 0 and the entry goes.
      if ((*e)->nRefCount > 0) break;
      // Frees just the entry: mg still holds the manager's own lock, so the manager must outlive
      // this block.
      delete *e;
      list->erase(e);
      doomed = manager;
      break;
    }
  }
  // Deleted with no lock held: the destructor joins the manage thread.
  delete doomed;
}

void* CCommuAction::GetMachine(void* drive) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return drive && std::find(m_listMachine.begin(), m_listMachine.end(), drive) != m_listMachine.end() ? drive
                                                                                                      : nullptr;
}

tagManagerInfo* CCommuAction::GetManagerInfo(CCommuManage* manager) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (auto* list : {&m_listEthernetUDP, &m_listSerial}) {
    auto e = Find(*list, manager);
    if (e != list->end()) return *e;
  }
  return nullptr;
}

void CCommuAction::ModifyTask(tagUserAction action, std::uint16_t value, std::int32_t serial) {
  std::vector<CCommuManage*> managers;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    // Copies pointers without taking references, so no manager may be deleted until the loop below
    // ends.
    for (tagManagerInfo* e : serial ? m_listSerial : m_listEthernetUDP) managers.push_back(e->pManager);
  }
  // Each manager takes its own lock; the registry lock is never held while waiting for one.
  for (CCommuManage* m : managers) m->UserModifyTask(action, value);
}

void CCommuAction::SetEthernetBindAddress(const std::string& address) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_strBindAddress = address;
}

std::string CCommuAction::GetEthernetBindAddress() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_strBindAddress;
}

void CCommuAction::SetComPortResolver(FunComPortDevice resolver) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_funComPort = std::move(resolver);
}

// A later success does not clear the text, so it is meaningful only after a get call has returned
// null.
std::string CCommuAction::GetLastError() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_strError;
}

void CCommuAction::ClearAllList() {
  std::vector<tagManagerInfo*> entries;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    // Reference counts are ignored here. The lists are emptied first so that a callback still
    // running finds no drive, and the deletes wait until the lock is free because they join
    // threads that may need it.
    entries.assign(m_listEthernetUDP.begin(), m_listEthernetUDP.end());
    entries.insert(entries.end(), m_listSerial.begin(), m_listSerial.end());
    m_listEthernetUDP.clear();
    m_listSerial.clear();
    m_listMachine.clear();
  }
  for (tagManagerInfo* e : entries) {
    delete e->pManager;
    delete e;
  }
}
