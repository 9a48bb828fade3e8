// Parameter transfers: reading every batch from the drive and writing a list of values to it,
// with one result per task for the transfer result dialog. The lists are filled on the
// user-interface thread and booked by OnDownloadReply on the manage thread, both under m_lock.
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "filebase/ValueInfo.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr int kMaxTaskWords = 256;

// 0xF0 | (transfer % 15) << 24 | count << 16 | register. The transfer's number in the top byte
// keeps a new transfer's task from being merged into a dropped task of the previous one, which
// the manager would re-arm with the old transfer's number.
std::uint32_t TransferTag(std::uint32_t transfer, int count, int reg) {
  return (0xF0u + transfer % 15u) << 24 | (static_cast<std::uint32_t>(count) & 0xFF) << 16 |
         (static_cast<std::uint32_t>(reg) & 0xFFFF);
}
constexpr std::uint32_t kTransferTagFirst = 0xF0000000u;
constexpr std::uint32_t kTransferTagLast = 0xFFFFFFFFu;

// The texts of the drives' own result codes, fetched once per language.
struct ResultTexts {
  bool loaded = false;
  std::array<std::string, 9> family1;  // codes 1..9: IDS_CMachine_str48..56
  std::string str57, str58, str59, str60, str61;
};
std::mutex g_resultTextMutex;
ResultTexts g_resultTexts;

// At most 199 characters, cut at a character boundary.
std::string Cut199(std::string text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > 199) {
      text.resize(i);
      break;
    }
  }
  return text;
}

ResultTexts FetchResultTexts() {
  ResultTexts t;
  for (int k = 0; k < 9; ++k) t.family1[static_cast<std::size_t>(k)] = Cut199(GetLangText("IDS_CMachine_str" + std::to_string(48 + k)));
  t.str57 = Cut199(GetLangText("IDS_CMachine_str57"));
  t.str58 = Cut199(GetLangText("IDS_CMachine_str58"));
  t.str59 = Cut199(GetLangText("IDS_CMachine_str59"));
  t.str60 = Cut199(GetLangText("IDS_CMachine_str60"));
  t.str61 = Cut199(GetLangText("IDS_CMachine_str61"));
  t.loaded = true;
  return t;
}

ResultTexts CurrentResultTexts() {
  {
    std::lock_guard lock(g_resultTextMutex);
    if (g_resultTexts.loaded) return g_resultTexts;
  }
  CMachine::LoadResultTexts();
  std::lock_guard lock(g_resultTextMutex);
  return g_resultTexts;
}

void OnDownloadReply(void* user, std::uint32_t, std::uint32_t, std::uint8_t function, std::uint32_t reg,
                     std::uint32_t count, std::uint16_t* data, std::uint32_t extra, enCommuType, enCommuState,
                     std::uint8_t result) {
  if (!GetDriveLinkPort().IsRegistered(user)) return;
  static_cast<CMachine*>(user)->HandleDownloadReply(extra, function, static_cast<int>(reg), static_cast<int>(count),
                                                    data, result);
}

// One planned write of a transfer.
struct PlannedWrite {
  int reg = 0;
  int count = 0;
  std::array<std::uint16_t, kMaxTaskWords> data{};
};

}  // namespace

void CMachine::LoadResultTexts() {
  ResultTexts t = FetchResultTexts();
  std::lock_guard lock(g_resultTextMutex);
  g_resultTexts = std::move(t);
}

std::string CMachine::GetResultText(int result) const {
  if (result == kTaskResultTimeOut) return GetLangText("IDS_CMachine_str24");
  if (result == kTaskResultCrc) return GetLangText("IDS_CMachine_str25");
  if (result == kTaskResultLength) return GetLangText("IDS_CMachine_str26");
  const int family = m_pListItem ? m_pListItem->resultTextFamily : 0;
  const ResultTexts t = CurrentResultTexts();
  if (family == 1) {
    if (result >= 1 && result <= 9) return t.family1[static_cast<std::size_t>(result - 1)];
    if (result == 18) return t.str60;
    return g_strNoValue;
  }
  if (family == 2) {
    switch (result) {
      case 1: return t.str57;
      case 2: return t.family1[1];
      case 3: return t.family1[2];
      case 6: return t.str58;
      case 16: return t.family1[4];
      case 17: return t.str59;
      case 18: return t.str60;
      case 19: return t.str61;
      default: return result >= 1 && result <= 19 ? std::string() : g_strNoValue;
    }
  }
  return g_strNoValue;
}

// ---- Results ----

