#pragma once
// Drive objects against drivesim through the real communication and file libraries: the shipped
// tables and language texts from the bin folder, a project folder of record stores in a
// temporary folder, the simulator serving a pseudo-terminal and UDP drives on 127.0.0.2 and up
// (the program side bound to 127.0.0.1), the posted messages collected, and every completed
// exchange recorded in the order the link manager completed it.
#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/machine.h"
#include "app/model/settings.h"
#include "communicate/commu_types.h"
#include "filebase/ConverterFile.h"
#include "platform/message.h"
#include "tests/tools/drivesim/sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace links_test {

constexpr std::uint32_t kIp2 = 0x7F000002;  // 127.0.0.2
constexpr std::uint32_t kIp3 = 0x7F000003;

// One exchange as the link manager completed it.
struct Frame {
  std::uint32_t device = 0;
  int function = 0;
  int reg = 0;
  int count = 0;
  int result = 0;
  std::vector<std::uint16_t> data;  // the values read (function 3), else empty
};

// Passes every call to the library's own port; each task's callback is wrapped so that its
// completion is recorded before the drive sees it.
inline bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A decimal parameter of a model's tables that any write may change (not only at rest), with
// plain numeric limits, a scale of at least minScale and at least room raw steps above the
// minimum; group -1 when there is none.
struct Writable {
  int group = -1, index = -1;
  int minimum = 0, maximum = 0;
  int scale = 1;
};
Writable FindWritable(const char* model, int minScale, int room);

// "device fn reg count result" lines, for failure messages.
std::string Describe(const std::vector<Frame>& frames);

class RecordingPort final : public DriveLinkPort {
 public:
  explicit RecordingPort(DriveLinkPort& library) : m_library(library) {}
  bool AddTask(CCommuManage* m, const tagTaskItem& task) override;
  bool ModifyTask(CCommuManage* m, const tagUserAction& a, std::uint16_t v) override {
    BeforeCall();
    return m_library.ModifyTask(m, a, v);
  }
  enCommuType CommuType(CCommuManage* m) override { return m_library.CommuType(m); }
  enCommuState CommuState(CCommuManage* m) override { return m_library.CommuState(m); }
  int ReferenceCount(CCommuManage* m) override { return m_library.ReferenceCount(m); }
  bool IsRegistered(const void* d) override { return m_library.IsRegistered(d); }
  CCommuManage* GetSerialManager(const tagSerialInfo& s, void* d) override { return m_library.GetSerialManager(s, d); }
  CCommuManage* GetEthernetUDPManager(std::uint16_t p, std::uint16_t o, void* d) override {
    return m_library.GetEthernetUDPManager(p, o, d);
  }
  void RemoveManager(CCommuManage* m, void* d) override { m_library.RemoveManager(m, d); }
  int IsExistSerial(CCommuManage* m, const tagSerialInfo& s) override { return m_library.IsExistSerial(m, s); }
  int IsExistUdp(CCommuManage* m, std::uint16_t p, std::uint16_t o) override { return m_library.IsExistUdp(m, p, o); }

  std::vector<Frame> Frames();
  // Every task in the order the drives queued it (result and data unset). The manager serves
  // its lists in turn, so tasks of different lists may complete in another order.
  std::vector<Frame> Queued();
  // Waits until pred holds for the frames recorded so far.
  bool WaitFrames(const std::function<bool(const std::vector<Frame>&)>& pred, int timeoutMs);
  void Clear();

  // Lockstep, for the calling thread: every task it queues is answered, with every task that
  // reply queues in turn, before AddTask returns, as if that thread were slow. A read queued
  // again while it still is queued is only re-armed and answers at its next period: it is not
  // waited for. Each wait is bounded; Stalls() counts the bounds reached.
  void SetLockstep(bool on);
  // Run on the lockstep thread before each task is queued or changed (never re-entered): what
  // another thread of the program might do at that moment, such as a probe pass.
  void SetBeforeCall(std::function<void()> hook) { m_beforeCall = std::move(hook); }
  int Stalls();

  static void Completed(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function, std::uint32_t reg,
                        std::uint32_t count, std::uint16_t* data, std::uint32_t extra, enCommuType type,
                        enCommuState state, std::uint8_t result);

 private:
  using TaskKey = std::tuple<std::uint32_t, std::uint32_t, int>;  // device, tag, function
  void BeforeCall();

  DriveLinkPort& m_library;
  std::mutex m_mutex;  // a leaf lock: never held while the library is called
  std::condition_variable m_cv;
  std::map<TaskKey, FunCallback_Task> m_callbacks;
  std::vector<Frame> m_frames;
  std::vector<Frame> m_queued;
  // Lockstep: its thread, the tasks queued and not answered yet, the cyclic tasks queued.
  std::thread::id m_lockstep;
  std::set<TaskKey> m_unanswered;
  std::set<TaskKey> m_cyclic;
  int m_stalls = 0;
  std::function<void()> m_beforeCall;  // lockstep thread only
  bool m_inBeforeCall = false;         // lockstep thread only
};

class LinkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The bin folder of the build, and the loading of a program folder's language and tables
  // (the bin folder for every suite that does not bring tables of its own).
  static std::string BinFolder();
  static void LoadProgramFolder(const std::string& folder);
  void SetUp() override;
  void TearDown() override;

  // Starts drivesim for the model on a pseudo-terminal (the given stations) and on UDP at the
  // given addresses ("127.0.0.2" or "127.0.0.2-127.0.0.3"), without wire timing.
  void StartSim(const std::string& model, const std::string& stations = "1",
                const std::string& udp = "127.0.0.2", bool timing = false);
  // A record store in the project folder with the link kind.
  CConverterFile* OpenStore(const std::string& name, const std::string& model, int linkKind);
  // A drive (threads only when asked) with its record store, connected over its link kind.
  CMachine* AddDrive(const std::string& model, int linkKind, std::uint32_t device, bool threads = false,
                     const std::string& name = "");
  bool Connect(CMachine& drive, int linkKind);
  tagSerialInfo SerialSettings() const { return {1, 19200, 8, 1, 'e'}; }

  // Waits until pred holds for the messages posted so far (kept in `seen`).
  bool WaitMessages(const std::function<bool(const std::vector<platform::PostedMessage>&)>& pred,
                    int timeoutMs = 5000);
  bool WaitPosted(const CMachine* drive, UINT msg, LPARAM lParam, int timeoutMs = 5000);
  int CountPosted(const CMachine* drive, UINT msg, LPARAM lParam);
  std::vector<LPARAM> PostedOf(const CMachine* drive, UINT msg);
  // The simulator's value of a register of a target ("1", "127.0.0.2").
  int SimValue(const std::string& target, int reg);

  std::filesystem::path dir;
  drivesim_test::SimProcess sim;
  int port = 0;
  std::string ptyPath;
  std::shared_ptr<platform::QueueSink> sink;
  std::vector<platform::PostedMessage> seen;
  std::unique_ptr<RecordingPort> recorder;
  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<CMachine>> drives;  // destroyed before their stores
  std::vector<std::string> boxes;                 // message boxes shown on the UI thread
};

}  // namespace links_test
