#pragma once
// The configuration tables in memory: the model list, and one table block per model and
// parameter-table version with its 50 parameter groups, special group, status, fault and
// oscilloscope-signal tables. Built while the tables load at start-up, read-only afterwards
// (every thread reads them without a lock), freed at process end.
//
// Texts are UTF-8; each text field's limit (in characters) is enforced by the table parsers.
#include <array>
#include <cstdint>
#include <list>
#include <string>

inline constexpr int MAX_MACHINE_LIST = 100;
inline constexpr int FUN_GROUP_COUNT = 50;
inline constexpr int FUN_GROUP_SIZE = 100;
inline constexpr int MAX_FUN_OPTIONS = 255;  // the option count is an 8-bit field
inline constexpr int MAX_STATUS_ROWS = 100;
inline constexpr int MAX_ALARM_ROWS = 700;
inline constexpr int MAX_SIGNALS = 200;
inline constexpr int MAX_SIGNAL_TERMS = 8;

// Text limits of the fields, in characters.
inline constexpr std::size_t FUNCODE_NAME_MAX = 511;
inline constexpr std::size_t FUNCODE_DEFAULT_MAX = 99;
inline constexpr std::size_t FUNCODE_LIMIT_MAX = 19;  // minimum, maximum and unit texts
inline constexpr std::size_t GROUP_NAME_MAX = 199;
inline constexpr std::size_t OPTION_TEXT_MAX = 511;
inline constexpr std::size_t STATUS_TEXT_MAX = 199;   // name and unit
inline constexpr std::size_t ALARM_NAME_MAX = 199;
inline constexpr std::size_t ALARM_TEXT2_MAX = 200;   // the first 200 characters are taken
inline constexpr std::size_t ALARM_TEXT_MAX = 511;    // texts 3 and 4 after joining
inline constexpr std::size_t SIGNAL_NAME_MAX = 99;
inline constexpr std::size_t SIGNAL_UNIT_MAX = 7;

// One row of Database/MACHINE_LIST.db.
struct tagMachineListItem {
  std::string model;              // column 0
  int ethModelIdRegister = 0;     // 1
  int comModelIdRegister = 0;     // 2
  int controlRegister = 0;        // 3
  int resultTextFamily = 0;       // 4: 1 or 2
  int stateTextFamily = 0;        // 5
  int hiddenGroup = 0;            // 6
  int replyRegister = 0;          // 7
  int lockedResultCode = 0;       // 8
  int faultCodePara = 0;          // 9: coded parameter (group*100+index on the ZQ5500)
  int faultRecordPara = 0;        // 10
  int faultRecordLength = 0;      // 11
  int commandMask = 0;            // 12
  int expectedModelId = 0;        // 13: -1 accepts any
  int passwordPara = 0;           // 14: group*256+index
  std::string noTableLanguages;   // 15: codes each followed by ","
};

// One node of a parameter's option list (singly linked, appended at the tail).
struct tagFunOption {
  std::string text;  // for kind 0 the whole line, value and colon included
  tagFunOption* next = nullptr;
  std::int16_t value = 0;  // kind 0: the number before the colon; else 0 first, -1 after
};

// One parameter.
struct tagFunCode {
  int comRegister = 0;    // FUNCODE column 1
  int ethRegister = 0;    // column 0
  int index = 0;          // the number after the "." of the code
  std::string name;       // 3
  std::string defaultText;  // 4; the text of IDS_TYPE_MACHINE marks a drive-dependent default
  int attribute = 2;      // 6: 0, 1, or 2 = read-only
  int batchMode = 0;      // 2 for kind 3 (read outside the batches), else 0
  int kind = 0;           // 7: 0 options, 1 decimal, 2 hexadecimal, 3 decimal outside batches
  tagFunOption* options = nullptr;  // 11
  std::string unit;       // 10; "-" means none
  std::uint8_t optionCount = 0;
  std::int16_t scale = 0;  // 5: power of ten; negative marks a signed parameter
  int minByRef = 0;        // 8
  int minimum = 0;         // a scaled number, or the referenced code as group*65536+index
  int maxByRef = 0;        // 9
  int maximum = 0;
  std::string minText;     // 8 as written, leading blanks removed
  std::string maxText;     // 9 as written
};

struct tagFunGroup {
  std::array<tagFunCode, FUN_GROUP_SIZE> entries{};
  std::uint8_t count = 0;
  std::string name;
};

struct tagStatusRow {
  std::uint16_t planValue = 0;   // STATUS column 7
  std::int16_t recordFlag = 0;   // 8: 1 = written into the state records
  int ethRegister = 0;           // 1
  int comRegister = 0;           // 2
  std::string name;              // 3
  std::string unit;              // 4
  std::int16_t scale = 0;        // 5
  int planPeriod = 0;            // 6
};

struct tagStatusTable {
  std::array<tagStatusRow, MAX_STATUS_ROWS> rows{};
  int count = 0;
};