void CMachine::ClearDownResults(bool dropTasks) {
  {
    std::lock_guard lock(m_lock);
    m_downResults.clear();
    // Replies still under way belong to no transfer now.
    ++m_transferSerial;
  }
  CCommuManage* manager = m_pManager.load();
  if (dropTasks && manager) {
    const auto device = static_cast<std::uint32_t>(m_deviceAddress.load());
    GetDriveLinkPort().ModifyTask(
        manager, {UserAction_DeviceTagRange, 0, UserField_State, device, kTransferTagFirst, kTransferTagLast},
        TaskState_Remove);
  }
}

int CMachine::CountFlaggedResults() const {
  std::lock_guard lock(m_lock);
  return static_cast<int>(std::count_if(m_downResults.begin(), m_downResults.end(),
                                        [](const tagDownResult& r) { return r.answered != 0; }));
}

// ---- Reading every batch ----

int CMachine::DownloadAll() {
  CCommuManage* manager = m_pManager.load();
  if (!manager || GetDriveLinkPort().CommuState(manager) != CommuState_Connected) return 0;
  ClearDownResults(true);
  const int hidden = GetHiddenGroup();
  const std::string reading = GetLangText("IDS_CMachine_str28");
  int queued = 0;
  for (const int item : m_readPlan) {
    const int reg = static_cast<int>(static_cast<std::uint32_t>(item) >> 16);
    const int para = FindParaByAddress(reg);
    if (para >= 0 && (para >> 16) == hidden) continue;
    tagDownResult r;
    r.text = reading;
    r.reg = reg;
    r.count = item & 0xFFFF;
    if (AddDownloadTask(r)) ++queued;
  }
  return queued;
}

bool CMachine::AddDownloadTask(const tagDownResult& result) {
  CCommuManage* manager = m_pManager.load();
  if (!manager || result.count <= 0 || result.count > kMaxTaskWords || result.reg < 0) return false;
  const std::uint32_t transfer = m_transferSerial;
  tagTaskItem task = MakeTask(manager, TaskType_Once1, TransferTag(transfer, result.count, result.reg), 3,
                              result.reg, result.count, 0, OnDownloadReply);
  task.timeOut = kTransferTimeOutMs;
  task.attemptsLeft = task.attempts = kTransferAttempts;
  task.extra = transfer;
  {
    // Booked before the task is queued: its reply may come back before UserAddTask returns.
    std::lock_guard lock(m_lock);
    m_downResults.push_back(result);
  }
  if (GetDriveLinkPort().AddTask(manager, task)) return true;
  std::lock_guard lock(m_lock);
  if (m_transferSerial == transfer) {
    auto it = std::find_if(m_downResults.rbegin(), m_downResults.rend(), [&](const tagDownResult& r) {
      return r.reg == result.reg && r.count == result.count;
    });
    if (it != m_downResults.rend()) m_downResults.erase(std::next(it).base());
  }
  return false;
}

// ---- Writing a list of values ----

