#pragma once
// The link manager: one per physical link (a serial port with one set of settings, or a UDP
// port pair). It owns the link, four task lists and the manage thread, which sends one request
// at a time, matches the reply, times out and retries, and completes every task through its
// callback. Callers hand it copies of tagTaskItem and never touch the wire.
#include "communicate/commu_link.h"
#include "communicate/commu_thread.h"
#include "communicate/commu_types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

class CCommuEthernetUDP;
class CCommuEthernetTCP;
class CCommuSerial;

class CCommuManage {
  friend class CCommuAction;  // takes the manager lock before its own when a drive leaves

 public:
  CCommuManage(std::uint16_t port, std::uint16_t oscPort);                     // UDP
  CCommuManage(std::uint32_t ip, std::uint16_t port, std::uint16_t unused);    // TCP (never connects)
  explicit CCommuManage(tagSerialInfo info);                                   // serial
  virtual ~CCommuManage();
  CCommuManage(const CCommuManage&) = delete;
  CCommuManage& operator=(const CCommuManage&) = delete;

  // Connects the link and starts the manage thread; false (see UserGetLastError) when either fails.
  bool UserConnect();
  // Disconnects the link and joins the manage thread; queued tasks stay queued.
  void UserDisconnect();
  // Queues a copy of the task; false, queuing nothing, when it breaks a rule of its list or link.
  bool UserAddTask(tagTaskItem task);
  // Changes one field of every queued task the selector matches; true also when none matched.
  bool UserModifyTask(tagUserAction action, std::uint16_t value);
  std::int32_t UserGetTaskNum(std::int32_t list, std::uint32_t device);
  bool UserGetTaskIsAllEmpty();
  enTaskState UserGetTaskState();
  enCommuState UserGetCommuState() const { return m_eCommuState.load(); }
  enCommuType UserGetCommuType() const { return m_eCommuType; }
  // UDP: 1 when this manager's link has both ports, else 0.
  std::int32_t UserGetIsExist(std::uint16_t port, std::uint16_t oscPort) const;
  // Serial: 0 other port, 1 same port and settings, -1 same port with other settings.
  std::int32_t UserGetIsExist(tagSerialInfo info) const;
  // Milliseconds since local midnight, for callers' stamps (the queue itself times on a
  // monotonic clock).
  static std::uint32_t UserGetMillisecond();
  // The oscilloscope stream callback; null switches it off. Once this returns, the previous
  // callback is not running and will not be called again (so this waits for a running one:
  // do not call it while holding a lock that the callback takes).
  void UserSetOscilloCallBack(FunCallback_OscilloData callback, void* user);

  // UDP: the local address the link binds at its next connect (empty: every local address).
  void UserSetBindAddress(const std::string& address);
  // Serial: the device the link opens at its next connect (empty: the platform's default for
  // the COM number).
  void UserSetDevicePath(const std::string& path);
  // Why the last UserConnect failed.
  std::string UserGetLastError() const;

  // The link callbacks (user = the manager).
  static void SFunCallback_State(void* user, enCommuType type, enCommuState state);
  static void SFunCallback_RecvNormal(void* user, enCommuType type, const std::uint8_t* bytes,
                                      std::uint32_t source, std::uint32_t length);
  static void SFunCallback_RecvOscillo(void* user, enCommuType type, const std::uint8_t* bytes,
                                       std::uint32_t source, std::uint32_t length);

 protected:
  // A manager over a link its caller owns and connects (the seam tests use).
  CCommuManage(enCommuType type, ICommuLink* link);

  enum class StepResult { Again, Idle, AwaitReply };
  // One pass of the manage thread; Idle asks the caller to wait about 1 ms (or until woken),
  // AwaitReply the same while a request is in flight, whose reply may be close.
  StepResult ManageStep();

  void InitVar(enCommuType type);
  bool CreateThread_Manage();
  void ExitThread_Manage();
  void ThreadProc_Manage();
  void ErgodicList(int list);
  void UpdateCurrentTask(enTaskState state);
  void CleanCurrentTask();
  // The manage thread's time base: monotonic milliseconds, never 0 (0 means "never sent").
  static std::uint32_t NowStamp();
  // Microseconds on the steady clock, for the spin windows only (never for a time-out).
  static std::int64_t SteadyUs();

