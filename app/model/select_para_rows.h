#pragma once
// What the selected-parameters view decides: the marks of a drive kept in its mark.db (one
// record a code, group << 16 | index, never twice), which of them the view shows (codes of the
// drive's tables; the hidden group's only in hidden mode, its marks are kept while they are not
// shown), what a row shows, which rows a parameter read covers, and the keys the value editor
// lets through. The view maps this onto its tree-list.
#include "app/model/model_tables.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

class CConverterFile;
class CMachine;
struct tagValueInfo;

// Columns of the view.
inline constexpr int kSelectParaColumns = 8;
inline constexpr int kSelectParaCheckColumn = 0;
inline constexpr int kSelectParaCodeColumn = 1;
inline constexpr int kSelectParaValueColumn = 3;

// ---- Marks ----

constexpr int MarkOfCode(int group, int index) { return group << 16 | (index & 0xFFFF); }
constexpr int MarkGroup(int mark) { return mark >> 16; }
constexpr int MarkIndex(int mark) { return mark & 0xFFFF; }

// The record of a mark: no strings, one value.
tagValueInfo MakeMarkRecord(int mark);
// The marks of the store in file order (records without a value are left out).
std::vector<int> StoredMarks(CConverterFile& store);
// The position of the mark's record in the store, -1 when it is not stored.
int FindMarkRecord(CConverterFile& store, int mark);
// Stores the mark unless it is stored already; false when the store refused it.
bool StoreMark(CConverterFile& store, int mark);
// Deletes the mark's record; false when it was not stored or could not be deleted.
bool DeleteMark(CConverterFile& store, int mark);

// A mark the view shows: a code of the drive's tables, outside the model's hidden group unless
// hidden mode is on.
bool IsMarkShown(const CMachine& drive, int mark, bool hiddenMode);
// The shown marks of the drive's store in file order; none without a store.
std::vector<int> ShownMarks(const CMachine& drive, bool hiddenMode);

// ---- Rows ----

struct tagSelectParaRow {
  int mark = 0;
  int image = 0;      // attribute image of column 1
  bool grey = false;  // an attribute other than 0 and 1: every column in grey
  // Columns 1 to 7: code, name, value, minimum, maximum, default, unit.
  std::string cells[kSelectParaColumns - 1];
};

// The row of a shown mark (empty texts for a code the tables lack).
tagSelectParaRow SelectParaRow(const CMachine& drive, int mark);
// The value cell of the code: the option whose value the raw value is (no-value text when
// none), the formatted value otherwise.
std::string SelectParaValueText(const CMachine& drive, int mark);

// Whether a parameter read (the WM_DRIVE_PARAM lParam: group << 24 | start << 16 | count)
// covers the code: its register for the drive's link lies in the count registers from the
// register of code (group, start). Nothing is covered without registers.
bool ReadCoversMark(const CMachine& drive, LPARAM read, int mark);

// ---- The value editor's keys ----

// Virtual-key codes the filter knows.
inline constexpr int kVkBack = 8;
inline constexpr int kVkDelete = 46;
inline constexpr int kVkMinus = 189;
inline constexpr int kVkPeriod = 190;

// Whether a key pressed in the value editor of a decimal code reaches it: the main keyboard's
// digits, Delete and Backspace always; minus at the start of a signed code; the point once, not
// first, not straight after a leading minus, and only where the scale gives decimals. Every
// other key is swallowed. text is the editor's text, caret the start of its selection.
bool SelectParaKeyPasses(int vk, const tagFunCode& code, const std::u16string& text, int caret);
