/*
 * Search turns the record's first address into a list, queues a probe write for each entry and
 * blocks in the progress's Wait while replies drive the rest. A probe that succeeds makes OnReply
 * store a record and queue three identity reads, whose replies put a model name into that record.
 * An address is worth four progress steps whether it answers, times out or cannot be queued,
 * because the progress total counts on them. After the wait the search is marked ended, its tasks
 * are removed and it is unregistered, in that order.
 */
#include "app/model/drive_search.h"

#include "app/model/drive_link_port.h"
#include "app/model/language_text.h"
#include "app/model/text_format.h"

#include <cstring>

namespace {

constexpr std::uint16_t kProbeRegister = 0x3200;
constexpr std::uint16_t kIdentityRegister1 = 0x2103;
constexpr std::uint16_t kIdentityRegisterSerial = 0x3016;
constexpr std::uint16_t kIdentityRegisterEthernet = 0x1002;
constexpr std::uint16_t kIdentityRegister3 = 0x1006;
constexpr int kStepsPerAddress = 4;  // the probe and three identity reads
constexpr int kMaxStation = 247;

struct IdentityRow {
  std::uint16_t identity;
  const char* model;
};
constexpr IdentityRow kIdentities[] = {
    {1, "TLK150"},   {2, "TLK170A"},          {6, "TLK195"},   {7, "TLK150A"},
    {8, "TLK150ARECTIFIER"}, {200, "ZQ5500"}, {257, "TLS150"}, {265, "ZQ45"},
    {266, "ZQ350"},  {267, "ZQ150"},          {268, "ZQ250"},  {269, "ZQ15"},
    {270, "ZQ850RECTIFIER"}, {271, "ZQ850"},  {272, "ZQ3500"}, {514, "TLM150A"},
};
// Identity words that only an Ethernet drive reports.
constexpr std::uint16_t kEthernetZQ350 = 0x4514;
constexpr std::uint16_t kEthernetTLK195 = 0x5613;

// An identity without a row gives an empty text, which OnReply takes as a sign to keep the model
// name the record already has.
std::string TableModel(std::uint16_t identity) {
  for (const IdentityRow& row : kIdentities) {
    if (row.identity == identity) return row.model;
  }
  return {};
}

// Compares the top byte alone, so the register in the low bits does not matter: the probe's tag
// 0x0A013200 passes.
bool IsSearchTag(std::uint32_t tag) { return (tag & 0xFF000000u) == CFindMachine::kTagTop; }

}  // namespace

// The two Ethernet-only words are tried first and on that link alone; other words go through the
// common table on either kind of link.
std::string SearchIdentityModel(std::uint16_t identity, enCommuType commuType) {
  if (commuType == CommuType_EthernetUDP) {
    if (identity == kEthernetZQ350) return "ZQ350";
    if (identity == kEthernetTLK195) return "TLK195";
  }
  return TableModel(identity);
}

// Serial example: first 245 and n 5 give 245, 246 and 247, and 248 ends the loop. Ethernet
// example: a first host part of 250 and n 10 give 250 to 254; 255 is skipped and the next address
// leaves the /24.
std::vector<std::uint32_t> SearchAddresses(std::int32_t linkKind, std::uint32_t first, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) {
    // Added in 64 bits so that a first address near the 32-bit limit cannot wrap round to a small
    // one. A negative station, cast to unsigned by the caller, becomes huge and ends the serial
    // loop at once.
    const std::uint64_t a = static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(i);
    if (linkKind == 0) {
      if (a > kMaxStation) break;
      if (a >= 1) out.push_back(static_cast<std::uint32_t>(a));
      continue;
    }
    if (a > 0xFFFFFFFFu || (a >> 8) != (first >> 8)) break;
    const auto ip = static_cast<std::uint32_t>(a);
    const std::uint32_t host = ip & 0xFF;
    if (host == 0 || host == 255 || (ip >> 28) == 0xE) continue;
    out.push_back(ip);
  }
  return out;
}

CFindMachine::CFindMachine() = default;

CFindMachine::~CFindMachine() = default;

