#pragma once
// The registry through which drives obtain link managers: one manager per UDP port pair or per
// serial port with one set of settings, shared by reference count and deleted with its last
// drive; the set of registered drives, which task callbacks consult to drop late results; and
// the push of new time-out and retry settings into every manager of one link kind.
#include "communicate/commu_manage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

struct tagManagerInfo {
  CCommuManage* pManager;
  std::atomic<std::int32_t> nRefCount;  // drives sharing the manager
};

// Turns a COM number into the device to open.
using FunComPortDevice = std::function<std::string(int comNumber)>;

class CCommuAction {
 public:
  CCommuAction();
  virtual ~CCommuAction();
  CCommuAction(const CCommuAction&) = delete;
  CCommuAction& operator=(const CCommuAction&) = delete;

  // The manager of the port pair, shared or newly connected; null (see GetLastError) when the
  // link cannot be connected, e.g. a port already bound by a manager of another pair.
  CCommuManage* GetEthernetUDPManager(std::uint16_t port, std::uint16_t oscPort, void* drive);
  // The manager of the COM port, shared when the settings are equal; null when the port is
  // open with other settings (the drive stays registered) or cannot be connected.
  CCommuManage* GetSerialManager(tagSerialInfo info, void* drive);
  // Unregisters the drive and drops one reference; the last one deletes the manager (its
  // link closed, its thread joined, its queued tasks discarded without callbacks).
  void RemoveManager(CCommuManage* manager, void* drive);
  // The drive when it is registered, else null.
  void* GetMachine(void* drive);
  // The manager's entry (valid while the caller's drive holds its reference), or null.
  tagManagerInfo* GetManagerInfo(CCommuManage* manager);
  // Settings push: UserModifyTask(action, value) on every serial manager (serial != 0) or every
  // UDP manager (serial == 0). A new time-out is field 2, a new retry count field 3, with
  // action 0 (every queued task).
  void ModifyTask(tagUserAction action, std::uint16_t value, std::int32_t serial);

  // The local address UDP links bind from their next connect on (Setting/ETH-BIND; empty:
  // every local address). The library reads no settings file itself.
  void SetEthernetBindAddress(const std::string& address);
  std::string GetEthernetBindAddress() const;
  // How a COM number becomes a device path (the program passes its SerialPorts mapping);
  // unset: platform::ComPortDevice without a settings file.
  void SetComPortResolver(FunComPortDevice resolver);
  // Why the last get call returned null.
  std::string GetLastError() const;

 protected:
  void ClearAllList();

 private:
  void RegisterDrive(void* drive);
  CCommuManage* ConnectNew(tagManagerInfo* entry, void* drive);
  std::list<tagManagerInfo*>::iterator Find(std::list<tagManagerInfo*>& list, CCommuManage* manager);

  std::list<tagManagerInfo*> m_listEthernetUDP;
  std::list<tagManagerInfo*> m_listSerial;
  std::list<void*> m_listMachine;
  mutable std::recursive_mutex m_lock;
  std::string m_strBindAddress;
  FunComPortDevice m_funComPort;
  std::string m_strError;
};

extern CCommuAction g_CommuAction;