int CMachine::WriteValueList(const std::vector<std::shared_ptr<tagValueInfo>>& records, int* skipped) {
  if (skipped) *skipped = 0;
  CCommuManage* manager = m_pManager.load();
  ClearDownResults(true);
  const std::uint32_t transfer = m_transferSerial;
  const bool runs = GetLinkKind() == kLinkEthernet;
  const int hidden = GetHiddenGroup();

  // The chosen records, gathered into tasks: one per record on a serial link, one per run of
  // following indexes of one group on Ethernet (a repeated index overwrites its word).
  std::vector<PlannedWrite> planned;
  int runGroup = -1, runFirst = -1, runLast = -1;
  PlannedWrite run;
  auto plan = [&](const PlannedWrite& w) {
    // One task per register range in a transfer: a later write of the same range replaces the
    // earlier one's values, as the manager would merge them (and answer only once).
    auto same = std::find_if(planned.begin(), planned.end(),
                             [&](const PlannedWrite& p) { return p.reg == w.reg && p.count == w.count; });
    if (same != planned.end()) {
      same->data = w.data;
    } else {
      planned.push_back(w);
    }
  };
  auto closeRun = [&] {
    if (runGroup >= 0) {
      run.count = runLast - runFirst + 1;
      plan(run);
    }
    runGroup = runFirst = runLast = -1;
  };
  for (const auto& record : records) {
    if (!record || record->nValues < 1) continue;  // the header record
    const auto v0 = static_cast<std::uint32_t>(record->values[0]);
    if ((v0 & 0xFF) != 1) continue;  // not chosen
    const int group = static_cast<int>(v0 >> 24);
    const int index = static_cast<int>((v0 >> 16) & 0xFF);
    if (group == hidden) continue;
    const tagFunCode* code = ParaEntry(group, index);
    const int reg = group < kDriveGroups ? GetParaAddress(group, index) : -1;
    if (record->nValues < 2 || !code || index >= kDriveGroupSize || reg == -1 ||
        (code->attribute != 0 && code->attribute != 1)) {
      if (skipped) ++*skipped;
      continue;
    }
    const auto value = static_cast<std::uint16_t>(static_cast<std::uint32_t>(record->values[1]) & 0xFFFF);
    if (!runs) {
      PlannedWrite w;
      w.reg = reg;
      w.count = 1;
      w.data[0] = value;
      plan(w);
      continue;
    }
    const bool extends = group == runGroup && (index == runLast || index == runLast + 1);
    if (!extends) {
      closeRun();
      runGroup = group;
      runFirst = index;
      run = PlannedWrite{};
      run.reg = reg;
    }
    runLast = index;
    run.data[static_cast<std::size_t>(index - runFirst)] = value;
  }
  closeRun();

  if (!manager) return 0;
  const bool udp = GetDriveLinkPort().CommuType(manager) == CommuType_EthernetUDP;
  const std::string writing = GetLangText("IDS_CMachine_str23");
  int queued = 0;
  for (const PlannedWrite& w : planned) {
    tagTaskItem task = MakeTask(manager, TaskType_Once0, TransferTag(transfer, w.count, w.reg),
                                udp ? 7 : 6, w.reg, w.count, 0, OnDownloadReply);
    task.timeOut = kTransferTimeOutMs;
    task.attemptsLeft = task.attempts = kTransferAttempts;
    task.extra = transfer;
    std::copy(w.data.begin(), w.data.begin() + w.count, task.data);
    {
      std::lock_guard lock(m_lock);
      tagDownResult r;
      r.text = writing;
      r.reg = w.reg;
      r.count = w.count;
      m_downResults.push_back(r);
    }
    // A refused task keeps its unanswered result, so the result dialog lists it.
    if (GetDriveLinkPort().AddTask(manager, task)) ++queued;
  }
  return queued;
}

// ---- Replies ----

void CMachine::HandleDownloadReply(std::uint32_t transfer, std::uint8_t function, int reg, int count,
                                   const std::uint16_t* data, std::uint8_t result) {
  static const std::uint16_t kNoData[kMaxTaskWords] = {};
  if (!data) data = kNoData;
  count = std::clamp(count, 0, kMaxTaskWords);
  auto matches = [&](const tagDownResult& r) { return r.reg == reg && r.count == count; };
  bool known = false;
  {
    std::lock_guard lock(m_lock);
    if (transfer != m_transferSerial) return;  // a reply of an earlier transfer
    known = std::any_of(m_downResults.begin(), m_downResults.end(), matches);
  }
  if (!known) {
    // No result of this transfer matches: the transfer is given up.
    PostDriveMessage(this, WM_DOWNLOAD_PROGRESS, -1);
    return;
  }

  const bool read = function == 3;
  const int para = FindParaByAddress(reg);
  bool ok = false;
  bool givenUp = false;
  std::string text;
  bool textSet = false;
  if (para < 0) {
    // Not a parameter's register: booked as failed, its text left as it was.
  } else if (result == kTaskResultOk) {
    if (read) {
      ok = StoreReadValues(para >> 16, para & 0xFFFF, count, data);
      text = ok ? GetLangText("IDS_CMachine_str29") : FormatLangText("IDS_CMachine_str31", g_strNoValue);
    } else {
      ok = true;
      text = GetLangText("IDS_CMachine_str30");
    }
    textSet = true;
  } else if (result == kTaskResultTimeOut) {
    // The link-loss handling of every time-out: offline when alone on the manager or with
    // RETRY-CONNECT on (the cyclic tasks suspended for the probe), else WM_DRIVE_LINK_LOST.
    HandleFailedReply(function, reg, count, result);
    text = GetLangText("IDS_CMachine_str24");
    textSet = true;
    givenUp = true;
  } else {
    text = FormatLangText(read ? "IDS_CMachine_str31" : "IDS_CMachine_str32", GetResultText(result));
    textSet = true;
  }

  int answered = 0;
  {
    std::lock_guard lock(m_lock);
    if (transfer != m_transferSerial) return;  // cleared meanwhile
    auto it = std::find_if(m_downResults.begin(), m_downResults.end(), matches);
    if (it == m_downResults.end()) return;
    it->answered = 1;
    it->ok = ok ? 1 : 0;
    if (textSet) it->text = text;
    answered = static_cast<int>(std::count_if(m_downResults.begin(), m_downResults.end(),
                                              [](const tagDownResult& r) { return r.answered != 0; }));
  }
  PostDriveMessage(this, WM_DOWNLOAD_PROGRESS, givenUp ? -1 : answered);
}
