/*
 * Forwards the link requests of drive objects to the communication library, or to a replacement
 * port when one is installed. GetDriveLinkPort reads one atomic pointer and falls back to the
 * built-in forwarder while it is null. Requests on a null manager are answered here with a fixed
 * value, while getting and releasing managers goes straight to the registry.
 */
#include "app/model/drive_link_port.h"

#include "communicate/commu_action.h"
#include "communicate/commu_manage.h"

#include <atomic>

namespace {

// The library's registry and managers, as the program uses them.
class LibraryLinkPort final : public DriveLinkPort {
 public:
  bool AddTask(CCommuManage* m, const tagTaskItem& task) override {
    return m && m->UserAddTask(task);
  }
  bool ModifyTask(CCommuManage* m, const tagUserAction& action, std::uint16_t value) override {
    return m && m->UserModifyTask(action, value);
  }
  // A null manager reads as serial, so this answer alone does not prove that a link exists.
  enCommuType CommuType(CCommuManage* m) override {
    return m ? m->UserGetCommuType() : CommuType_Serial;
  }
  enCommuState CommuState(CCommuManage* m) override {
    return m ? m->UserGetCommuState() : CommuState_Disconnected;
  }
  int ReferenceCount(CCommuManage* m) override {
    tagManagerInfo* info = m ? g_CommuAction.GetManagerInfo(m) : nullptr;
    // -1 keeps "no registry entry" apart from an entry whose count is 0.
    return info ? info->nRefCount.load() : -1;
  }
  bool IsRegistered(const void* drive) override {
    return drive && g_CommuAction.GetMachine(const_cast<void*>(drive)) != nullptr;
  }
  CCommuManage* GetSerialManager(const tagSerialInfo& settings, void* drive) override {
    return g_CommuAction.GetSerialManager(settings, drive);
  }
  CCommuManage* GetEthernetUDPManager(std::uint16_t port, std::uint16_t osciPort,
                                      void* drive) override {
    return g_CommuAction.GetEthernetUDPManager(port, osciPort, drive);
  }
  void RemoveManager(CCommuManage* m, void* drive) override { g_CommuAction.RemoveManager(m, drive); }
  int IsExistSerial(CCommuManage* m, const tagSerialInfo& settings) override {
    return m ? m->UserGetIsExist(settings) : 0;
  }
  int IsExistUdp(CCommuManage* m, std::uint16_t port, std::uint16_t osciPort) override {
    return m ? m->UserGetIsExist(port, osciPort) : 0;
  }
};

LibraryLinkPort g_libraryPort;
// Not owned: whoever installs a port keeps it alive until another is installed.
std::atomic<DriveLinkPort*> g_port{nullptr};

}  // namespace

DriveLinkPort& GetDriveLinkPort() {
  // Loaded once, so the pointer tested is also the one dereferenced.
  DriveLinkPort* p = g_port.load();
  return p ? *p : g_libraryPort;
}

void SetDriveLinkPort(DriveLinkPort* port) { g_port.store(port); }
