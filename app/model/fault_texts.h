#pragma once
// The texts of a drive's faults as the status and live alarm views show them, from the model's
// ALARM table: one rule for a fault number (the entry whose code matches) and one for a ZQ5500
// fault bit (the table row the bit selects), both bounds-checked, so that a fault's name and
// its explanations always come from the same entry.
#include <string>
#include <vector>

class CMachine;

// ALARM columns 2, 3 and 4.
struct tagFaultTexts {
  std::string name;
  std::string causes;
  std::string remedies;
};

// Below 1: the no-fault text (IDS_CMachine_str22) without explanations. Otherwise the entry
// whose fault code is the number; none has it: the fallback text without explanations.
tagFaultTexts FaultTextsOfCode(const CMachine& drive, int code);
// The ALARM row at that position (counted from 0); beyond the table the fallback text without
// explanations.
tagFaultTexts FaultTextsOfRow(const CMachine& drive, int row);

// A ZQ5500 fault word that was never read (the drive's initial -1). The second word holds 32
// bits, so only -1 marks it unread: bit 31 alone makes it negative.
inline bool FaultWordUnread(int word) { return word == -1; }

// The ALARM rows that the set bits of the ZQ5500's three fault words select, the first word's
// bits first, each word's bits in ascending order: bits 0-15 of the first word select rows
// 0-15, bits 0-31 of the second rows 16-47, bits 0-15 of the third rows 44-59.
struct tagFaultBitRow {
  int word;  // 0, 1 or 2
  int row;   // the ALARM row
};
std::vector<tagFaultBitRow> ZQ5500FaultRows(const int words[3]);

// The drive's name in the project (its record-store entry); empty without a store.
std::string DriveNameOf(const CMachine& drive);