struct tagAlarmEntry {
  int code = 0;        // ALARM column 0
  std::string name;    // 1
  std::string text2;   // 2
  std::string text3;   // 3 and continuation rows
  std::string text4;   // 4 and continuation rows
};

struct tagAlarmTable {
  std::array<tagAlarmEntry, MAX_ALARM_ROWS> entries{};
  int count = 0;
};

struct tagSignalTerm {
  int kind = 0;  // 1 parameter code, 0 constant
  int code = 0;  // the code; for scaling kinds 1 and 3 the constant's float bits
};

// One oscilloscope signal (columns of ETHSIGNAL and COMSIGNAL).
struct tagSignalEntry {
  std::string name;        // 2
  std::uint16_t sign = 0;  // 3
  std::uint16_t radix = 10;
  int value6 = 0;          // 6
  int value7 = 0;          // 7
  std::string unit;        // 5; "NULL" is stored as "-"
  int value0 = 0;          // 0
  int value1 = 0;          // 1
  int value10 = 0;         // 10
  int value13 = 0;         // 13
  int paraCode = -1;       // 9: ParseParaCode of the column
  int flag8 = 0;           // 8
  int scalingKind = 0;     // 11: 0 none; 1 or 3 a constant; else a list of parameter terms
  int termCount = 0;       // 12
  std::uint16_t value4 = 0;  // 4
  std::array<int, MAX_SIGNAL_TERMS> termHasFactor{};
  std::array<float, MAX_SIGNAL_TERMS> termFactor{};
  std::array<tagSignalTerm, MAX_SIGNAL_TERMS> terms{};
};

struct tagSignalTable {
  int count = 0;
  int flaggedCount = 0;  // entries whose column 8 is not 0
  std::array<tagSignalEntry, MAX_SIGNALS> entries{};
};

// One model's tables. The base block (empty version) owns the four tables; a variant block
// shares its base block's pointers and never frees them.
struct tagModelTables {
  std::array<tagFunGroup, FUN_GROUP_COUNT> groups{};
  tagFunGroup special;
  tagSignalTable* ethSignals = nullptr;
  tagSignalTable* comSignals = nullptr;
  tagStatusTable* status = nullptr;
  tagAlarmTable* alarms = nullptr;
  std::uint8_t loaded = 0;
};

struct tagMachineConfig {
  tagModelTables* tables = nullptr;
  std::string model;
  std::string version;  // empty: the base tables
};

// The result of CheckParaValue.
struct tagLimitValue {
  int group = -1;
  int index = -1;
  int reg = -1;
  std::string maxText;
  std::string minText;
  std::string newText;
  std::string oldText;
  std::uint8_t valid = 0;
  std::uint8_t byReference = 0;
  int minRegister = -1;
  int maxRegister = -1;
};

extern std::array<tagMachineListItem*, MAX_MACHINE_LIST> g_MachineList;
extern std::list<tagMachineConfig*> g_MachineConfigList;

// The model's row in g_MachineList (exact, case-sensitive), or null.
tagMachineListItem* FindMachineListItem(const std::string& model);
// Replaces (and frees) the row in slot (0 to 99); takes ownership of item.
void SetMachineListItem(int slot, tagMachineListItem* item);

// The block of (model, version), created (zeroed, loaded flag 0) when the model has a row in
// the model list and no block exists yet; null for a model without a row.
tagModelTables* GetModelTables(const std::string& model, const std::string& version);
tagModelTables* FindModelTables(const std::string& model, const std::string& version);
// Frees the option lists (and, with ownsTables, the four tables) and empties the block; the
// block itself stays for the caller to delete.
void FreeModelTables(tagModelTables* block, bool ownsTables);
// Removes one entry of g_MachineConfigList: frees its block and the entry.
std::list<tagMachineConfig*>::iterator ReleaseMachineConfig(std::list<tagMachineConfig*>::iterator it);
// Process end (and tests): every block, every entry and every model-list row.
void FreeAllModelTables();

// Entry fields AddFunCode writes.
struct tagFunCodeFields {
  int comRegister = 0;
  int ethRegister = 0;
  int index = 0;
  std::string name;
  std::string defaultText;
  std::string minText;
  std::string maxText;
  std::string unit;
  std::int16_t scale = 1;
  int attribute = 0;
  int batchMode = 0;
  int kind = 0;
};
// 0, or -1 when the group is full or the name is missing.
int AddFunCode(tagFunGroup& group, const tagFunCodeFields& fields);
// The new option count, or -1 when entry is not below the group's count or the option list
// is full.
int AddFunOption(tagFunGroup& group, int entry, const std::string& text, std::int16_t value);

// "Pgg.ii" -> group*65536 + index, or -1.
int ParseParaCode(const std::string& text);
// '0'-'9', 'a'-'f', 'A'-'F' -> 0..15; any other character -1.
int HexDigitValue(char c);

// Checks a value text against a parameter's kind and limits: (group, index) with register
// -1, or group and index -1 with the register of a special-group parameter.
tagLimitValue CheckParaValue(int group, const std::string& valueText, const std::string& model,
                             const std::string& version, int reg, int index);
