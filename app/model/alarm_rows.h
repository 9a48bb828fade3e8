#pragma once
// What the live alarm view shows for the current drive: a fixed list of row slots with the
// drive's last event, its active fault (on the ZQ5500 one row per fault word), the values of the
// model's fault-record parameters, and the active fault's explanations (on the ZQ5500 two detail
// rows per active fault bit). The entry points follow the view's; the view maps Slots() onto
// its list after each of them. UI thread only.
#include <array>
#include <string>
#include <vector>

class CMachine;

inline constexpr int kAlarmSlots = 100;
inline constexpr int kAlarmColumns = 3;

struct tagAlarmSlot {
  bool exists = false;
  std::array<std::string, kAlarmColumns> text;
};

class CAlarmRows {
 public:
  // Lays out the rows of the drive (null: none); nothing for the drive already bound.
  void SetMachine(CMachine* drive);
  void UpdateFaults();
  void UpdateLinkState(int state);

  CMachine* GetMachine() const { return m_pMachine; }
  // In display order: a slot that exists lies below every existing slot of a lower number.
  const std::array<tagAlarmSlot, kAlarmSlots>& Slots() const { return m_slots; }

 private:
  // A fault-record row: its slot and the parameter found by its register (group -1: none).
  struct tagRecordRow {
    int slot = 0;
    int group = -1;
    int index = -1;
  };

  void Create(int slot, const std::string& caption);
  void SetValue(int slot, const std::string& text);
  void ClearRecordValues();
  void ShowRecordValues();
  void ShowZQ5500Faults(const int effective[3], bool changed);

  CMachine* m_pMachine = nullptr;
  int m_nFaultWordCache[3] = {-1, -1, -1};
  std::array<tagAlarmSlot, kAlarmSlots> m_slots{};
  std::vector<tagRecordRow> m_records;
  bool m_bFaultCode = false;  // the model has a fault-code parameter
  bool m_bZQ5500 = false;
  bool m_bRecordFound = false;  // the first fault-record register names a parameter
  int m_nRecordLength = 0;      // n
};
