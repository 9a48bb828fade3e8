#pragma once
// What the parameter editing view shows: one row per parameter group of the drive's model (the
// hidden group only in hidden mode), under it one row per code with its number, attribute
// image, name, value, limits, default and unit, and the word that sets the value column's
// editor for a clicked code. The view maps these rows onto its tree-list and never computes a
// text itself.
#include "app/model/model_tables.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMachine;

// Columns of the editing view.
inline constexpr int kParaEditColumns = 8;
inline constexpr int kParaEditMarkColumn = 0;
inline constexpr int kParaEditCodeColumn = 1;
inline constexpr int kParaEditNameColumn = 2;
inline constexpr int kParaEditValueColumn = 3;

// Backgrounds of the group rows, alternating from the first; text colours of the code rows.
inline constexpr COLORREF kGroupRowEven = 0xFFEBDC;
inline constexpr COLORREF kGroupRowOdd = 0xF2EEEE;
inline constexpr COLORREF kValueTextColor = 0x0000FF;
inline constexpr COLORREF kReadOnlyTextColor = 0x808080;

struct tagParaCodeRow {
  int group = 0;
  int index = 0;  // the code's position in its group's table
  bool readOnly = false;
  int image = 0;  // attribute image of column 1
  // Columns 1 to 7: code, name, value, minimum, maximum, default, unit.
  std::string cells[kParaEditColumns - 1];
};

struct tagParaGroupRow {
  int group = 0;
  std::string heading;
  COLORREF background = kGroupRowEven;
  std::vector<tagParaCodeRow> codes;
};

// The groups the view lists for the drive, in group order; a group's codes end at the first
// table entry whose index lies below its position.
std::vector<tagParaGroupRow> ParaEditRows(const CMachine& drive, bool hiddenMode);

// The code rows of one group (empty outside the tables).
std::vector<tagParaCodeRow> ParaGroupCodeRows(const CMachine& drive, int group);

// The value cell of a code: the option text of options (the no-value text when no option has
// the value), the power-unit position of the ZQ5500's unit codes, the formatted value of decimal
// and hexadecimal codes, "****" for any other kind. Empty when the code is not in the tables.
std::string ParaEditValueText(const CMachine& drive, int group, int index);

// The text of the option of the code's own list that has the raw value; the no-value text when
// none has it.
std::string OptionTextOf(const tagFunCode& code, std::uint16_t raw);

// The ZQ5500 codes whose value is a power-unit position.
bool IsUnitPositionCode(const std::string& model, int group, int index);
// 1-12 "A<n>", 13-24 "B<n-12>", 25-36 "C<n-24>", otherwise "0".
std::string UnitPositionText(std::uint16_t raw);

// TLM_SETCOLUMNEDITMODE for the value column when a code's value cell is clicked: a numeric
// edit box for decimal codes, the drop-down of its options for option codes, no editor for
// hexadecimal and other kinds; none for read-only codes (nothing is to be edited there).
// Option lists longer than the word's count field can say are passed with a count of 0: the
// control then takes the list up to its terminating null.
std::optional<WPARAM> ParaEditModeWord(const tagFunCode& code);

// The mark image of column 0 after a click on it (not marked <-> marked).
int ToggledMarkImage(int image);
