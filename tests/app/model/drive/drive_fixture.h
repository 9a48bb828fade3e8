/*
 * Runs a CMachine without a real link. What the drive sends becomes a queued task in FakeLinkPort.
 * CompleteNext calls the task's callback on the test's thread, RunAll then runs the work the drive
 * put off for the user-interface thread, and Drain or Posted reads the messages that resulted.
 * SetUp points process-wide globals and hooks at the fixture's own members and TearDown detaches
 * them, so a derived fixture calls DriveTest::SetUp first and DriveTest::TearDown last, after
 * dropping its drives and stores.
 */
#pragma once
// A drive model of our own making (tables, language texts, settings), a queue for the posted
// messages, a queue for work handed to the user-interface thread, and a fake link manager that
// records tasks and completes them on request, holding its "manager lock" as the library does.
#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "filebase/ConverterFile.h"
#include "platform/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FakeLinkPort : public DriveLinkPort {
 public:
  struct Manager {
    enCommuType type = CommuType_Serial;
    enCommuState state = CommuState_Connected;
    int refs = 1;
    // While this is false ReferenceCount answers -1. RemoveManager leaves it alone, so a test that
    // wants a vanished manager clears it itself.
    bool registered = true;
  };

  // The CCommuManage pointer is only a disguised Manager address. It must come back through Of and
  // never be used as a real manager, and the Manager must outlive the drive that holds it.
  CCommuManage* Handle(Manager& m) { return reinterpret_cast<CCommuManage*>(&m); }
  Manager* Of(CCommuManage* m) { return reinterpret_cast<Manager*>(m); }

  // Gives the drive the manager and registers it, as a get-manager call does.
  void Attach(CMachine& drive, Manager& m) {
    {
      // The inner scope gives up registryMutex before SwapManager runs. The mutex is not
      // recursive, so a registry query made from inside that call would otherwise deadlock.
      std::lock_guard lock(registryMutex);
      registered.insert(&drive);
    }
    drive.SwapManager(Handle(m));
  }

  bool AddTask(CCommuManage*, const tagTaskItem& task) override {
    std::lock_guard lock(managerLock);
    // A refused task leaves no trace, neither in tasks nor in probesQueued.
    if (refuse) return false;
    if (task.tag == kProbeTag) ++probesQueued;
    tasks.push_back(task);
    return true;
  }
  // Only logs the request: queued tasks keep their data, and refuse has no effect here.
  bool ModifyTask(CCommuManage*, const tagUserAction& action, std::uint16_t value) override {
    std::lock_guard lock(managerLock);
    modifications.push_back({action, value});
    return true;
  }
  enCommuType CommuType(CCommuManage* m) override { return Of(m)->type; }
  enCommuState CommuState(CCommuManage* m) override { return Of(m)->state; }
  int ReferenceCount(CCommuManage* m) override {
    std::lock_guard lock(registryMutex);
    return Of(m)->registered ? Of(m)->refs : -1;
  }
  bool IsRegistered(const void* drive) override {
    std::lock_guard lock(registryMutex);
    return registered.count(drive) != 0;
  }
  // No manager can be obtained through the fake's get calls; a test supplies one with Attach.
  CCommuManage* GetSerialManager(const tagSerialInfo&, void*) override { return nullptr; }
  CCommuManage* GetEthernetUDPManager(std::uint16_t, std::uint16_t, void*) override { return nullptr; }
  void RemoveManager(CCommuManage* m, void* drive) override {
    // As the library: the drive leaves the registry under the manager's lock, so no callback
    // runs for it afterwards.
    std::lock_guard manager(managerLock);
    // Taken after managerLock, the same order as when a callback run by CompleteNext asks
    // IsRegistered. Reversing it here could deadlock two threads.
    std::lock_guard lock(registryMutex);
    registered.erase(drive);
    // Stops at 0. With refs at 1 the last removal makes ReferenceCount return 0, not -1, because
    // registered stays true.
    if (Of(m)->refs > 0) --Of(m)->refs;
    ++removals;
  }
  int IsExistSerial(CCommuManage*, const tagSerialInfo&) override { return 0; }
  int IsExistUdp(CCommuManage*, std::uint16_t, std::uint16_t) override { return 0; }

  // Takes the oldest queued task (if any) and completes it with result and data words, under
  // the manager lock, as the manage thread does.
  bool CompleteNext(std::uint8_t result, std::vector<std::uint16_t> data = {}) {
    std::lock_guard lock(managerLock);
    if (tasks.empty()) return false;
    // Copied and erased before the callback runs, since the callback may queue new tasks and
    // reallocate the vector. Such tasks wait for a later CompleteNext.
    tagTaskItem t = tasks.front();
    tasks.erase(tasks.begin());
    // Words beyond those given keep what the task was queued with, so a write completed without
    // data still hands its own value to the callback.
    for (std::size_t k = 0; k < data.size() && k < 256; ++k) t.data[k] = data[k];
    if (t.callback)
      t.callback(t.user, t.tag, t.device, t.function, t.reg, t.count, t.data, t.extra,
                 CommuType_Serial, CommuState_Connected, result);
    return true;
  }
  std::vector<tagTaskItem> Tasks() {
    std::lock_guard lock(managerLock);
    return tasks;
  }
  std::size_t TaskCount() {
    std::lock_guard lock(managerLock);
    return tasks.size();
  }
  // Leaves refuse, probesQueued and removals as they are; the two counters run for the whole test.
  void ClearTasks() {
    std::lock_guard lock(managerLock);
    tasks.clear();
    modifications.clear();
  }

  // Recursive because CompleteNext holds it during the callback, and a callback that queues a
  // follow-up task locks it again in AddTask on the same thread.
  std::recursive_mutex managerLock;
  std::vector<tagTaskItem> tasks;
  std::vector<std::pair<tagUserAction, std::uint16_t>> modifications;
  bool refuse = false;
  int probesQueued = 0;
  // Guards registered, and the reference count in ReferenceCount and RemoveManager.
  std::mutex registryMutex;
  std::set<const void*> registered;
  int removals = 0;
};

