/*
 * Holds the drive's parameter values in step with its record store, turns parameters into
 * registers for the link in use, and carries writes through to their result. A changed value goes
 * through StoreValue, which updates memory and store under m_lock and then posts a message. A
 * write whose limits name other parameters waits in m_limitList until ResolveLimit has a number
 * for each limit, from a reply or, offline, from memory; FinishLimitCheck then writes, commits or
 * refuses it. Binding the store has to come before the first reads are queued, and methods that
 * take m_lock themselves are called after it is released.
 */
#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "app/model/value_commit.h"
#include "app/model/view_services.h"
#include "filebase/ConverterFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

bool ValidPara(int group, int index) {
  return group >= 0 && group < kDriveGroups && index >= 0 && index < kDriveGroupSize;
}

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- Values and the record store ----

void CMachine::CopyGroup(int group, std::uint16_t out[kDriveGroupSize]) const {
  // A group out of range leaves out untouched. No lock is taken here; StoreValue already holds
  // m_lock when it calls this.
  if (group < 0 || group >= kDriveGroups) return;
  for (int i = 0; i < kDriveGroupSize; ++i) out[i] = m_paraValue[group][i];
}

// Keeps the replaced value, so that RestoreStoredValue can bring it back.
void CMachine::StoreParaValue(int group, int index, std::uint16_t value) {
  StoreValue(group, index, value, true);
}

// Undoes the latest StoreParaValue of this parameter, once: the kept value is removed as it is
// taken, so a second call returns false. The lock ends before StoreValue, which takes it again.
bool CMachine::RestoreStoredValue(int group, int index) {
  std::uint16_t old = 0;
  {
    std::lock_guard lock(m_lock);
    auto it = m_storedOld.find(group * 256 + index);
    if (it == m_storedOld.end()) return false;
    old = it->second;
    m_storedOld.erase(it);
  }
  StoreValue(group, index, old, false);
  return true;
}

void CMachine::StoreValue(int group, int index, std::uint16_t value, bool keepForWrite) {
  if (!ValidPara(group, index)) return;
  {
    std::lock_guard lock(m_lock);
    const std::uint16_t old = m_paraValue[group][index];
    m_lastGroup = group;
    m_lastIndex = index;
    m_lastOldValue = old;
    // Each kept store replaces the earlier old value, so a restore goes back one store, not to the
    // first value. The key for group 3, index 5 is 3 * 256 + 5 = 773.
    if (keepForWrite) m_storedOld[group * 256 + index] = old;
    m_paraValue[group][index] = value;
    if (CConverterFile* store = m_pRecordStore.load()) {
      // The store saves whole groups, so the group is copied with the new value already in place.
      std::uint16_t buf[kDriveGroupSize];
      CopyGroup(group, buf);
      store->SaveConfig(buf, group);  // a failed save leaves the value stored in memory
    }
  }
  // Posted after the lock is released, and also when the value did not change.
  PostDriveMessage(this, WM_DRIVE_PARAM, DriveParamLParam(group, index, 1));
}

void CMachine::BindDataFile(const std::string& model, const std::string& version) {
  // The tables are found by the drive's own model and version; the arguments only form the type
  // text that is compared with the store's.
  const tagModelTables* tables = FindModelTables(m_strModel, m_strVersion);
  CConverterFile* store = m_pRecordStore.load();
  // Bound once per store: the connect binds it before its reads are queued, and a later bind
  // must not overwrite the values those reads brought with the store's older ones.
  if (!tables || !store || m_pBoundStore.load() == store) return;
  const std::string type = model + "_" + version;
  const std::string marker = GetLangText("IDS_TYPE_MACHINE");
  std::uint16_t buf[kDriveGroupSize];

  std::lock_guard lock(m_lock);
  const int size = store->GetConfigSize();
  // A parameter store that is not open holds nothing to bind: the drive keeps its defaults
  // rather than being cleared against a file it cannot write.
  if (size < 0) return;
  m_pBoundStore = store;
  // An empty store, or one written for another type, is given this model's defaults for every
  // group. The values in memory are cleared only in the second case; with an empty store they stay
  // as they are.
  if (size == 0 || store->GetConfigType() != type) {
    store->SetConfigType(type);
    for (int g = 0; g < kDriveGroups; ++g) {
      DefaultGroupValues(tables->groups[g], marker, buf);
      store->SaveConfig(buf, g);
    }
    if (size != 0) {
      for (auto& group : m_paraValue)
        for (auto& v : group) v = 0;
    }
    return;
  }
  for (int g = 0; g < kDriveGroups; ++g) {
    // Clearing the buffer first keeps the previous group's values from showing up wherever
    // getConfig fills nothing in.
    std::fill(buf, buf + kDriveGroupSize, std::uint16_t{0});
    store->getConfig(g, buf);
    for (int i = 0; i < kDriveGroupSize; ++i) m_paraValue[g][i] = buf[i];
  }
}

