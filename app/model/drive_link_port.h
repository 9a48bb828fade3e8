#pragma once
// Everything a drive object asks of the communication library, in one narrow seam: queue and
// change tasks on its link manager, ask the registry about the manager and the drive, get and
// release managers. The program uses the library's registry g_CommuAction and its managers;
// tests install a fake that records the tasks and completes them on a thread of its own.
#include "communicate/commu_types.h"

#include <cstdint>

class CCommuManage;

class DriveLinkPort {
 public:
  virtual ~DriveLinkPort() = default;
  // CCommuManage::UserAddTask / UserModifyTask.
  virtual bool AddTask(CCommuManage* manager, const tagTaskItem& task) = 0;
  virtual bool ModifyTask(CCommuManage* manager, const tagUserAction& action,
                          std::uint16_t value) = 0;
  // The manager's link kind and link-state mirror.
  virtual enCommuType CommuType(CCommuManage* manager) = 0;
  virtual enCommuState CommuState(CCommuManage* manager) = 0;
  // The reference count of the manager's registry entry; -1 when it has none.
  virtual int ReferenceCount(CCommuManage* manager) = 0;
  // CCommuAction::GetMachine: the drive is still registered.
  virtual bool IsRegistered(const void* drive) = 0;
  // CCommuAction::GetSerialManager, GetEthernetUDPManager, RemoveManager.
  virtual CCommuManage* GetSerialManager(const tagSerialInfo& settings, void* drive) = 0;
  virtual CCommuManage* GetEthernetUDPManager(std::uint16_t port, std::uint16_t osciPort,
                                              void* drive) = 0;
  virtual void RemoveManager(CCommuManage* manager, void* drive) = 0;
  // CCommuManage::UserGetIsExist: 1 same link and settings, 0 another link, -1 same port with
  // other settings (serial).
  virtual int IsExistSerial(CCommuManage* manager, const tagSerialInfo& settings) = 0;
  virtual int IsExistUdp(CCommuManage* manager, std::uint16_t port, std::uint16_t osciPort) = 0;
};

// The port drives use; the library's own unless a test installed another.
DriveLinkPort& GetDriveLinkPort();
// Installs a port (null puts the library's back). Only while no drive object exists.
void SetDriveLinkPort(DriveLinkPort* port);
