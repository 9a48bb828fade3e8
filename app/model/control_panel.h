#pragma once
// The drive control panel's decisions without widgets: which command buttons the ticked drives
// share, where the buttons go, which captions and link texts the panel shows, the entries of
// the ZQ5500 cabinet and control-channel lists, and the reference value a drive is sent.
#include "filebase/ConverterInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMachine;
struct tagFunCode;

// ---- Command buttons ----

enum class enSlotKind { Jog, Run, JogStop, Cabinet };

struct tagControlSlot {
  int control;  // control id of the button
  int code;     // command code (jog: the code of the press), or cabinet code
  enSlotKind kind;
};

inline constexpr int kControlSlotCount = 16;
inline constexpr int kFirstCabinetSlot = 9;
inline constexpr int kJogStopCode = 8;
// Every command button of the panel, by slot: bit k of the command mask shows slot k.
extern const std::array<tagControlSlot, kControlSlotCount> kControlSlots;
// The slot of a button's control id; -1 for any other control.
int SlotOfControl(int control);

// The mask of one drive: its model's column 12, as the drive holds it (TLK195 and WMR250 carry
// the forced mask of their link kind once connected).
std::uint32_t DriveCommandMask(const CMachine& drive);
// The buttons every ticked drive accepts; 0 when none is ticked.
std::uint32_t CommonCommandMask(const std::vector<CMachine*>& ticked);

// ---- Layout ----

struct tagButtonPlace {
  int slot = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

struct tagControlLayout {
  std::vector<tagButtonPlace> buttons;  // the shown buttons, in slot order
  int groupWidth = 536;                 // run-control group box 1042
  int groupHeight = 20;
  bool zq5500Section = false;     // labels 1216-1220, lists 1089 and 1092
  bool referenceSection = false;  // 1034 / 1035
  bool referenceControls = false; // 1037, 1175, 1039, 1038, 1040
  std::string referenceCaptionKey;  // caption of 1034
  std::string runCaptionKey;        // caption of 1041
};

inline constexpr int kGridColumns = 4;
inline constexpr int kGridColumnStep = 130;
inline constexpr int kGridRowStep = 40;
inline constexpr int kButtonHeight = 30;

// The panel's layout for its drive's model, the common mask and the number of ticked drives;
// the grid starts at (left, top), cabinet buttons on a row of their own.
tagControlLayout ComputeControlLayout(const std::string& model, std::uint32_t mask, int checkedCount,
                                      const std::string& languageCode, int left, int top);
// The language key of a button's caption for the panel drive's model.
std::string ButtonCaptionKey(const std::string& model, int control);

// ---- Link panel ----

struct tagLinkPanelTexts {
  std::string kind;      // 1144
  std::string address;   // 1146
  std::string settings;  // 1149
  std::string osciPort;  // 1150
  std::string addressCaptionKey;  // 1147
  bool osciShown = false;         // 1148 and 1150
};

// The link texts of the single ticked drive's entry; null (no or several ticked) shows "-".
tagLinkPanelTexts LinkPanelTexts(const tagConverterInfo* entry);
// A drive's project entry (empty without a record store).
tagConverterInfo DriveEntry(const CMachine* drive);

// ---- ZQ5500 lists ----

struct tagListEntry {
  std::string text;
  int value = 0;  // what the command writes for this entry
};

// One entry per cabinet of the drive's count, sorted by text as the list shows them.
std::vector<tagListEntry> CabinetEntries(int cabinetCount);
// The option texts of code P00.01 with their values, sorted by text; empty when group 0 has
// fewer than two codes.
std::vector<tagListEntry> ControlChannelEntries(const CMachine& drive);
// Position of the entry carrying value, -1 when none.
int FindEntryByValue(const std::vector<tagListEntry>& entries, int value);
// The cabinet register's word: cabinet number in the high byte, cabinet code in the low byte.
std::uint16_t CabinetCommandValue(int cabinet, int cabinetCode);

// ---- Reference value ----

// The special-group codes of the drive's model, in table order (list 1037).
std::vector<std::string> ReferenceCodeNames(const CMachine& drive);
// The special-group code at position index of the drive's model; null beyond its count.
const tagFunCode* ReferenceCode(const CMachine& drive, int index);
// Option texts of a code, each followed by CR LF (label 1040).
std::string ReferenceOptionText(const tagFunCode& code);
// The limits the value dialog gets: the numbers of the minimum and maximum texts, or
// -65535 and 65535 when the two are equal.
std::pair<double, double> ReferenceValueLimits(const tagFunCode& code);
// The text the check gets: "0X" and the whole part in upper-case hexadecimal for a hexadecimal
// code, else the label's text.
std::string ReferenceCheckText(const tagFunCode& code, const std::string& labelText);
// The raw word of a value at the code's scale, rounded to nearest (two's complement below 0).
std::uint16_t ReferenceRawValue(const tagFunCode& code, double value);
// The code's register for the drive's link kind; -1 without one.
int ReferenceRegister(const CMachine& drive, const tagFunCode& code);