void CMachine::BindStoreOnce() {
  CConverterFile* store = m_pRecordStore.load();
  if (!store) return;
  const tagConverterInfo info = store->GetInfo();
  BindDataFile(info.model, info.version);
}

// Queues one single read (period 0) for each planned batch outside the hidden group. True means
// the link was connected and the reads were requested, not that values have arrived.
bool CMachine::ReadAllParas() {
  CCommuManage* manager = m_pManager.load();
  if (!manager || GetDriveLinkPort().CommuState(manager) != CommuState_Connected) return false;
  const int hidden = GetHiddenGroup();
  for (const int item : m_readPlan) {
    // A plan item holds the register in its upper 16 bits and the count in its lower 16:
    // 0x01000010 is 16 registers from 0x0100. Going through unsigned keeps registers from 0x8000
    // up from turning negative.
    const int reg = static_cast<int>(static_cast<std::uint32_t>(item) >> 16);
    const int count = item & 0xFFFF;
    const int para = FindParaByAddress(reg);
    // With no hidden group, hidden is -1 and equals no group number, so nothing is skipped.
    if (para >= 0 && (para >> 16) == hidden) continue;
    AddReadTask(count, reg, 0);
  }
  return true;
}

// ---- Addresses ----

const tagFunCode* CMachine::ParaEntry(int group, int index) const {
  if (!m_pTables || group < 0 || group >= kDriveGroups || index < 0) return nullptr;
  const tagFunGroup& g = m_pTables->groups[group];
  if (index >= g.count) return nullptr;
  return &g.entries[index];
}

// Without a record store the kind is -1, and EntryRegister and GetStatusAddress then give -1 for
// every entry.
int CMachine::GetLinkKind() const {
  CConverterFile* store = m_pRecordStore.load();
  return store ? store->GetInfo().linkKind : -1;
}

int CMachine::EntryRegister(const tagFunCode& code) const {
  switch (GetLinkKind()) {
    case kLinkSerial: return code.comRegister;
    case kLinkEthernet: return code.ethRegister;
    default: return -1;
  }
}

int CMachine::GetParaAddress(int group, int index) const {
  const tagFunCode* code = ParaEntry(group, index);
  return code ? EntryRegister(*code) : -1;
}

// Callers in the read planning treat results of 0 or below as a row without a register.
int CMachine::GetStatusAddress(int row) const {
  const tagStatusTable* status = m_pTables ? m_pTables->status : nullptr;
  if (!status || row < 0 || row >= std::min(status->count, kDriveStatusValues)) return -1;
  switch (GetLinkKind()) {
    case kLinkSerial: return status->rows[row].comRegister;
    case kLinkEthernet: return status->rows[row].ethRegister;
    default: return -1;
  }
}

int CMachine::GetFaultCodeAddress() const {
  int group = 0, index = 0;
  DecodeCodedParameter(m_faultCodePara, IsZQ5500(), group, index);
  return GetParaAddress(group, index);
}

int CMachine::GetFaultRecordAddress() const {
  int group = 0, index = 0;
  DecodeCodedParameter(m_faultRecordPara, IsZQ5500(), group, index);
  return GetParaAddress(group, index);
}

