/*
 * Runs drive objects against a simulator process and gathers what they do for the tests to check.
 * A recorder sits between the drives and the library's link port: it logs each task on its way in,
 * swaps the task's callback for its own, and logs the completion after the drive's callback has
 * run. Posted messages arrive by a separate path, a queue that the wait and count helpers drain
 * into one history per test. The tables and texts are loaded once per suite, while the recorder,
 * message sink and project folder are made anew for each test. A test starts the simulator before
 * it connects a drive, because that step sets the ports and the serial path.
 */
#include "tests/app/model/links/links_fixture.h"

#include "app/model/language_text.h"
#include "app/model/model_tables.h"
#include "app/model/table_loading.h"
#include "app/model/view_services.h"
#include "communicate/commu_action.h"

#include <cstdlib>
#include <deque>
#include <sstream>
#include <unistd.h>

namespace links_test {
namespace {

// Completed is a plain function without an object, so it finds the recorder here; it must be set
// while tasks can complete.
RecordingPort* g_recorder = nullptr;

std::string BinDir() {
  const char* bin = std::getenv("KV_BIN_DIR");
  return bin ? bin : ".";
}

std::mutex g_uiMutex;
std::deque<std::function<void()>> g_uiWork;

}  // namespace

std::string Describe(const std::vector<Frame>& frames) {
  std::ostringstream o;
  // Stream bases persist, so each switch to hex is undone before a decimal field; device
  // 0x7F000002 prints as 7f000002.
  for (const Frame& f : frames)
    o << std::hex << f.device << " fn " << std::dec << f.function << " reg 0x" << std::hex << f.reg << std::dec
      << " n " << f.count << " result " << f.result << "\n";
  return o.str();
}

// Returns the first match in group order, and group -1 also for an unknown model, as the loop then
// never starts.
Writable FindWritable(const char* model, int minScale, int room) {
  const tagModelTables* t = FindModelTables(model, "");
  for (int g = 0; t && g < FUN_GROUP_COUNT; ++g) {
    for (int i = 0; i < t->groups[g].count; ++i) {
      const tagFunCode& c = t->groups[g].entries[i];
      // With minimum 0 and room 2, the maximum must be at least 2. Keeping it below 0xFFFF lets a
      // test write maximum + 1 without wrapping to 0 in 16 bits.
      if (c.attribute == 0 && c.kind == 1 && c.batchMode == 0 && !c.minByRef && !c.maxByRef && c.scale >= minScale &&
          c.minimum >= 0 && c.minimum + room <= c.maximum && c.maximum < 0xFFFF)
        return {g, i, c.minimum, c.maximum, c.scale};
    }
  }
  return {};
}

// ---- RecordingPort ----

bool RecordingPort::AddTask(CCommuManage* m, const tagTaskItem& task) {
  // Runs before the lock is taken, because the hook may itself queue tasks through this port.
  BeforeCall();
  const TaskKey key{task.device, task.tag, task.function};
  tagTaskItem wrapped = task;
  bool lockstep = false, awaited = false;
  {
    std::lock_guard lock(m_mutex);
    // Stored before the library gets the task, since the reply may arrive on another thread before
    // AddTask returns. A later task with the same key replaces the callback.
    m_callbacks[key] = task.callback;
    m_queued.push_back({task.device, task.function, static_cast<int>(task.reg), static_cast<int>(task.count), 0, {}});
    lockstep = m_lockstep == std::this_thread::get_id();
    if (m_lockstep != std::thread::id()) {
      // The first queueing of a cyclic task enters m_cyclic and is awaited; a repeat fails to
      // insert and counts as re-armed.
      const bool rearmed = task.type >= TaskType_Cycle0 && !m_cyclic.insert(key).second;
      // True only if this call added the key, so a failed queueing does not remove the entry of an
      // earlier task.
      awaited = !rearmed && m_unanswered.insert(key).second;
    }
  }
  wrapped.callback = &RecordingPort::Completed;
  const bool queued = m_library.AddTask(m, wrapped);
  std::unique_lock lock(m_mutex);
  if (!queued && awaited) m_unanswered.erase(key);
  // Only the lockstep thread blocks, and waiting releases the mutex so that Completed can record
  // replies.
  if (lockstep && !m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_unanswered.empty(); })) ++m_stalls;
  return queued;
}

void RecordingPort::BeforeCall() {
  {
    std::lock_guard lock(m_mutex);
    if (m_lockstep != std::this_thread::get_id()) return;
  }
  if (!m_beforeCall || m_inBeforeCall) return;
  m_inBeforeCall = true;
  m_beforeCall();
  m_inBeforeCall = false;
}

// A default thread id matches no running thread and so means off. Tasks queued before the switch
// are not waited for, and the stall count is kept.
void RecordingPort::SetLockstep(bool on) {
  std::lock_guard lock(m_mutex);
  m_lockstep = on ? std::this_thread::get_id() : std::thread::id();
  m_unanswered.clear();
  m_cyclic.clear();
}

