/*
 * Works out the panel's state as plain data, so that a view only has to apply it. Control starts
 * from the masks: each drive yields its own, CommonCommandMask intersects them, and
 * ComputeControlLayout turns the surviving bits into placed buttons by indexing kControlSlots. The
 * list functions pair each text with the value to send, because sorting separates position from
 * value. The reference functions go from a list index to a code, then to its limits, raw word and
 * register. Nothing is cached here; tables and project entry are read from the drive on each call.
 */
#include "app/model/control_panel.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/model/param_values.h"
#include "filebase/ConverterFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The position in this table is the bit number in the command mask, so reordering rows changes
// which button a mask bit shows: bit 3 is control 1046 with code 2. The cabinet rows must stay
// together at the end, because the layout starts their grid row once.
const std::array<tagControlSlot, kControlSlotCount> kControlSlots{{
    {1043, 3, enSlotKind::Jog},     {1045, 1, enSlotKind::Run},     {1044, 4, enSlotKind::Jog},
    {1046, 2, enSlotKind::Run},     {1047, 6, enSlotKind::Run},     {1048, 5, enSlotKind::Run},
    {1050, 7, enSlotKind::Run},     {1121, 8, enSlotKind::JogStop}, {1014, 9, enSlotKind::Run},
    {1223, 1, enSlotKind::Cabinet}, {1227, 2, enSlotKind::Cabinet}, {1225, 3, enSlotKind::Cabinet},
    {1221, 4, enSlotKind::Cabinet}, {1226, 5, enSlotKind::Cabinet}, {1224, 6, enSlotKind::Cabinet},
    {1222, 7, enSlotKind::Cabinet},
}};

int SlotOfControl(int control) {
  for (int k = 0; k < kControlSlotCount; ++k)
    if (kControlSlots[static_cast<std::size_t>(k)].control == control) return k;
  return -1;
}

std::uint32_t DriveCommandMask(const CMachine& drive) {
  // Only the low 16 bits count, one for each slot.
  return static_cast<std::uint32_t>(drive.m_commandMask.load()) & 0xFFFFu;
}

std::uint32_t CommonCommandMask(const std::vector<CMachine*>& ticked) {
  // Without this exit the all-ones start value below would come back and show every button.
  if (ticked.empty()) return 0;
  std::uint32_t mask = 0xFFFFFFFFu;
  // A null entry contributes 0 and so clears the whole result. Masks 0x000B and 0x0003 leave
  // 0x0003, slots 0 and 1.
  for (const CMachine* d : ticked) mask &= d ? DriveCommandMask(*d) : 0;
  return mask;
}

tagControlLayout ComputeControlLayout(const std::string& model, std::uint32_t mask, int checkedCount,
                                      const std::string& languageCode, int left, int top) {
  tagControlLayout out;
  const bool single = checkedCount == 1;
  const bool zq5500 = model == "ZQ5500";
  out.zq5500Section = zq5500 && single;
  out.referenceSection = single;
  out.referenceControls = single && !zq5500;
  out.referenceCaptionKey = zq5500 ? "IDS_CViewControl_str13" : "IDD326_1034";
  out.runCaptionKey = zq5500 ? "IDS_CViewControl_str12" : "IDD326_1041";
  // Both widths stay below the column step of 130, so neighbouring buttons do not overlap.
  const int width = languageCode == "CN" ? 80 : 100;
  int cell = 0;
  bool cabinetRowStarted = false;
  for (int k = 0; k < kControlSlotCount; ++k) {
    // A slot that is not shown takes no cell, so the buttons after it close up.
    if (!(mask & (1u << k))) continue;
    const bool cabinet = kControlSlots[static_cast<std::size_t>(k)].kind == enSlotKind::Cabinet;
    if (cabinet && !out.zq5500Section) continue;
    if (cabinet && !cabinetRowStarted) {
      cabinetRowStarted = true;
      // Rounds up to the start of a row: 5 cells become 8, while 4 stays 4 because that row is
      // already full.
      cell = (cell + kGridColumns - 1) / kGridColumns * kGridColumns;
    }
    // Cell 5 lands in column 1 of row 1, at left + 130 and top + 40.
    out.buttons.push_back({k, left + cell % kGridColumns * kGridColumnStep, top + cell / kGridColumns * kGridRowStep,
                           width, kButtonHeight});
    ++cell;
  }
  // A partly filled row counts as a whole one: 5 cells need 2 rows, giving 100. No buttons give
  // 20.
  out.groupHeight = (cell + kGridColumns - 1) / kGridColumns * kGridRowStep + 20;
  return out;
}

std::string ButtonCaptionKey(const std::string& model, int control) {
  if (model == "ZQ850RECTIFIER") {
    if (control == 1045) return "IDS_ZQ850RECTIFIER_CONTROL_str1";
    if (control == 1048) return "IDS_ZQ850RECTIFIER_CONTROL_str2";
    if (control == 1014) return "IDS_ZQ850RECTIFIER_CONTROL_str3";
  }
  return "IDD326_" + std::to_string(control);
}

tagConverterInfo DriveEntry(const CMachine* drive) {
  // The pointer is loaded once, so the null test and the call use the same store.
  CConverterFile* store = drive ? drive->m_pRecordStore.load() : nullptr;
  return store ? store->GetInfo() : tagConverterInfo{};
}

