#pragma once
// The drive search: probes a run of consecutive station or IPv4 addresses on one link, reads
// the model identity of every drive that answers and keeps one record per drive found. The
// search registers itself with the link-manager registry in place of a drive and queues its own
// tasks (tag top byte 0x0A), so it may share a serial port with drives of the open project.
//
// Replies arrive on the link manager's thread with the manager's lock held. There the search
// only writes its own fields and atomics and advances its progress, whose implementation must
// neither block nor touch a widget (the dialog's progress posts to the user-interface thread).
// The user-interface thread reads the records only after the search has left the registry.
#include "filebase/ConverterInfo.h"

#include "communicate/commu_types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CCommuManage;

// How the search shows its progress. Begin and Wait run on the user-interface thread; AddProgress
// and SetCaption on the link manager's thread, under its lock, and must return at once.
class IFindProgress {
 public:
  virtual ~IFindProgress() = default;
  // Before the first probe is queued: the number of steps that make 100 % and the caption.
  virtual void Begin(int total, const std::string& caption) = 0;
  // Until the steps reach the total or the user cancels.
  virtual void Wait() = 0;
  virtual void AddProgress(int steps) = 0;
  virtual void SetCaption(const std::string& text) = 0;
};

// The model a search identity word names on a link of the given kind; empty when none.
std::string SearchIdentityModel(std::uint16_t identity, enCommuType commuType);

// The addresses a search over n addresses from first actually probes. Serial: the stations of
// 1..247 among them. Ethernet: those in the first address's /24 that are neither its network
// (host part 0) nor its broadcast (255) address nor multicast.
std::vector<std::uint32_t> SearchAddresses(std::int32_t linkKind, std::uint32_t first, int n);

class CFindMachine {
 public:
  static constexpr int kMaxFound = 256;
  static constexpr std::uint32_t kTagTop = 0x0A000000;
  static constexpr std::uint16_t kTimeOutMs = 500;
  static constexpr std::uint8_t kAttempts = 2;

  CFindMachine();
  ~CFindMachine();
  CFindMachine(const CFindMachine&) = delete;
  CFindMachine& operator=(const CFindMachine&) = delete;

  // Probes n consecutive addresses from the record's address on the record's link and returns the
  // number of drives found: 0 when the link kind is neither 0 nor 1 or no address is probed, -1
  // when no link manager could be obtained. The progress is run modally meanwhile; when it ends
  // early (cancelled), the search's queued tasks are removed and later replies are ignored.
  int Search(const tagConverterInfo& record, int n, IFindProgress& progress);

  // Queue the probe, or the three identity reads, of one address; false when no manager is held.
  bool QueueProbe(std::uint32_t address);
  bool QueueIdentify(std::uint32_t address);

  // The search's completion callback (user = the search).
  static void OnSearchReply(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function,
                            std::uint32_t reg, std::uint32_t count, std::uint16_t* data, std::uint32_t extra,
                            enCommuType commuType, enCommuState commuState, std::uint8_t result);

  // Valid once Search has returned.
  int FoundCount() const { return m_foundCount; }
  const tagConverterInfo& Found(int i) const { return m_found[static_cast<std::size_t>(i)]; }
  int ProgressCount() const { return m_progressCount.load(); }
  int AddressCount() const { return m_addressCount; }

 private:
  void Advance(int steps);
  void OnReply(std::uint32_t device, std::uint8_t function, std::uint16_t identity, enCommuType commuType,
               std::uint8_t result);
  bool QueueTask(enTaskType list, std::uint8_t function, std::uint16_t reg, std::uint32_t address,
                 const std::uint16_t* value);
  // Removes the search's tasks still queued for its addresses.
  void RemoveQueuedTasks();

  IFindProgress* m_pProgress = nullptr;
  std::array<tagConverterInfo, kMaxFound> m_found{};
  tagConverterInfo m_template;
  int m_foundCount = 0;
  int m_addressCount = 0;
  std::atomic<int> m_progressCount{0};
  CCommuManage* m_pManager = nullptr;
  enCommuType m_commuType = CommuType_Serial;
  std::vector<std::uint32_t> m_addresses;
  // Set when the waiting ends: replies after it neither record nor queue anything.
  std::atomic<bool> m_bEnded{false};
  // Language texts fetched on the user-interface thread before the first probe.
  std::string m_strUnknownModel;
  std::string m_strCaptionFormat;
};
