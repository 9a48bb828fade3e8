#pragma once
// The alarm-handling view's rows and the control panel's alarm label. A ZQ5500 reports in four
// registers from 4328 whether it is handling alarms, how (the handling code) and for which
// alarms (two bit masks); the drive records every new state with handling active. A handling
// code selects one mask and the ALARM rows its bits 0-15 stand for.
#include "app/model/day_selection.h"

#include <optional>
#include <string>
#include <vector>

class CMachine;
struct tagValueInfo;

struct tagAlarmHandleRows {
  int maskValue = 0;  // the record's value holding the mask (3 or 4)
  int firstRow = 0;   // the ALARM row of bit 0
};
// Code 0: value 3, rows 58-73; 1-36: value 3, rows 104-119; 98: value 3, rows 64-79; 99:
// value 4, rows 76-91; any other code selects none.
std::optional<tagAlarmHandleRows> AlarmHandleRows(int code);

// The two cells of a record. Column 0 the record's time on the day. Column 1, for a ZQ5500
// handling alarms (value 1 not 0) with a code of the table: "<bit> <ALARM column-2 text>" for
// each set bit of the mask in ascending order, joined by ";"; a row beyond the table gives the
// fallback text. Otherwise column 1 is empty, so a reused row never keeps another record's
// alarms. Values a record lacks read as 0.
std::vector<std::string> AlarmHandleRowTexts(const CMachine& drive, const tagValueInfo& record,
                                             const tagHistoryDate& date);

// The control panel's label 1218 for a drive's first alarm-handling register: handling
// (IDS_CFormviewAlarmHandle_str8, drawn in red) or not (IDS_CFormviewAlarmHandle_str9).
struct tagAlarmLabel {
  std::string text;
  bool alarm = false;
};
tagAlarmLabel AlarmHandleLabel(const CMachine& drive);