int RecordingPort::Stalls() {
  std::lock_guard lock(m_mutex);
  return m_stalls;
}

void RecordingPort::Completed(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function,
                              std::uint32_t reg, std::uint32_t count, std::uint16_t* data, std::uint32_t extra,
                              enCommuType type, enCommuState state, std::uint8_t result) {
  RecordingPort* self = g_recorder;
  FunCallback_Task callback = nullptr;
  {
    std::lock_guard lock(self->m_mutex);
    auto it = self->m_callbacks.find({device, tag, function});
    // Copied under the lock but called without it: the drive may queue a follow-up from its
    // callback, and AddTask locks the same mutex.
    if (it != self->m_callbacks.end()) callback = it->second;
  }
  // Recorded once the drive has handled it, so a test that sees the frame sees its effects.
  if (callback) callback(user, tag, device, function, reg, count, data, extra, type, state, result);
  Frame f{device, function, static_cast<int>(reg), static_cast<int>(count), result, {}};
  // At most 256 values are kept, while count stays as reported: a read of 300 has count 300 and
  // 256 values.
  if (function == 3 && result == 0 && data) f.data.assign(data, data + std::min<std::uint32_t>(count, 256));
  {
    std::lock_guard lock(self->m_mutex);
    self->m_frames.push_back(std::move(f));
    // Erased only after the callback, so follow-up tasks are already in the set and a lockstep
    // wait cannot see it empty between them.
    self->m_unanswered.erase({device, tag, function});
  }
  self->m_cv.notify_all();
}

std::vector<Frame> RecordingPort::Frames() {
  std::lock_guard lock(m_mutex);
  return m_frames;
}

bool RecordingPort::WaitFrames(const std::function<bool(const std::vector<Frame>&)>& pred, int timeoutMs) {
  std::unique_lock lock(m_mutex);
  // The predicate runs with m_mutex held, so it must use its argument and not call Frames() or
  // Queued(), which would deadlock.
  return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_frames); });
}

std::vector<Frame> RecordingPort::Queued() {
  std::lock_guard lock(m_mutex);
  return m_queued;
}

// Tasks in flight keep their callbacks, so their frames can still appear after this.
void RecordingPort::Clear() {
  std::lock_guard lock(m_mutex);
  m_frames.clear();
  m_queued.clear();
}

// ---- LinkTest ----

void LinkTest::SetUpTestSuite() { LoadProgramFolder(BinDir()); }

std::string LinkTest::BinFolder() { return BinDir(); }

void LinkTest::LoadProgramFolder(const std::string& folder) {
  setenv("TZ", "UTC", 1);
  tzset();
  SetAppFolder(folder);
  LoadLanguageList();
  SelectLanguage("EN");
  g_strNoValue = GetLangText("IDS_CKeloVantixApp_str2");
  CReadExcelConfigure reader;
  ASSERT_EQ(reader.LoadConfigTables(g_strAppDir, "EN"), 0);
  ASSERT_NE(FindModelTables("ZQ150", ""), nullptr);
}

void LinkTest::TearDownTestSuite() {
  FreeAllModelTables();
  FreeLanguageList();
}

void LinkTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // The process id and test name keep concurrent runs apart; slashes from parameterized names were
  // replaced, as they would nest folders.
  dir = std::filesystem::temp_directory_path() / ("kv_links_" + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  // These settings are global, so they are set again for every test.
  g_nComTimeOut = 150;
  g_nEthTimeOut = 150;
  g_nComRetry = 1;
  g_nEthRetry = 1;
  g_bRetryConnect = true;
  g_nRetryTime = 200;
  g_nSaveTime = 30;
  g_nFunCodeTime = 0;
  g_bHiddenMode = false;

  sink = std::make_shared<platform::QueueSink>();
  g_hMainWnd = platform::RegisterMessageSink(sink);
  SetUiPoster([](std::function<void()> work) {
    std::lock_guard lock(g_uiMutex);
    g_uiWork.push_back(std::move(work));
  });
  SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
  // Dropping any installed port first makes the recorder wrap the library's own port.
  SetDriveLinkPort(nullptr);
  recorder = std::make_unique<RecordingPort>(GetDriveLinkPort());
  g_recorder = recorder.get();
  SetDriveLinkPort(recorder.get());
  g_CommuAction.SetEthernetBindAddress("127.0.0.1");
}