int CMachine::GetModelIdAddress() const {
  if (!m_pListItem) return -1;
  // Any kind other than serial, the unknown -1 included, takes the Ethernet register.
  return GetLinkKind() == kLinkSerial ? m_pListItem->comModelIdRegister : m_pListItem->ethModelIdRegister;
}

// Over Ethernet UDP two models accept one further id each, even without a list item. Otherwise the
// list item decides, and an expected id of -1 accepts any.
bool CMachine::CheckModelId(int id) const {
  CCommuManage* manager = m_pManager.load();
  if (manager && GetDriveLinkPort().CommuType(manager) == CommuType_EthernetUDP) {
    if (m_strModel == "ZQ350" && id == 0x4514) return true;
    if (m_strModel == "TLK195" && id == 0x5613) return true;
  }
  if (!m_pListItem) return false;
  const int expected = m_pListItem->expectedModelId;
  return expected == -1 || id == expected;
}

// Returns -1 when no group is to be hidden, which includes the time g_bHiddenMode is set.
int CMachine::GetHiddenGroup() const {
  if (g_bHiddenMode) return -1;
  return m_pListItem ? m_pListItem->hiddenGroup : -1;
}

void CMachine::SetReadFlags(int groupIndex, int count, std::uint8_t flag) {
  if (count <= 0) return;
  // groupIndex counts 256 per group, whereas the flag array is laid out by kDriveGroupSize, so it
  // is converted first: 517 is group 2, index 5. A run longer than the rest of its group continues
  // into the next one.
  const int start = (groupIndex >> 8) * kDriveGroupSize + (groupIndex & 0xFF);
  for (int k = 0; k < count; ++k) {
    const int flat = start + k;
    if (flat < 0) continue;
    if (flat >= kDriveGroups * kDriveGroupSize) break;
    m_readFlag[flat / kDriveGroupSize][flat % kDriveGroupSize] = flag;
  }
}

void CMachine::ClearReadFlags() {
  for (auto& group : m_readFlag)
    for (auto& f : group) f = 0;
}

// ---- Texts ----

std::string CMachine::GetFaultName(int n) const {
  // Faults are numbered from 1, so fault n is found at entry n - 1.
  if (n < 1) return GetLangText("IDS_CMachine_str22");
  const tagAlarmTable* alarms = m_pTables ? m_pTables->alarms : nullptr;
  if (alarms && n <= std::min(alarms->count, MAX_ALARM_ROWS)) return alarms->entries[n - 1].text2;
  return g_strNoValue;
}

// The state, 1 to 5, picks a text number from the family's row: state 3 gives 11 in family 1 and
// 16 in family 2. Any other state or family gives the no-value text.
std::string CMachine::GetRunStateText() const {
  static constexpr int kFamily1[] = {9, 10, 11, 12, 13};
  static constexpr int kFamily2[] = {14, 15, 16, 17, 13};
  const int state = m_statusValue[0];
  const int family = m_pListItem ? m_pListItem->stateTextFamily : 0;
  if (state < 1 || state > 5 || (family != 1 && family != 2)) return g_strNoValue;
  std::string key = "IDS_CMachine_str" + std::to_string((family == 1 ? kFamily1 : kFamily2)[state - 1]);
  if (family == 1 && IsZQ5500()) {
    if (m_unitRunState[0] == 1) key += "_1";
    else if (m_unitRunState[1] == 1) key += "_2";
  }
  return GetLangText(key);
}

// ---- Writes whose limits refer to other parameters ----