int CFindMachine::Search(const tagConverterInfo& record, int n, IFindProgress& progress) {
  DriveLinkPort& port = GetDriveLinkPort();
  m_pManager = nullptr;
  m_foundCount = 0;
  m_progressCount = 0;
  // Cleared again for each run; left set by an earlier search, it would make OnReply drop all the
  // replies of this one.
  m_bEnded = false;
  std::uint32_t first = 0;
  if (record.linkKind == 1) {
    m_pManager = port.GetEthernetUDPManager(static_cast<std::uint16_t>(record.port),
                                            static_cast<std::uint16_t>(record.oscPort), this);
    first = static_cast<std::uint32_t>(record.ip);
  } else if (record.linkKind == 0) {
    const tagSerialInfo info{record.comPort, record.baud, record.dataBits, record.stopBits, record.parity};
    m_pManager = port.GetSerialManager(info, this);
    first = static_cast<std::uint32_t>(record.station);
  } else {
    return 0;
  }
  if (!m_pManager) {
    // A refused get may leave the search registered; nothing may find it there afterwards.
    port.RemoveManager(nullptr, this);
    return -1;
  }
  m_commuType = port.CommuType(m_pManager);
  m_addresses = SearchAddresses(record.linkKind, first, n);
  m_addressCount = static_cast<int>(m_addresses.size());
  // Found records start as copies of this one, so they keep its link settings and differ in
  // address and model.
  m_template = record;
  m_strUnknownModel = GetLangText("IDS_CMachine_str47");
  m_strCaptionFormat = GetLangText("IDS_CFindMachine_str2");
  if (m_addressCount > 0) {
    // Set before the first probe is queued, since a reply may arrive while the loop below is still
    // queueing.
    m_pProgress = &progress;
    progress.Begin(kStepsPerAddress * m_addressCount, FormatText(GetLangText("IDS_CFindMachine_str1")));
    for (const std::uint32_t address : m_addresses) {
      // A probe that was not queued brings no reply, so its four steps are made here; otherwise
      // the total would not be reached.
      if (!QueueProbe(address)) Advance(kStepsPerAddress);
    }
    progress.Wait();
  }
  // Set before the removal, so that a reply handled after it returns at OnReply's first check and
  // queues no identity reads behind the removal. The manager pointer is cleared last because both
  // calls below still need it.
  m_bEnded = true;
  RemoveQueuedTasks();
  port.RemoveManager(m_pManager, this);
  m_pManager = nullptr;
  m_pProgress = nullptr;
  return m_foundCount;
}

// Needs the manager and the address list of the current run. The tag range 0x0A000000 to
// 0x0AFFFFFF takes in the probe and the identity reads alike, while tasks with another top byte on
// the same link stay queued.
void CFindMachine::RemoveQueuedTasks() {
  DriveLinkPort& port = GetDriveLinkPort();
  for (const std::uint32_t address : m_addresses) {
    tagUserAction action{};
    action.action = UserAction_DeviceTagRange;
    action.field = UserField_State;
    action.device = address;
    action.from = kTagTop;
    action.to = kTagTop | 0x00FFFFFFu;
    port.ModifyTask(m_pManager, action, TaskState_Remove);
  }
}

// Both kinds of task pass through here: the probe hands over a value to write, the reads pass null
// and leave the data zero. False means that no reply will come, and the caller must account for
// the steps.
bool CFindMachine::QueueTask(enTaskType list, std::uint8_t function, std::uint16_t reg, std::uint32_t address,
                             const std::uint16_t* value) {
  if (!m_pManager) return false;
  tagTaskItem task{};
  task.type = list;
  task.state = TaskState_Ready;
  task.tag = kTagTop | 1u << 16 | reg;
  task.timeOut = kTimeOutMs;
  task.attemptsLeft = kAttempts;
  task.attempts = kAttempts;
  task.callback = &CFindMachine::OnSearchReply;
  task.user = this;
  task.device = address;
  task.function = function;
  task.reg = reg;
  task.count = 1;
  if (value) task.data[0] = *value;
  return GetDriveLinkPort().AddTask(m_pManager, task);
}

