#pragma once
// The run-status history's columns, cells and pages: one column per STATUS row that the model
// records, the day's state records in pages of 1000 rows, and the following of today's last
// page as the recorder appends. A state record holds the time and the recorded signals two to a
// value (the even-numbered signal in the upper half).
#include "app/model/day_selection.h"

#include <cstdint>
#include <string>
#include <vector>

class CMachine;
struct tagValueInfo;

inline constexpr int kStatusRowsPerPage = 1000;

// The STATUS rows whose record flag is 1, in table order: signal k of a record is row k here.
std::vector<int> RecordedStatusRows(const CMachine& drive);

// Column 0 the time, then one header per recorded row: its name, with its unit text in
// parentheses unless that is "-".
std::vector<std::string> StatusHistoryHeaders(const CMachine& drive);

// The 16 bits of signal k, or -1 when the record holds no value for it (a record written under
// a table with fewer recorded rows).
int StatusSignalRaw(const tagValueInfo& record, int k);

// The cells of a record for the given day: the time, then signal k by the scale of its row
// (signed for a negative scale); a signal the record lacks shows the fallback text.
std::vector<std::string> StatusRowTexts(const CMachine& drive, const std::vector<int>& rows,
                                        const tagValueInfo& record, const tagHistoryDate& date);

// The page list and the rows it shows. Pages are counted from 0; item p is the text of
// IDS_CFormviewAlarmHandle_str1 with p + 1.
class CStatusHistoryPages {
 public:
  // The single item "NULL", selected; nothing shown.
  void Reset();
  // A day of n records: one item per 1000 (at least one), the last selected and shown.
  void ShowDay(int n);
  // The page picked in the list, for a day of n records.
  void ShowPage(int page, int n);
  // Today has n records now: a page item is added when they need one more; while the last page
  // is shown it stays selected and shown. True when the rows shown are to be rewritten.
  bool Follow(int n);

  const std::vector<std::string>& Items() const { return m_items; }
  int Selected() const { return m_selected; }
  int FirstRecord() const { return m_nFirstRecord; }
  bool ShowingLastPage() const { return m_bShowingLastPage; }
  // Rows of the page shown for a day of n records (0..1000).
  int RowCount(int n) const;

 private:
  void AddItem();

  std::vector<std::string> m_items{"NULL"};
  int m_selected = 0;
  int m_nFirstRecord = 0;
  bool m_bShowingLastPage = true;
};
