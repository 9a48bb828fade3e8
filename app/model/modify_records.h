#pragma once
// The drive's modification records (modify.db, oldest first, at most 100): every committed
// change queues its register write here and keeps a record of time, code, new and old raw
// value; the modified-parameters view shows them newest first. This part decides what a row
// of that view holds, so the view only paints.
#include "app/model/model_tables.h"

#include <cstdint>
#include <string>
#include <vector>

class CMachine;
struct tagValueInfo;

inline constexpr int kMaxModifyRecords = 100;

// The four texts of a change, in the form the views display them.
struct tagModifyTexts {
  std::string code;     // "P%02d.%02d"
  std::string newText;
  std::string oldText;
  std::string time;     // "%Y-%m-%d %H:%M:%S"
};

// What one row of the modified-parameters view shows (columns 1 to 8) and its icon.
struct tagModifyRow {
  int image = 4;
  std::string code;
  std::string name;
  std::string newText;
  std::string oldText;
  std::string time;
  std::string minText;
  std::string maxText;
  std::string defaultText;
};

// The table entry of code (group, index) of the drive's model and version; null when the model
// has no such code.
const tagFunCode* ParaEntryOf(const CMachine& drive, int group, int index);

// "P%02d.%02d".
std::string FormatParaCode(int group, int index);
// Group and index of a code text "P<group>.<index>"; false when it is not one.
bool SplitParaCode(const std::string& code, int& group, int& index);

// Queues the write of the new value to the code's register for the drive's link kind, appends
// the record (the oldest going first at 100) and shows it in the modified-parameters view when
// that view shows this drive. 0 on success; -1 with nothing written or recorded when there is
// no drive, the code has no register for the drive's link, or the write cannot be queued (the
// caller then puts the stored value back).
int RecordModification(CMachine* drive, const tagModifyTexts& texts);

// The modification record of a change.
tagValueInfo MakeModifyRecord(int group, int index, std::uint16_t newRaw, std::uint16_t oldRaw,
                              const std::string& time);

// The row icon by the code's attribute and its batch-read field.
int ModifyRowImage(const tagFunCode& code);
// A limit or default text as columns 6 to 8 show it: "0x%04X" of the decimal number for a
// hexadecimal code, the text as it stands otherwise.
std::string ModifyLimitText(const tagFunCode& code, const std::string& text);

// The row of a change given by its texts (a code the drive's tables lack keeps empty columns).
tagModifyRow MakeModifyRow(const CMachine& drive, const tagModifyTexts& texts);
// The rows of the drive's stored records, newest first (the order the view shows them).
std::vector<tagModifyRow> ModifyRowsOf(const CMachine& drive);

// The help context of a code text: 60000 for an empty text, else 10000 + the group.
int HelpContextOfCode(const std::string& code);
