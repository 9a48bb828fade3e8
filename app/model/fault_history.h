#pragma once
// The fault history view's columns and rows: the time, the fault and one column per parameter of
// the model's fault record (the parameters whose registers follow the first fault-record
// register). The headers depend on the language, the cells on the model: the ZQ5500 reports
// three fault bit words and a power-cell number where the other models report a fault number.
#include "app/model/day_selection.h"

#include <string>
#include <vector>

class CMachine;
struct tagValueInfo;

struct tagFaultColumn {
  std::string header;
  int width = 0;       // pixels, or -1: one share of the free width
  int format = 0;      // 0 left, 2 centred
  int param = -1;      // the fault-record parameter i shown; -1 for the time and fault columns
  int group = -1;      // the parameter's code, -1 when no parameter has its register
  int index = -1;
};

// The header of fault-record parameter i of n, from its name and unit text, for a language
// code: "CN" drops leading characters, "EN" the phrase that says the value is the fault's.
std::string FaultParamHeader(const std::string& name, const std::string& unit, const std::string& language,
                             bool zq5500, int i, int n);

// The columns for the drive, in order (column 0 the time, 1 the fault, then the parameters;
// the ZQ3500RECTIFIER's parameters 5 and 6 have none); the headers in the current language.
std::vector<tagFaultColumn> FaultHistoryColumns(const CMachine& drive);

// "A%d", "B%d", "C%d" for power cells 1-12, 13-24, 25-36, else "%d".
std::string PowerCellText(int cell);

// The fault texts of a ZQ5500 record's three fault words, joined by ",".
std::string ZQ5500FaultText(const CMachine& drive, const tagValueInfo& record);

// The cell texts of a fault record of the given day, one per column.
std::vector<std::string> FaultRowTexts(const CMachine& drive, const std::vector<tagFaultColumn>& columns,
                                       const tagValueInfo& record, const tagHistoryDate& date);
