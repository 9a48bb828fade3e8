#pragma once
// The oscilloscope's reading of a signal-table row (the columns the table loader keeps as
// numbers), and the binding of a channel record to the row of its register.
#include <cstdint>
#include <string>

#include "app/model/model_tables.h"

struct tagOsciChannel;

namespace osci_files {

inline int SignalRegister(const tagSignalEntry& e) { return e.value0; }
inline int SignalSelectSlot(const tagSignalEntry& e) { return e.value1; }
inline int SignalKind(const tagSignalEntry& e) { return e.flag8; }
inline int SignalBit(const tagSignalEntry& e) { return e.value10; }
inline int SignalCanInvert(const tagSignalEntry& e) { return e.value13; }

// The signal table of a link type (0 serial, 1 Ethernet) of a loaded model, or null.
const tagSignalTable* FindSignalTable(const std::string& model, const std::string& version, std::int32_t linkType);

enum class enBindResult { Bound, NoTables, OutOfRange, NoRow };
// The row of register reg (for a bit signal, the one of bit `bit` among the 16 rows after it).
enBindResult FindSignalRow(const tagSignalTable* table, std::int32_t reg, std::int32_t bit, int& row);
// Record fields from the row; the record belongs to no live drive.
void ApplySignalRow(tagOsciChannel& c, const tagSignalTable& table, int row);

}  // namespace osci_files