  static std::uint16_t GetCRC(const std::uint8_t* bytes, std::uint32_t length);
  void EthernetUDP_DealWith_SendNormal();
  void EthernetUDP_DealWith_RecvNormal(const std::uint8_t* bytes, std::uint32_t source, std::uint32_t length);
  void EthernetUDP_DealWith_RecvOscillo(const std::uint8_t* bytes, std::uint32_t source, std::uint32_t length);
  void Serial_DealWith_SendNormal();
  void Serial_DealWith_RecvNormal(const std::uint8_t* bytes, std::uint32_t source, std::uint32_t length);

  std::atomic<bool> m_bExit{false};
  // The manager lock: the lists and every queued task, the current-task slot, the last
  // result, the send frame and the serial accumulator. Task callbacks run under it.
  mutable std::recursive_mutex m_lock;
  enCommuType m_eCommuType;
  std::atomic<enCommuState> m_eCommuState{CommuState_Disconnected};
  std::uint8_t m_nLastResult = 0;
  std::uint8_t m_sendFrame[256] = {};
  std::uint8_t m_serialAcc[1024] = {};
  std::uint32_t m_nSerialAcc = 0;
  CCommuThread m_threadManage;
  CCommuEthernetUDP* m_pEthernetUDP = nullptr;
  CCommuEthernetTCP* m_pEthernetTCP = nullptr;
  CCommuSerial* m_pSerial = nullptr;
  std::list<tagTaskItem> m_listTask[4];
  tagTaskItem m_CurrentTask{};
  // The serial line guard: armed by a time-out, quiet since the stamp, for m_nGuardMs.
  bool m_bLineGuard = false;
  std::uint32_t m_dwGuardFrom = 0;
  std::uint32_t m_nGuardMs = 0;

 private:
  bool IsKnownDevice(std::uint32_t device);
  void Wake();
  void WaitWake();
  // While the reply to the request in flight is due any moment, waits for the wake-up by
  // spinning for a bounded time (a sleeping thread would add its own wake-up to every request);
  // false when it did not come.
  bool SpinForReply();
  // A serial reply's end is announced this long ahead, enough for the manage thread's wake-up;
  // on a line slower than one character in this time nothing is announced and nothing spins.
  static constexpr std::int64_t kReplyLeadUs = 400;
  // How far past the announced end (and one character more) the spin still waits for the reply.
  static constexpr std::int64_t kReplyMarginUs = 150;
  // Run on the receive thread right after a serial reply completed its request: the steps up
  // to the next send, so that request leaves without waiting for the manage thread to wake.
  void ContinueAfterReply();
  // Bounds those steps; whatever is left to do the manage thread does.
  static constexpr int kStepsAfterReply = 64;
  void SendStep(tagTaskItem& task);
  StepResult StepReady(std::list<tagTaskItem>& list, tagTaskItem& task);
  StepResult StepDone(std::list<tagTaskItem>& list);
  bool AnyReady() const;
  // A reply handler's verdict on the request in flight; a reply that comes after its task has
  // been given up changes neither the task nor the last result.
  void ApplyReply(enTaskState state, std::uint8_t result);
  // After a serial time-out the next frame waits until the line has been quiet for a guard
  // time, so that a late reply cannot pass for the answer to the next request.
  void ArmLineGuard(std::uint16_t timeOut, std::uint32_t now);
  bool LineGuardHolds(std::uint32_t now);

  ICommuLink* m_pLink = nullptr;  // the link of the manager's kind
  bool m_bOwnsLink = true;
  int m_nCursor = 0;
  std::uint32_t m_nIdle = 0;
  std::recursive_mutex m_oscMutex;  // held while the oscilloscope callback runs
  FunCallback_OscilloData m_pFunOscillo = nullptr;
  void* m_pOscilloUser = nullptr;
  std::mutex m_wakeMutex;
  std::condition_variable m_wakeCv;
  std::atomic<bool> m_bWake{false};
  // When the request in flight was sent, and when its reply should end (serial: set once the
  // rest of it is due within a wake-up's lead, 0 until then); the spin window follows from them.
  std::atomic<std::int64_t> m_nSentAtUs{0};
  std::atomic<std::int64_t> m_nReplyEndUs{0};
  bool m_bNearSignalled = false;  // guarded by m_lock
  std::string m_strError;  // guarded by m_lock
  std::int32_t m_nSerialBaud = 0;  // 0: not known (a link the caller owns)
};
