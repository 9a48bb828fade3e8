/*
 * Builds the text rows of the power-unit view from the values a drive holds. SetMachine binds a
 * drive, picks the layout from its model name and fills the first rows; UpdateValues then
 * refreshes them, from the unit block for a ZQ5500 or from parameters for the six-unit models.
 * Refreshes replace the row texts, while the version counters tell the widget when to rebuild. The
 * caption order in UnitColumns must match the cell order of PhaseUnitRow and CellUnitRow.
 */
#include "app/model/unit_rows.h"

#include "app/model/fault_texts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/view_services.h"

#include <algorithm>

namespace {

constexpr int kUnitGroups = 3;
constexpr int kPositions = 12;
constexpr int kUnitFaultFirstRow = 44;  // ALARM row of fault bit 0
constexpr int kCellUnits = 6;
constexpr int kCellGroup = 18;
constexpr int kStateOptionGroup = 19;

// m_unitCells rows.
constexpr int kPositionWords = 0;
constexpr int kTenthsValues = 1;
constexpr int kWholeValues = 2;
constexpr int kFaultWords = 3;

constexpr const char* kGroupCaptionKeys[kUnitGroups] = {"IDS_CFormviewUnit_str10", "IDS_CFormviewUnit_str12",
                                                        "IDS_CFormviewUnit_str13"};

// Compares the pointer without following it, so it can be asked about a drive that may be gone.
bool IsListed(const CMachine* drive) {
  return drive && std::find(g_DriveList.begin(), g_DriveList.end(), drive) != g_DriveList.end();
}

// The index must lie within both the table's count and the fixed group size; a drive without
// tables has no codes.
bool HasCode(const CMachine& drive, int group, int index) {
  return drive.m_pTables && index >= 0 && index < std::min<int>(drive.m_pTables->groups[group].count, kDriveGroupSize);
}

// "X<a>.<bb>" of two bit fields of a position word.
std::string PositionText(unsigned word, int highShift, int lowShift) {
  // The word 0x34E gives X3.01 with shifts 8 and 6, and X3.02 with shifts 2 and 0.
  return FormatText("X%d.%02d", {static_cast<int>(word >> highShift & 0xF), static_cast<int>(word >> lowShift & 0x3)});
}

// Tenths as "<whole>.<tenth>", exact and the same in every locale.
std::string TenthsText(unsigned tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// Bit j names ALARM row 44 + j: 0x0005 joins the names of rows 44 and 46 with a semicolon. A word
// without set bits gives a text of its own.
std::string FaultNames(const CMachine& drive, unsigned word) {
  std::string text;
  for (int j = 0; j < 16; ++j) {
    if (!(word >> j & 1u)) continue;
    if (!text.empty()) text += ";";
    text += FaultTextsOfRow(drive, kUnitFaultFirstRow + j).name;
  }
  return text.empty() ? GetLangText("IDS_CMachine_str22") : text;
}

// A group-18 value with its unit; a code the table lacks shows the no-value text.
std::string CellValue(const CMachine& drive, int index, const char* unit = "") {
  if (!HasCode(drive, kCellGroup, index)) return g_strNoValue;
  return drive.FormatParaValue(kCellGroup, index) + unit;
}

}  // namespace

enUnitLayout UnitLayoutOf(const std::string& model) {
  if (model == "ZQ5500") return enUnitLayout::Phases;
  if (model == "ZQ850" || model == "ZQ850RECTIFIER") return enUnitLayout::Cells;
  return enUnitLayout::None;
}

std::vector<tagUnitColumn> UnitColumns(enUnitLayout layout, bool rectifier) {
  switch (layout) {
    case enUnitLayout::Phases:
      return {{"IDS_CDownloadDlg_str3", 2},   {"IDS_CFormviewUnit_str1", 0}, {"IDS_CFormviewUnit_str2", 0},
              {"IDS_CFormviewUnit_str3", 0}, {"IDS_CFormviewUnit_str4", 0}, {"IDS_CFormviewUnit_str5", 0},
              {"IDS_CFormviewUnit_str6", 0}};
    case enUnitLayout::Cells:
      return {{"IDS_CDownloadDlg_str3", 2},   {"IDS_CFormviewUnit_str14", 0},
              {rectifier ? "IDS_CFormviewUnit_str19" : "IDS_CFormviewUnit_str15", 0},
              {"IDS_CFormviewUnit_str16", 0}, {"IDS_CFormviewUnit_str17", 0}, {"IDS_CFormviewUnit_str2", 0},
              {"IDS_CFormviewUnit_str18", 0}, {"IDS_CFormviewUnit_str4", 0}};
    case enUnitLayout::None:
      break;
  }
  return {};
}

std::string UnitStateLabel(const CMachine& drive) {
  const int unit = drive.m_unitSummary[0].load();
  return GetLangText(unit == 0 ? "IDS_CFormviewUnit_str7" : unit == 1 ? "IDS_CFormviewUnit_str8" : "IDS_CFormviewUnit_str9");
}

tagUnitRow PhaseUnitRow(const CMachine& drive, int g, int i) {
  // Units lie group after group: g 2 and i 5 give column 29. The state bits have one summary word
  // per group, from entry 2 on.
  const int k = kPositions * g + i;
  const unsigned states = drive.m_unitSummary[2 + g].load();
  const unsigned position = drive.m_unitCells[kPositionWords][k].load();
  return {FormatLangText(kGroupCaptionKeys[g], i + 1),
          GetLangText((states >> i & 1u) ? "IDS_CFormviewUnit_str1" : "IDS_CFormviewUnit_str11"),
          FaultNames(drive, drive.m_unitCells[kFaultWords][k].load()),
          PositionText(position, 8, 6),
          PositionText(position, 2, 0),
          std::to_string(drive.m_unitCells[kWholeValues][k].load()),
          TenthsText(drive.m_unitCells[kTenthsValues][k].load())};
}

// Goes through the register: the group-18 code gives an address, and FindParaByAddress gives the
// place to read, with the group in the upper and the index in the lower 16 bits. 0x00120005 is
// group 18, index 5. A lookup that fails or lands outside the value array gives 0xFFFF.
std::uint16_t UnitCodeRaw(const CMachine& drive, int index) {
  const int reg = drive.GetParaAddress(kCellGroup, index);
  const int para = reg < 0 ? -1 : drive.FindParaByAddress(reg);
  if (para < 0) return 0xFFFF;
  const int group = para >> 16, at = para & 0xFFFF;
  if (group >= kDriveGroups || at >= kDriveGroupSize) return 0xFFFF;
  return drive.m_paraValue[group][at].load();
}

tagUnitRow CellUnitRow(const CMachine& drive, int r) {
  // Codes run in tens per unit: r 2 starts at 20, with its state at 25 and its last two cells at
  // 28 and 29.
  const int base = 10 * r;
  const int stateRegister = HasCode(drive, kStateOptionGroup, 0) ? drive.GetParaAddress(kStateOptionGroup, 0) : -1;
  std::string state = drive.GetOptionText(UnitCodeRaw(drive, base + 5), stateRegister);
  if (state.empty()) state = g_strNoValue;
  return {FormatLangText("IDS_CFormviewUnit_str20", r + 1),
          CellValue(drive, base, "A"),
          CellValue(drive, base + 1, "V"),
          CellValue(drive, base + 2, "\u2103"),
          CellValue(drive, base + 3, "\u2103"),
          state,
          CellValue(drive, base + 8),
          CellValue(drive, base + 9)};
}

// ---- CUnitRows ----

bool CUnitRows::SetMachine(CMachine* drive) {
  if (drive == m_pMachine) return false;
  m_pMachine = drive;
  ClearRows();
  if (!drive) return true;
  const enUnitLayout layout = UnitLayoutOf(drive->GetModelName());
  if (layout == enUnitLayout::Cells) drive->ReadGroup(kCellGroup, 1000);
  m_bRowsBuilt = false;
  m_bRectifier = drive->GetModelName() == "ZQ850RECTIFIER";
  SetColumns(layout);
  if (layout != enUnitLayout::None) UpdateValues();
  return true;
}

void CUnitRows::SetColumns(enUnitLayout layout) {
  m_layout = layout;
  // Moves even when the layout is the same; RefreshPhaseUnits relies on this to have the widget
  // rebuild when the unit mask changes.
  ++m_columnsVersion;
  ClearRows();
}

void CUnitRows::ClearRows() {
  // An empty list leaves the counter alone, so repeated clearing while a drive is offline causes
  // no rebuilds.
  if (m_rows.empty()) return;
  m_rows.clear();
  ++m_rowsVersion;
}

void CUnitRows::DeleteAllRows() {
  ClearRows();
  // A ZQ850's six rows come back at its next refresh instead of staying away until rebinding.
  m_bRowsBuilt = false;
}

void CUnitRows::ResetShownState() {
  m_wUnitMask = 0;
  m_bRowsBuilt = false;
}

// The panel's drive is asked for every time and read only while it is still in the project.
void CUnitRows::UpdateValues() {
  if (!m_pMachine) return;
  CMachine* panel = g_pViewControl ? g_pViewControl->GetMachine() : nullptr;
  if (!IsListed(panel)) panel = nullptr;
  const enUnitLayout layout = UnitLayoutOf(m_pMachine->GetModelName());
  // With another drive in the panel, that drive's label is still served and six-unit rows still
  // refresh, but a bound ZQ5500 keeps its rows as they are. Without a listed panel drive nothing
  // is refreshed.
  if (m_pMachine != panel) {
    if (!panel) return;
    if (UnitLayoutOf(panel->GetModelName()) == enUnitLayout::Phases) RefreshPanelLabel(*panel);
    if (layout == enUnitLayout::Cells) RefreshCellUnits();
    return;
  }
  if (layout == enUnitLayout::Phases) {
    RefreshPanelLabel(*panel);
    RefreshPhaseUnits();
  } else if (layout == enUnitLayout::Cells) {
    RefreshCellUnits();
  }
}

void CUnitRows::RefreshPanelLabel(const CMachine& panel) {
  if (g_pViewControl) g_pViewControl->SetUnitStateText(UnitStateLabel(panel));
}

void CUnitRows::RefreshPhaseUnits() {
  const CMachine& drive = *m_pMachine;
  const std::uint16_t mask = drive.m_unitSummary[1].load();
  bool rebuild = false;
  if (mask != m_wUnitMask) {
    SetColumns(enUnitLayout::Phases);
    m_wUnitMask = mask;
    rebuild = true;
  }
  // The mask is remembered even while the drive is offline, so when it returns with the same mask,
  // the empty list is what triggers the rebuild.
  if (mask != 0 && m_rows.empty()) rebuild = true;
  const int state = drive.m_connState.load();
  if (state == kConnOffline || state == kConnConnecting) {
    ClearRows();
    return;
  }
  std::vector<tagUnitRow> rows;
  // One mask serves the three groups: 0x0005 lists positions 1 and 3 of each, six rows in all.
  for (int g = 0; g < kUnitGroups; ++g)
    for (int i = 0; i < kPositions; ++i)
      if (mask >> i & 1u) rows.push_back(PhaseUnitRow(drive, g, i));
  m_rows = std::move(rows);
  // With an unchanged mask the row count stays the same, so new cell texts alone need no rebuild.
  if (rebuild) ++m_rowsVersion;
}

void CUnitRows::RefreshCellUnits() {
  std::vector<tagUnitRow> rows;
  for (int r = 0; r < kCellUnits; ++r) rows.push_back(CellUnitRow(*m_pMachine, r));
  m_rows = std::move(rows);
  // The row count is fixed, so the version moves at the first fill and then not until the mark is
  // reset.
  if (!m_bRowsBuilt) {
    m_bRowsBuilt = true;
    ++m_rowsVersion;
  }
}
