#pragma once
// What the run-parameter view shows: the STATUS rows chosen in the drive's runtime list, with
// name, unit and current value. Each list row knows which STATUS row it shows, so a status read
// writes only the rows it covers, also when rows without a register were skipped.
// UI thread only.
#include <string>
#include <vector>

class CMachine;

struct tagRunParamRow {
  int statusRow = 0;
  std::string name;
  std::string unit;
  std::string value;  // empty until the first read
};

class CRunParamRows {
 public:
  // Rebuilds the rows (null: none). An empty runtime list is first filled with every STATUS row.
  void SetMachine(CMachine* drive);
  // A status read of count registers from start; returns the list positions rewritten.
  std::vector<int> UpdateValues(int start, int count);
  // Any state but online puts the no-value text into every value cell; the positions rewritten.
  std::vector<int> UpdateLinkState(int state);

  CMachine* Machine() const { return m_pMachine; }
  const std::vector<tagRunParamRow>& Rows() const { return m_rows; }

 private:
  void AddStatusRow(int n);
  std::string ValueText(int statusRow) const;

  CMachine* m_pMachine = nullptr;
  std::vector<tagRunParamRow> m_rows;
};