tagLinkPanelTexts LinkPanelTexts(const tagConverterInfo* entry) {
  tagLinkPanelTexts t;
  if (!entry) {
    t.kind = t.address = t.settings = t.osciPort = "-";
    t.addressCaptionKey = "IDS_CViewControl_str10";
    return t;
  }
  char buf[64];
  if (entry->linkKind == kLinkEthernet) {
    // The first octet sits in the top byte: 0xC0A8010A prints as 192.168.1.10. The unsigned type
    // keeps the shift from carrying a sign bit down.
    const auto ip = static_cast<std::uint32_t>(entry->ip);
    t.kind = GetLangText("IDS_CFindMachineDlg_str4");
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    t.address = buf;
    t.settings = std::to_string(entry->port);
    t.osciPort = std::to_string(entry->oscPort);
    t.addressCaptionKey = "IDS_CViewControl_str8";
    t.osciShown = true;
    return t;
  }
  // Every link kind other than Ethernet is shown as a serial port; osciPort stays empty and
  // osciShown false.
  t.kind = "COM-" + std::to_string(entry->comPort);
  t.address = std::to_string(entry->station);
  std::snprintf(buf, sizeof buf, "%d %d %c %d", entry->baud, entry->dataBits, entry->parity, entry->stopBits);
  t.settings = buf;
  t.addressCaptionKey = "IDS_CViewControl_str10";
  return t;
}

namespace {

// Entries with equal text keep the order they were added in. Since text order need not follow the
// numbers, callers must take the value from the entry and not from its position.
void SortByText(std::vector<tagListEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const tagListEntry& a, const tagListEntry& b) { return a.text < b.text; });
}

const tagFunGroup* SpecialGroup(const CMachine& drive) {
  return drive.m_pTables ? &drive.m_pTables->special : nullptr;
}

}  // namespace

std::vector<tagListEntry> CabinetEntries(int cabinetCount) {
  std::vector<tagListEntry> out;
  // The limit of 256 matches the single byte that CabinetCommandValue has for the cabinet number.
  // Entry 0 has a text of its own.
  for (int i = 0; i < cabinetCount && i < 256; ++i)
    out.push_back({i == 0 ? FormatLangText("IDS_CViewControl_str14", 0) : FormatLangText("IDS_CViewControl_str15", i, i), i});
  SortByText(out);
  return out;
}

std::vector<tagListEntry> ControlChannelEntries(const CMachine& drive) {
  std::vector<tagListEntry> out;
  // The second code of group 0 is read below, so the group must hold at least two.
  if (!drive.m_pTables || drive.m_pTables->groups[0].count < 2) return out;
  for (const tagFunOption* o = drive.m_pTables->groups[0].entries[1].options; o; o = o->next)
    out.push_back({o->text, o->value});
  SortByText(out);
  return out;
}

// Searches linearly because the lists are sorted by text; with duplicate values the first one
// wins.
int FindEntryByValue(const std::vector<tagListEntry>& entries, int value) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].value == value) return static_cast<int>(i);
  return -1;
}

std::uint16_t CabinetCommandValue(int cabinet, int cabinetCode) {
  // Cabinet 2 with code 5 gives 0x0205.
  return static_cast<std::uint16_t>(((cabinet & 0xFF) << 8) | (cabinetCode & 0xFF));
}

// Positions in this list are the indexes ReferenceCode takes, so the order must not be changed
// here.
std::vector<std::string> ReferenceCodeNames(const CMachine& drive) {
  std::vector<std::string> out;
  if (const tagFunGroup* g = SpecialGroup(drive))
    for (int i = 0; i < g->count; ++i) out.push_back(g->entries[static_cast<std::size_t>(i)].name);
  return out;
}

// The result points into the drive's tables and must not be used after they are gone.
const tagFunCode* ReferenceCode(const CMachine& drive, int index) {
  const tagFunGroup* g = SpecialGroup(drive);
  if (!g || index < 0 || index >= g->count) return nullptr;
  return &g->entries[static_cast<std::size_t>(index)];
}

std::string ReferenceOptionText(const tagFunCode& code) {
  std::string out;
  for (const tagFunOption* o = code.options; o; o = o->next) out += o->text + "\r\n";
  return out;
}

std::pair<double, double> ReferenceValueLimits(const tagFunCode& code) {
  const double lo = TextToDouble(code.minText);
  const double hi = TextToDouble(code.maxText);
  if (lo == hi) return {-65535.0, 65535.0};
  return {lo, hi};
}

std::string ReferenceCheckText(const tagFunCode& code, const std::string& labelText) {
  if (code.kind != 2) return labelText;
  // Only the whole part is converted: 26.7 becomes 26 and then "0X1A".
  const double v = std::trunc(TextToDouble(labelText));
  // A negative value keeps its sign in the text, so the hexadecimal check refuses it.
  char buf[40];
  // The cap of 1e18 keeps the conversion to an unsigned 64-bit integer in range.
  std::snprintf(buf, sizeof buf, "0X%s%llX", v < 0 ? "-" : "",
                static_cast<unsigned long long>(std::min(std::fabs(v), 1e18)));
  return buf;
}

std::uint16_t ReferenceRawValue(const tagFunCode& code, double value) {
  // The sign of the scale is ignored and a scale of 0 counts as 1.
  const int magnitude = std::max(1, std::abs(static_cast<int>(code.scale)));
  const long long raw = std::llround(value * magnitude);
  // At scale 10, -1 becomes -10 and is sent as 0xFFF6. The range is not checked here: 70000 wraps
  // to 4464.
  return static_cast<std::uint16_t>(static_cast<unsigned long long>(raw) & 0xFFFFu);
}

int ReferenceRegister(const CMachine& drive, const tagFunCode& code) {
  switch (DriveEntry(&drive).linkKind) {
    case kLinkEthernet: return code.ethRegister;
    case kLinkSerial: return code.comRegister;
    default: return -1;
  }
}