// Collects the work the drive hands to the user-interface thread; the test runs it.
class UiQueue {
 public:
  void Push(std::function<void()> f) {
    std::lock_guard lock(mutex);
    work.push_back(std::move(f));
  }
  // Runs until the queue is empty, including work pushed by the work itself, and returns how many
  // functions ran.
  int RunAll() {
    int n = 0;
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard lock(mutex);
        if (work.empty()) return n;
        f = std::move(work.front());
        work.pop_front();
      }
      // Called with the mutex released, so the function may Push again.
      f();
      ++n;
    }
  }
  std::mutex mutex;
  std::deque<std::function<void()>> work;
};

inline constexpr const char* kTestModel = "ZQ150";
// The same text as IDS_TYPE_MACHINE in the en.ini that SetUp writes; change both together.
inline constexpr const char* kModelMarker = "Model dependent";

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes local time to UTC, so clock texts and dates do not depend on the host's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests that run in parallel out of each other's folders.
    dir = std::filesystem::temp_directory_path() /
          (std::string("kv_drive_") + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" +
           info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Language");
    SetAppFolder(dir.string());
    Write("setting.ini", "[Setting]\nLanguage=EN\n");
    Write("Language/language.ini",
          "[LNAGUAGE]\nCOUNT=1\nLAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n");
    Write("Language/en.ini",
          "[String]\n"
          "IDS_TYPE_MACHINE=Model dependent\n"
          "IDS_CMachine_str7=Offline %02d:%02d:%02d %s%n\n"
          "IDS_CMachine_str8=Online %02d:%02d:%02d\n"
          "IDS_CMachine_str9=Running\nIDS_CMachine_str9_1=Running on bypass\nIDS_CMachine_str9_2=Running on cells\n"
          "IDS_CMachine_str12=Fault\nIDS_CMachine_str13=Ready\nIDS_CMachine_str14=Run (family 2)\n"
          "IDS_CMachine_str22=No fault\nIDS_CMachine_str27=Value outside its limits\n");
    // Needs the ini files above to be on disk already.
    LoadLanguageList();
    SelectLanguage("");
    g_strNoValue = "--";

    // Set again for each test because tests change these globals; one sets g_nRetryTime to 0, for
    // instance.
    g_nComTimeOut = 500;
    g_nEthTimeOut = 300;
    g_nComRetry = 3;
    g_nEthRetry = 2;
    g_bRetryConnect = true;
    g_nRetryTime = 2000;
    g_nSaveTime = 30;
    g_bHiddenMode = false;

    sink = std::make_shared<platform::QueueSink>();
    g_hMainWnd = platform::RegisterMessageSink(sink);
    SetDriveLinkPort(&port);
    SetUiPoster([this](std::function<void()> f) { ui.Push(std::move(f)); });
    BuildTables();
  }

  void TearDown() override {
    // The poster captures this fixture and a test's message box hook may do so too, so both go
    // before the members they refer to.
    SetUiPoster(nullptr);
    SetMessageBoxHook(nullptr);
    SetDriveLinkPort(nullptr);
    platform::UnregisterMessageSink(g_hMainWnd.load());
    g_hMainWnd = nullptr;
    g_bHiddenMode = false;
    FreeLanguageList();
    FreeAllModelTables();
    std::filesystem::remove_all(dir);
  }

  // The target folder must exist already: a stream that fails to open drops the text silently.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative, std::ios::binary) << text;
  }

  static void AddCode(tagFunGroup& g, int reg, const std::string& def, std::int16_t scale,
                      int kind = 1, const std::string& minText = "0",
                      const std::string& maxText = "65535") {
    tagFunCodeFields f;
    f.comRegister = reg;
    f.ethRegister = reg + 0x8000;  // the Ethernet column differs from the serial one
    // The position comes from the codes already in the group, so the order of AddCode calls
    // decides each index.
    f.index = g.count;
    f.name = "Code " + std::to_string(reg);
    f.defaultText = def;
    f.minText = minText;
    f.maxText = maxText;
    f.unit = "-";
    f.scale = scale;
    f.kind = kind;
    f.batchMode = kind == 3 ? 2 : 0;
    ASSERT_EQ(AddFunCode(g, f), 0);
  }

  // ZQ150: group 0 with the default cases, group 1 with limits that refer to other codes,
  // group 45 whose registers do not spell group and index, four status rows.
  void BuildTables() {
    auto* item = new tagMachineListItem;
    item->model = kTestModel;
    item->ethModelIdRegister = 0x7001;
    item->comModelIdRegister = 0x0701;
    item->stateTextFamily = 1;
    item->hiddenGroup = 9;
    item->faultCodePara = 0x0003;  // P00.03
    item->faultRecordPara = 0x0100;
    item->faultRecordLength = 4;
    item->commandMask = 0x55;
    item->expectedModelId = 0x1234;
    SetMachineListItem(0, item);
    // Copies item after it was handed to slot 0, which relies on that slot keeping the object
    // alive.
    auto* zq5500 = new tagMachineListItem(*item);
    zq5500->model = "ZQ5500";
    // Split into high and low byte like the value above, 103 (0x0067) would mean group 0, index
    // 103.
    zq5500->faultCodePara = 103;  // P01.03 as group * 100 + index
    SetMachineListItem(1, zq5500);
    for (const char* model : {kTestModel, "ZQ5500"}) {
      tagModelTables* t = GetModelTables(model, "");
      ASSERT_NE(t, nullptr);
      tagFunGroup& g0 = t->groups[0];
      AddCode(g0, 0x0000, "1.5", 10);
      // 0.29 * 100 is slightly below 29 in double arithmetic, so a conversion that truncates
      // instead of rounding yields 28.
      AddCode(g0, 0x0001, "0.29", 100);
      AddCode(g0, 0x0002, "-1.5", -10);
      AddCode(g0, 0x0003, kModelMarker, 1);
      AddCode(g0, 0x0004, "0", 1);
      AddCode(g0, 0x0005, "-0.5", -10);
      AddCode(g0, 0x0006, "26", 1, 2);  // hexadecimal
      tagFunGroup& g1 = t->groups[1];
      AddCode(g1, 0x0100, "0", 1);
      AddCode(g1, 0x0101, "0", 1);
      AddCode(g1, 0x0102, "2.0", 10);
      // The minimum is whatever P01.02 holds: with a raw 20, or 2.0 at scale 10, 5.5 passes and
      // 1.5 is refused.
      AddCode(g1, 0x0103, "5.0", 10, 1, "P01.02", "100");
      // Both limits name one code, so a single reply can settle both; with P01.02 at 2.0 only 2.0
      // itself fits.
      AddCode(g1, 0x0104, "5.0", 10, 1, "P01.02", "P01.02");
      AddCode(g1, 0x0105, "5.0", 10, 1, "0", "P45.03");
      AddCode(g1, 0x0106, "5.0", 10, 1, "P44.00", "P47.00");  // neither code exists
      tagFunGroup& g45 = t->groups[45];
      // P45.03 is index 3 at register 0xA003, so code that builds the register from group and
      // index (0x2D03) misses it.
      for (int i = 0; i < 4; ++i) AddCode(g45, 0xA000 + i, std::to_string(10 * i), 1);
      tagFunGroup& g9 = t->groups[9];
      AddCode(g9, 0x0900, "1", 1);
      auto* status = new tagStatusTable;
      const int regs[] = {0x3000, 0x3001, 0x3002, 0x3003};
      // Row 2 is the one without the flag, which leaves a gap between recorded rows.
      const std::int16_t flags[] = {1, 1, 0, 1};
      for (int r = 0; r < 4; ++r) {
        status->rows[r].comRegister = regs[r];
        status->rows[r].ethRegister = regs[r];
        status->rows[r].recordFlag = flags[r];
        status->rows[r].scale = 1;
        status->rows[r].name = "Status " + std::to_string(r);
      }
      status->count = 4;
      t->status = status;
      auto* alarms = new tagAlarmTable;
      alarms->entries[0] = {1, "OC", "Over-current", "", ""};
      alarms->entries[1] = {2, "OV", "Over-voltage", "", ""};
      alarms->count = 2;
      t->alarms = alarms;
      t->loaded = 1;
    }
  }

  // A record store of the test model in the test folder, with the given link kind.
  std::unique_ptr<CConverterFile> OpenStore(int linkKind, const std::string& name = "Drive1",
                                            const std::string& model = kTestModel) {
    // A failed Open is reported but the store is still returned. Its files lie in dir, so release
    // it before DriveTest::TearDown deletes the folder.
    auto store = std::make_unique<CConverterFile>();
    tagConverterInfo entry;
    entry.model = model;
    entry.version = "";
    entry.name = name;
    entry.linkKind = linkKind;
    EXPECT_EQ(store->Open(dir.string(), &entry), EM_SUCCESS);
    return store;
  }

  std::vector<platform::PostedMessage> Drain() {
    std::vector<platform::PostedMessage> all;
    while (auto m = sink->TryPop()) all.push_back(*m);
    return all;
  }
  // The posted messages with the given number, lParams only.
  std::vector<LPARAM> Posted(UINT msg) {
    // Drain empties the whole queue, so messages with other numbers are lost; use Drain itself to
    // check several kinds or their order.
    std::vector<LPARAM> out;
    for (const auto& m : Drain())
      if (m.msg == msg) out.push_back(m.lParam);
    return out;
  }

  std::filesystem::path dir;
  std::shared_ptr<platform::QueueSink> sink;
  FakeLinkPort port;
  UiQueue ui;
};