bool CFindMachine::QueueProbe(std::uint32_t address) {
  const std::uint16_t one = 1;
  return QueueTask(TaskType_Once0, 6, kProbeRegister, address, &one);
}

// Returns true even when single reads were refused, because their steps are already made. With one
// read refused, an address still sums to four: one here, two from the replies and one that OnReply
// adds for the probe.
bool CFindMachine::QueueIdentify(std::uint32_t address) {
  if (!m_pManager) return false;
  const std::uint16_t second = m_commuType == CommuType_Serial ? kIdentityRegisterSerial : kIdentityRegisterEthernet;
  for (const std::uint16_t reg : {kIdentityRegister1, second, kIdentityRegister3}) {
    // A read that cannot be queued makes no step of its own; its step is made here.
    if (!QueueTask(TaskType_Once1, 3, reg, address, nullptr)) Advance(1);
  }
  return true;
}

void CFindMachine::OnSearchReply(void* user, std::uint32_t tag, std::uint32_t device, std::uint8_t function,
                                 std::uint32_t /*reg*/, std::uint32_t /*count*/, std::uint16_t* data,
                                 std::uint32_t /*extra*/, enCommuType commuType, enCommuState /*commuState*/,
                                 std::uint8_t result) {
  // The registry check must come before the cast is used: it compares the pointer without relying
  // on the search still existing.
  if (!user || !IsSearchTag(tag) || !GetDriveLinkPort().IsRegistered(user)) return;
  // Without data the identity is 0, which has no table row and so changes no model name.
  static_cast<CFindMachine*>(user)->OnReply(device, function, data ? data[0] : 0, commuType, result);
}

// Runs once per finished task and tells the probe (6) from an identity read (3) by the function
// code. Apart from replies after the end, each path advances the progress.
void CFindMachine::OnReply(std::uint32_t device, std::uint8_t function, std::uint16_t identity,
                           enCommuType commuType, std::uint8_t result) {
  if (m_bEnded.load()) return;
  if (result >= kTaskResultTimeOut) {
    // A failed probe also stands for the three reads that will now not be queued; a failed read
    // stands for itself.
    Advance(function == 6 ? 4 : 1);
    return;
  }
  if (function == 6) {
    // An address list holds at most 247 stations or 254 hosts, so one record per address fits
    // within the 256 places; the check guards the array index.
    if (m_foundCount >= kMaxFound) {
      Advance(4);
      return;
    }
    tagConverterInfo& found = m_found[static_cast<std::size_t>(m_foundCount)];
    found = m_template;
    if (commuType == CommuType_EthernetUDP) {
      found.ip = static_cast<std::int32_t>(device);
    } else {
      found.station = static_cast<std::int32_t>(device);
    }
    found.model = m_strUnknownModel;
    // Counted before the reads are queued, because their replies look for the device among the
    // first m_foundCount records.
    ++m_foundCount;
    Advance(QueueIdentify(device) ? 1 : 4);
    return;
  }
  if (function == 3 && m_foundCount > 0) {
    const std::string model = SearchIdentityModel(identity, commuType);
    for (int i = 0; i < m_foundCount; ++i) {
      tagConverterInfo& found = m_found[static_cast<std::size_t>(i)];
      const auto address = static_cast<std::uint32_t>(commuType == CommuType_EthernetUDP ? found.ip : found.station);
      if (address != device) continue;
      // The three replies are handled one by one, and a later identity that names a model replaces
      // an earlier name. An unknown identity leaves the name as it is.
      if (!model.empty()) found.model = model;
      if (commuType == CommuType_EthernetUDP) break;
    }
  }
  Advance(1);
}

void CFindMachine::Advance(int steps) {
  // The atomic addition returns the new sum, so the caption fits this very step: with 10 addresses
  // the total is 40, and a sum of 6 shows 15 percent.
  const int now = m_progressCount += steps;
  if (!m_pProgress) return;
  m_pProgress->AddProgress(steps);
  const double percent = m_addressCount > 0 ? now * 100.0 / (m_addressCount * kStepsPerAddress) : 100.0;
  m_pProgress->SetCaption(FormatText(m_strCaptionFormat, {FmtArg(percent)}));
}
