#pragma once
// What the drive status view shows: one row per drive of the project (for a ZQ5500 in fault one
// row per active fault bit) with the drive's name, its link or run state and its fault texts.
// The entry points follow the view's; the view maps Rows() onto its list after each of them.
// UI thread only: the drive fields are read once per call.
#include "app/model/fault_texts.h"
#include "platform/wintypes.h"

#include <array>
#include <string>
#include <vector>

class CMachine;

inline constexpr int kStatusColumns = 5;
inline constexpr COLORREF kStatusNoColor = 0xFFFFFFFFu;  // column 1 never coloured
inline constexpr COLORREF kStatusRed = 0x0000FF;
inline constexpr COLORREF kStatusWhite = 0xFFFFFF;

struct tagStatusViewRow {
  int id = 0;  // names the row while it exists
  const CMachine* drive = nullptr;
  std::array<std::string, kStatusColumns> text;  // drive, state, fault, causes, remedies
  COLORREF stateBk = kStatusNoColor;             // column 1 background
};

class CStatusRows {
 public:
  // Rebuilds every row from the list (null: none).
  void SetMachineList(const std::vector<CMachine*>* drives);
  // One row with the drive's name at the end; the rest waits for the drive's next message.
  void AddMachine(CMachine* drive);
  void UpdateLinkState(CMachine* drive, int state);
  void UpdateRunState(CMachine* drive);
  // Only in the fault state; a ZQ5500 drive's rows are laid out again from its fault words and
  // move to the end of the list.
  void UpdateFaults(CMachine* drive);

  // In display order.
  const std::vector<tagStatusViewRow>& Rows() const { return m_rows; }

 private:
  // One per drive, in the order of the drive list: its rows (slot 0 first) and, for a ZQ5500's
  // fault-bit rows, the fault texts of each slot.
  struct tagHtreeAlarmInfo {
    CMachine* drive = nullptr;
    std::vector<int> hTreeItem;
    std::vector<tagFaultTexts> texts;
  };

  tagHtreeAlarmInfo* Find(const CMachine* drive);
  tagStatusViewRow* Row(int id);
  int AppendRow(const CMachine& drive);
  void DeleteRows(tagHtreeAlarmInfo& info, std::size_t fromSlot);
  // The rows of a ZQ5500 in fault, one per set bit, appended at the end; false (nothing
  // added) when a word is unread or all are 0.
  bool AppendFaultBitRows(tagHtreeAlarmInfo& info, const int words[3], bool withTexts);
  void ShowConnectionLoss(tagHtreeAlarmInfo& info, const std::string& text, bool keepExplanations);
  void ShowRunState(tagHtreeAlarmInfo& info);

  std::vector<tagHtreeAlarmInfo> m_AlarmInfoList;
  std::vector<tagStatusViewRow> m_rows;
  int m_nextId = 1;
};

// What the status view changes in the views that show a ZQ5500's units when such a drive goes
// offline or is being connected: the power-unit view loses its rows, the control panel's three
// ZQ5500 labels go back to their texts without a drive (the alarm label not red). Each only
// while that view exists.
void ResetZQ5500Panels();