void LinkTest::TearDown() {
  // Drives hold raw pointers to their stores and use the recorder, so they go before both.
  drives.clear();  // each drive hands its manager back
  stores.clear();
  SetDriveLinkPort(nullptr);
  g_recorder = nullptr;
  recorder.reset();
  g_CommuAction.SetEthernetBindAddress("");
  g_CommuAction.SetComPortResolver(nullptr);
  SetUiPoster(nullptr);
  SetMessageBoxHook(nullptr);
  {
    std::lock_guard lock(g_uiMutex);
    g_uiWork.clear();
  }
  platform::UnregisterMessageSink(g_hMainWnd.load());
  g_hMainWnd = nullptr;
  sim.Stop();
  std::filesystem::remove_all(dir);
}

void LinkTest::StartSim(const std::string& model, const std::string& stations, const std::string& udp, bool timing) {
  port = drivesim_test::FreeUdpPortPair();
  ASSERT_GT(port, 0);
  // The simulator serves the tables the program side loaded.
  std::vector<std::string> args{"--model", model, "--database", g_strAppDir + "Database", "--rtu", "--station", stations,
                                "--udp", udp, "--port", std::to_string(port)};
  if (!timing) args.push_back("--no-timing");
  std::string error;
  ASSERT_TRUE(sim.Start(args, &error)) << error;
  ASSERT_TRUE(sim.ReadLine(&ptyPath)) << "no pseudo-terminal path";
  std::vector<std::string> lines;
  ASSERT_TRUE(sim.WaitReady(&lines, 20000));
  const std::string path = ptyPath;
  // The path is captured by value, and every COM number resolves to the one pseudo-terminal.
  g_CommuAction.SetComPortResolver([path](int) { return path; });
}

CConverterFile* LinkTest::OpenStore(const std::string& name, const std::string& model, int linkKind) {
  auto store = std::make_unique<CConverterFile>();
  tagConverterInfo entry;
  entry.model = model;
  entry.version = "";
  entry.name = name;
  entry.linkKind = linkKind;
  EXPECT_EQ(store->Open(dir.string(), &entry), EM_SUCCESS);
  stores.push_back(std::move(store));
  return stores.back().get();
}

// The drive is left unconnected. The device is a station number on serial, or an IPv4 address
// packed into 32 bits on Ethernet.
CMachine* LinkTest::AddDrive(const std::string& model, int linkKind, std::uint32_t device, bool threads,
                             const std::string& name) {
  auto drive = std::make_unique<CMachine>(model, "", threads);
  drive->m_pRecordStore = OpenStore(name.empty() ? "Drive" + std::to_string(drives.size() + 1) : name, model, linkKind);
  drive->m_deviceAddress = static_cast<int>(device);
  drives.push_back(std::move(drive));
  return drives.back().get();
}

bool LinkTest::Connect(CMachine& drive, int linkKind) {
  if (linkKind == kLinkSerial) return drive.ConnectSerial(SerialSettings());
  return drive.ConnectEthernet(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(port + 1));
}

// The predicate is tested at once, then after each wake-up, and a last time when the time is up. A
// change in a drive that posts no message is therefore noticed only at the next message or the
// deadline.
bool LinkTest::WaitMessages(const std::function<bool(const std::vector<platform::PostedMessage>&)>& pred,
                            int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    while (auto m = sink->TryPop()) seen.push_back(*m);
    if (pred(seen)) return true;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return false;
    if (auto m = sink->WaitPop(std::chrono::duration_cast<std::chrono::milliseconds>(left))) seen.push_back(*m);
  }
}

bool LinkTest::WaitPosted(const CMachine* drive, UINT msg, LPARAM lParam, int timeoutMs) {
  return WaitMessages([&](const auto&) { return CountPosted(drive, msg, lParam) > 0; }, timeoutMs);
}

// Counts over the whole test, so waiting for a message that was already seen succeeds immediately.
// Draining may grow `seen`, so a predicate calling this must not hold iterators into its argument.
int LinkTest::CountPosted(const CMachine* drive, UINT msg, LPARAM lParam) {
  while (auto m = sink->TryPop()) seen.push_back(*m);
  int n = 0;
  for (const auto& m : seen)
    if (m.wParam == reinterpret_cast<WPARAM>(drive) && m.msg == msg && m.lParam == lParam) ++n;
  return n;
}

std::vector<LPARAM> LinkTest::PostedOf(const CMachine* drive, UINT msg) {
  while (auto m = sink->TryPop()) seen.push_back(*m);
  std::vector<LPARAM> out;
  for (const auto& m : seen)
    if (m.wParam == reinterpret_cast<WPARAM>(drive) && m.msg == msg) out.push_back(m.lParam);
  return out;
}

// "ok 12" gives 12; an answer that does not start with "ok" gives -1.
int LinkTest::SimValue(const std::string& target, int reg) {
  const std::string answer = sim.Control(target + " get " + std::to_string(reg));
  std::istringstream in(answer);
  std::string ok;
  int v = -1;
  in >> ok >> v;
  return ok == "ok" ? v : -1;
}

}  // namespace links_test
