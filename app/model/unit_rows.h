#pragma once
// What the power-unit view shows (bottom tab 6). A ZQ5500 reports up to 36 units, 12 positions
// in each of three unit groups, in its power-unit block; a ZQ850 or ZQ850RECTIFIER reports six
// units as parameters of group 18, their states as options of P19.00. The same refresh keeps the
// control panel's unit-state label (1217) in step with the panel's ZQ5500, which it reaches
// only through the panel's interface and only while that drive is still in the project.
// UI thread only.
#include <cstdint>
#include <string>
#include <vector>

class CMachine;

enum class enUnitLayout { None, Phases, Cells };  // no columns, ZQ5500, ZQ850 and ZQ850RECTIFIER

enUnitLayout UnitLayoutOf(const std::string& model);

struct tagUnitColumn {
  const char* key;  // caption
  int format;       // 0 left, 2 centred
};
// A rectifier's second column is its DC voltage where a ZQ850's is its output voltage.
std::vector<tagUnitColumn> UnitColumns(enUnitLayout layout, bool rectifier = false);

// Column 0 the unit's caption, then the layout's value columns.
using tagUnitRow = std::vector<std::string>;

// The label 1217 text for a ZQ5500's unit-state value: 0 ready, 1 running, other unknown.
std::string UnitStateLabel(const CMachine& drive);

// The cells of a ZQ5500 unit: group g (0-2), position i (0-11).
tagUnitRow PhaseUnitRow(const CMachine& drive, int g, int i);
// The cells of a ZQ850 unit r (0-5).
tagUnitRow CellUnitRow(const CMachine& drive, int r);
// The raw value of a group-18 code found by its register, 0xFFFF when group 18 has no such code.
std::uint16_t UnitCodeRaw(const CMachine& drive, int index);

class CUnitRows {
 public:
  // Binds a drive (the bound one again changes nothing; false then). The rows go; the
  // columns follow the model, except that null keeps them. A ZQ850 or ZQ850RECTIFIER has its
  // group 18 read every second.
  bool SetMachine(CMachine* drive);
  // The panel's label, then the bound drive's rows (see the view's rules in the source).
  void UpdateValues();
  // The list emptied by the status view (a ZQ5500 went offline); the next refresh rebuilds.
  void DeleteAllRows();
  // The project closed: the last shown unit mask and the six-row mark back to nothing.
  void ResetShownState();

  CMachine* Machine() const { return m_pMachine; }
  enUnitLayout Layout() const { return m_layout; }
  bool IsRectifier() const { return m_bRectifier; }
  const std::vector<tagUnitRow>& Rows() const { return m_rows; }
  // Change counters: the widget rebuilds its columns (and rows) or its rows when they moved.
  int ColumnsVersion() const { return m_columnsVersion; }
  int RowsVersion() const { return m_rowsVersion; }

 private:
  void SetColumns(enUnitLayout layout);
  void ClearRows();
  void RefreshPanelLabel(const CMachine& panel);
  void RefreshPhaseUnits();
  void RefreshCellUnits();

  CMachine* m_pMachine = nullptr;
  enUnitLayout m_layout = enUnitLayout::None;
  bool m_bRectifier = false;
  std::uint16_t m_wUnitMask = 0;
  bool m_bRowsBuilt = false;
  std::vector<tagUnitRow> m_rows;
  int m_columnsVersion = 0;
  int m_rowsVersion = 0;
};