void CMachine::WriteWithRefLimits(const tagLimitValue& check) {
  const int group = check.group;
  const int index = check.index;
  // Compared as numbers, so 5 and 5.0 count as unchanged. Nothing is sent to the drive then, but
  // the parameter message is still posted.
  if (TextToDouble(check.newText) == TextToDouble(check.oldText)) {
    if (ValidPara(group, index)) StoreParaValue(group, index, m_paraValue[group][index]);
    return;
  }

  tagPendingLimit entry;
  entry.limit = check;
  // From here on -1 means that a limit waits for no register. A limit that stays at -1 keeps its
  // text, which FinishLimitCheck reads as a plain number.
  entry.limit.minRegister = -1;
  entry.limit.maxRegister = -1;
  // A reference that names no parameter of the model leaves its limit unresolved.
  auto resolve = [this](const std::string& text, int& reg, int& refGroup, int& refIndex) {
    int g = 0, i = 0;
    if (!ParseLimitReference(Upper(text), g, i)) return;
    const int r = GetParaAddress(g, i);
    if (r < 0) return;
    reg = r;
    refGroup = g;
    refIndex = i;
  };
  resolve(check.minText, entry.limit.minRegister, entry.minGroup, entry.minIndex);
  resolve(check.maxText, entry.limit.maxRegister, entry.maxGroup, entry.maxIndex);

  if (entry.limit.minRegister == -1 && entry.limit.maxRegister == -1) {
    // The check said a limit refers to another parameter, but none of them exists: the value
    // cannot be checked, so it is refused like a value outside its limits.
    if (ValidPara(group, index)) {
      StoreParaValue(group, index, m_paraValue[group][index]);
      PostDriveMessage(this, WM_DRIVE_MESSAGE, InvalidValueLParam(group, index));
    } else {
      PostMessageBoxText(GetLangText("IDS_CMachine_str27"));
    }
    return;
  }

  {
    std::lock_guard lock(m_lock);
    for (const tagPendingLimit& p : m_limitList) {
      // One pending check per parameter.
      if (p.limit.group == group && p.limit.index == index && (group >= 0 || p.limit.reg == check.reg)) return;
    }
    // The entry is listed before any read is queued, so that a quick reply already finds it.
    entry.id = ++m_limitSerial;
    m_limitList.push_back(entry);
  }

  if (m_connState != kConnOnline) {
    // Offline: the stored values of the referenced parameters decide at once.
    if (entry.limit.minRegister != -1)
      ResolveLimit(entry.id, entry.limit.minRegister, m_paraValue[entry.minGroup][entry.minIndex]);
    // If both limits name the same register, the first call has settled both and removed the
    // entry; this one then finds no such id and does nothing.
    if (entry.limit.maxRegister != -1)
      ResolveLimit(entry.id, entry.limit.maxRegister, m_paraValue[entry.maxGroup][entry.maxIndex]);
    return;
  }
  if (entry.limit.maxRegister != -1) AddReadTask(1, entry.limit.maxRegister, 0);
  if (entry.limit.minRegister != -1) AddReadTask(1, entry.limit.minRegister, 0);
}

bool CMachine::ApplyRefLimits(int reg, std::uint16_t value) { return ResolveLimit(0, reg, value); }

// id names one check; 0 takes the first check that waits for reg. The list is only searched and changed under m_lock, and the
// completed check is acted upon after the lock is released.
bool CMachine::ResolveLimit(std::uint64_t id, int reg, std::uint16_t value) {
  tagPendingLimit done;
  {
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_limitList.begin(), m_limitList.end(), [&](const tagPendingLimit& p) {
      if (id) return p.id == id;
      return p.limit.minRegister == reg || p.limit.maxRegister == reg;
    });
    // An unknown id, or a register nobody waits for, returns false and changes nothing.
    if (it == m_limitList.end()) return false;
    tagLimitValue& l = it->limit;
    if (l.minRegister != reg && l.maxRegister != reg) return false;

    const tagFunCode* code = WrittenParameter(l);
    const int scale = code ? code->scale : 1;
    // The number is scaled as the written parameter is and formatted as decimal even in
    // hexadecimal display, because FinishLimitCheck turns the text back into a number.
    const std::string text = FormatScaledValue(value, scale, false);
    if (l.minRegister == reg) {
      l.minRegister = -1;
      l.minText = text;
    }
    // Tested separately, not as an else, because one register may serve as both limits.
    if (l.maxRegister == reg) {
      l.maxRegister = -1;
      l.maxText = text;
    }
    // The value was used, but the other limit is still awaited, so the entry stays in the list.
    if (l.minRegister != -1 || l.maxRegister != -1) return true;
    // Taken out of the list before the lock ends, so that a second reply cannot finish the same
    // check again.
    done = std::move(*it);
    m_limitList.erase(it);
  }
  FinishLimitCheck(done);
  return true;
}

