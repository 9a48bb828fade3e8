/*
 * Keeps a fixed table of text slots in step with one drive. Binding a drive decides the layout
 * once: slot 0 for the event, then the fault rows, the record rows and the explanations, with
 * positions that depend on the model and the record length. The update calls afterwards write
 * mostly into slots that already exist, and a write to a missing slot is dropped, so the same code
 * can serve layouts with fewer rows. The ZQ5500 detail rows are the exception: they are rebuilt
 * when a fault word changes.
 */
#include "app/model/alarm_rows.h"

#include "app/model/fault_texts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kFaultedState = 4;
constexpr const char* kRefusedValue = "????";
constexpr const char* kWordPrefix[3] = {"DSP ", "ARM ", ""};

// The fault rows' caption; on the ZQ5500 lower-cased in English, where it follows a prefix.
std::string FaultCaption(bool zq5500) {
  std::string text = GetLangText("IDS_CFormviewAlarm_str2");
  if (zq5500 && g_pCurLanguage && g_pCurLanguage->index == "EN") {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  return text;
}

// The slot of fault-record register i, -1 for none. The ZQ3500RECTIFIER's registers 5 and 6
// have no row and its register 7 takes the row of register 5.
int RecordSlot(const std::string& model, int b, int i) {
  // With b = 2, registers 0-4 take slots 2-6 and register 7 takes slot 7, so the skipped registers
  // leave no used slot between them.
  if (model == "ZQ3500RECTIFIER") {
    if (i == 5 || i == 6) return -1;
    if (i == 7) return b + 5;
  }
  return b + i;
}

const tagFunCode* ParameterOf(const CMachine& drive, int group, int index) {
  // Returns null for any group or index outside the tables, including the -1 of a row without a
  // parameter, so callers only test the pointer.
  if (!drive.m_pTables || group < 0 || group >= kDriveGroups || index < 0) return nullptr;
  const tagFunGroup& g = drive.m_pTables->groups[static_cast<std::size_t>(group)];
  return index < std::min<int>(g.count, kDriveGroupSize) ? &g.entries[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

void CAlarmRows::Create(int slot, const std::string& caption) {
  if (slot < 0 || slot >= kAlarmSlots) return;
  // Replaces the whole slot, so values and units written earlier are lost; set them after this
  // call.
  m_slots[static_cast<std::size_t>(slot)] = {true, {caption, {}, {}}};
}

void CAlarmRows::SetValue(int slot, const std::string& text) {
  if (slot < 0 || slot >= kAlarmSlots || !m_slots[static_cast<std::size_t>(slot)].exists) return;
  m_slots[static_cast<std::size_t>(slot)].text[1] = text;
}

void CAlarmRows::SetMachine(CMachine* drive) {
  // A second call with the same pointer keeps the rows and values as they are. To lay out the same
  // drive afresh, bind null first.
  if (drive == m_pMachine) return;
  m_slots = {};
  m_records.clear();
  m_pMachine = drive;
  // Forgets the previous drive's words, so the first word read that is not -1 counts as a change
  // and builds the detail rows.
  std::fill(std::begin(m_nFaultWordCache), std::end(m_nFaultWordCache), -1);
  m_bFaultCode = m_bZQ5500 = m_bRecordFound = false;
  m_nRecordLength = 0;
  if (!drive) return;
  Create(0, GetLangText("IDS_CFormviewAlarm_str1"));
  // Without a fault-code address only slot 0 exists, and UpdateFaults leaves at once because
  // m_bFaultCode stays false.
  if (drive->GetFaultCodeAddress() < 0) return;
  m_bFaultCode = true;
  m_bZQ5500 = drive->GetModelName() == "ZQ5500";
  const std::string caption = FaultCaption(m_bZQ5500);
  if (m_bZQ5500) {
    Create(1, kWordPrefix[0] + caption);
    Create(2, kWordPrefix[1] + caption);
    Create(3, GetLangText("IDS_CFormviewAlarm_str7"));
  } else {
    Create(1, caption);
  }
  const int n = std::max(drive->m_faultRecordLength, 0);
  m_nRecordLength = n;
  // The records start behind the fault rows. For n = 10 they span slots 2-11, followed by causes
  // in 12 and remedies in 13; on the ZQ5500 they span 4-13 and the detail rows start at 14.
  const int b = m_bZQ5500 ? 4 : 2;
  const int first = drive->GetFaultRecordAddress();
  m_bRecordFound = first >= 0 && drive->FindParaByAddress(first) >= 0;
  for (int i = 0; i < n; ++i) {
    const int slot = RecordSlot(drive->GetModelName(), b, i);
    if (slot < 0 || slot >= kAlarmSlots) continue;
    tagRecordRow row;
    row.slot = slot;
    const int para = first >= 0 ? drive->FindParaByAddress(first + i) : -1;
    // The lookup packs two numbers into one: the group in the upper 16 bits and the index in the
    // lower 16, so 0x00030005 is group 3, index 5. A negative result means not found.
    const tagFunCode* code = para >= 0 ? ParameterOf(*drive, para >> 16, para & 0xFFFF) : nullptr;
    Create(slot, code ? code->name : std::string());
    if (code) {
      row.group = para >> 16;
      row.index = para & 0xFFFF;
      m_slots[static_cast<std::size_t>(slot)].text[2] = code->unit;
    }
    // A row without a parameter is kept too: its caption is empty and its group stays -1, which
    // ShowRecordValues skips.
    m_records.push_back(row);
  }
  if (!m_bZQ5500) {
    Create(n + 2, GetLangText("IDS_CFormviewAlarm_str3"));
    Create(n + 3, GetLangText("IDS_CFormviewAlarm_str4"));
  }
}

void CAlarmRows::ClearRecordValues() {
  for (const tagRecordRow& r : m_records) SetValue(r.slot, {});
}

void CAlarmRows::ShowRecordValues() {
  // The first register decides for the whole block: if it names no parameter, no record value is
  // written.
  if (!m_bRecordFound) return;
  const CMachine& drive = *m_pMachine;
  const bool refused = drive.m_bParaLocked.load() != 0;
  for (const tagRecordRow& r : m_records) {
    if (r.group < 0) continue;
    if (refused) {
      SetValue(r.slot, kRefusedValue);
      continue;
    }
    const tagFunCode* code = ParameterOf(drive, r.group, r.index);
    if (!code) continue;
    // A kind other than 0 is formatted as a value. Kind 0 is looked up as an option text, where an
    // empty answer becomes the no-value text.
    if (code->kind != 0) {
      SetValue(r.slot, drive.FormatParaValue(r.group, r.index));
      continue;
    }
    const std::string text = drive.GetOptionText(drive.m_paraValue[r.group][r.index].load(), drive.GetParaAddress(r.group, r.index));
    SetValue(r.slot, text.empty() ? g_strNoValue : text);
  }
}

void CAlarmRows::ShowZQ5500Faults(const int effective[3], bool changed) {
  const int firstDetail = 4 + m_nRecordLength;
  // The old detail rows go first, because fewer active bits than before would otherwise leave rows
  // of past faults at the end.
  if (changed) {
    for (int s = firstDetail; s < kAlarmSlots; ++s) m_slots[static_cast<std::size_t>(s)] = {};
  }
  const std::string causes = GetLangText("IDS_CFormviewAlarm_str3");
  const std::string remedies = GetLangText("IDS_CFormviewAlarm_str4");
  const std::vector<tagFaultBitRow> bits = ZQ5500FaultRows(effective);
  std::string names[3];
  int detail = firstDetail;
  for (const tagFaultBitRow& bit : bits) {
    const tagFaultTexts t = FaultTextsOfRow(*m_pMachine, bit.row);
    std::string& list = names[bit.word];
    // Two active bits A and B of word 0 give "A,B" in slot 1 and four detail rows, the first
    // headed "DSP A " plus the causes caption.
    list += (list.empty() ? "" : ",") + t.name;
    const std::string head = kWordPrefix[bit.word] + t.name + " ";
    for (int k = 0; k < 2; ++k, ++detail) {
      // Skips rather than leaves the loop: when the table is full, further bits lose their detail
      // rows but still join the name list of their word.
      if (detail >= kAlarmSlots) continue;
      if (changed) Create(detail, {});
      if (!m_slots[static_cast<std::size_t>(detail)].exists) continue;
      m_slots[static_cast<std::size_t>(detail)].text[0] = head + (k == 0 ? causes : remedies);
      m_slots[static_cast<std::size_t>(detail)].text[1] = k == 0 ? t.causes : t.remedies;
    }
  }
  const std::string noFault = GetLangText("IDS_CMachine_str22");
  for (int w = 0; w < 3; ++w) SetValue(1 + w, names[w].empty() ? noFault : names[w]);
}

void CAlarmRows::UpdateFaults() {
  if (!m_pMachine || !m_bFaultCode) return;
  const CMachine& drive = *m_pMachine;
  int raw[3];
  bool changed = false;
  for (int k = 0; k < 3; ++k) {
    // Each word is loaded once and used from raw afterwards, since it may change between two
    // loads. The pass covers all three words even after a difference is found, so the cache is
    // complete.
    raw[k] = drive.m_faultCode[k].load();
    changed = changed || raw[k] != m_nFaultWordCache[k];
    m_nFaultWordCache[k] = raw[k];
  }
  const bool faulted = drive.m_statusValue[0].load() == kFaultedState;
  int effective[3];
  // Outside the faulted state the words count as 0, so a code still held in a register is not
  // shown as active.
  for (int k = 0; k < 3; ++k) effective[k] = faulted ? raw[k] : 0;
  SetValue(0, drive.GetEventText());
  if (!m_bZQ5500) {
    const tagFaultTexts fault = FaultTextsOfCode(drive, effective[0]);
    SetValue(1, fault.name);
    ShowRecordValues();
    const int n = m_nRecordLength;
    if (effective[0] >= 1) {
      SetValue(n + 2, fault.causes);
      SetValue(n + 3, fault.remedies);
    } else {
      // Runs after ShowRecordValues on purpose: without an active fault the values just written
      // are blanked again.
      ClearRecordValues();
      SetValue(n + 2, {});
      SetValue(n + 3, {});
    }
    return;
  }
  // One unread word is enough to stop here: the fault rows keep their last texts and only the
  // record values are blanked.
  if (FaultWordUnread(effective[0]) || FaultWordUnread(effective[1]) || FaultWordUnread(effective[2])) {
    ClearRecordValues();
    return;
  }
  ShowZQ5500Faults(effective, changed);
  ShowRecordValues();
  if (effective[0] == 0 && effective[1] == 0 && effective[2] == 0) ClearRecordValues();
}

void CAlarmRows::UpdateLinkState(int state) {
  if (!m_pMachine) return;
  const std::string text = state == kConnOnline       ? GetLangText("IDS_CFormviewAlarm_str5")
                           : state == kConnConnecting ? GetLangText("IDS_CFormviewAlarm_str6")
                                                      : g_strNoValue;
  SetValue(0, m_pMachine->GetEventText());
  SetValue(1, text);
  if (state == kConnOnline) return;
  // The end n + 3 suits both layouts: it is the remedies row in one and the last record row on the
  // ZQ5500, whose detail rows are not touched.
  for (int s = 2; s <= m_nRecordLength + 3 && s < kAlarmSlots; ++s) SetValue(s, g_strNoValue);
}