const tagFunCode* CMachine::WrittenParameter(const tagLimitValue& l) const {
  // Group and index both -1 mark a parameter of the special group, which is identified by its
  // serial register instead.
  if (l.group != -1 || l.index != -1) return ParaEntry(l.group, l.index);
  if (!m_pTables) return nullptr;
  const tagFunGroup& special = m_pTables->special;
  for (int k = 0; k < std::min<int>(special.count, kDriveGroupSize); ++k) {
    if (special.entries[k].comRegister == l.reg) return &special.entries[k];
  }
  return nullptr;
}

void CMachine::FinishLimitCheck(const tagPendingLimit& done) {
  const tagLimitValue& l = done.limit;
  const tagFunCode* code = WrittenParameter(l);
  // A special-group parameter without a table entry is taken as a whole number.
  const int magnitude = std::abs(code ? static_cast<int>(code->scale) : 1);
  const double min = TextToDouble(l.minText);
  const double max = TextToDouble(l.maxText);
  const double value = TextToDouble(l.newText);
  const bool special = l.group == -1 && l.index == -1;
  // Both limits are themselves allowed values.
  if (min <= value && value <= max) {
    if (special) {
      // The code was found by its serial register; the write goes to the register of this
      // drive's own link, which differs where the table gives the two columns apart.
      const int reg = code ? EntryRegister(*code) : l.reg;
      // With a magnitude of 10, 12.5 becomes raw 125. The mask keeps the low 16 bits, so -1 is
      // sent as 0xFFFF.
      const double raw = std::trunc(value * magnitude);
      WriteRegister(reg, static_cast<std::uint16_t>(static_cast<long long>(raw) & 0xFFFF));
      return;
    }
    // The commit touches views: it runs on the user-interface thread, and only if this drive
    // still exists then. It is this drive's commit whichever drive the views show by then.
    const std::uint64_t serial = m_serial;
    const tagValueCommit commit{this, l.group, l.index, l.newText, l.oldText};
    PostToUiThread([serial, commit] {
      if (CMachine::IsLive(commit.drive, serial)) ApplyValueText(commit);
    });
    return;
  }
  if (special) {
    PostMessageBoxText(GetLangText("IDS_CMachine_str27"));
    return;
  }
  // Stores the present value again, which posts the parameter message, and then reports the
  // refused input.
  if (ValidPara(l.group, l.index)) StoreParaValue(l.group, l.index, m_paraValue[l.group][l.index]);
  PostDriveMessage(this, WM_DRIVE_MESSAGE, InvalidValueLParam(l.group, l.index));
}

// Returns a copy, so the caller can go through it without holding m_lock.
std::vector<tagPendingLimit> CMachine::GetPendingLimits() const {
  std::lock_guard lock(m_lock);
  return {m_limitList.begin(), m_limitList.end()};
}

// ---- Parameter writes in flight ----

bool CMachine::CompleteParamWrite(int reg, std::uint16_t writtenValue, int result) {
  tagPendingWrite restore;
  {
    std::lock_guard lock(m_lock);
    auto it = m_pendingWrites.find(reg);
    if (it == m_pendingWrites.end()) return false;
    tagPendingWrite& w = it->second;
    --w.outstanding;
    // With 10 in the drive and writes of 20 and 30 under way, success of the first sets oldValue
    // to 20; if the second fails, 20 is restored and not 10.
    if (result == 0) w.oldValue = writtenValue;  // what the drive now holds
    // Copied before the erase below, which destroys w.
    restore = w;
    if (w.outstanding <= 0) m_pendingWrites.erase(it);
    m_bWritePending = m_pendingWrites.empty() ? 0 : 1;
  }
  // Runs after the lock ends, since StoreValue takes it. Passing false leaves the value kept for
  // RestoreStoredValue alone.
  if (result != 0) StoreValue(restore.group, restore.index, restore.oldValue, false);
  return true;
}

std::map<int, tagPendingWrite> CMachine::GetPendingWrites() const {
  std::lock_guard lock(m_lock);
  return m_pendingWrites;
}
