/*
 * Links a channel to its row in a model's signal table. FindSignalTable picks the table by link
 * type, FindSignalRow searches it by register and bit, and ApplySignalRow copies the row's
 * properties into the record. A null table may be passed on to the search, which reports it as
 * NoTables; ApplySignalRow does no checking and needs a row that was found.
 */
#include "app/scope/files/trend_signal_row.h"

#include <algorithm>

#include "app/scope/osci_store.h"

namespace osci_files {

const tagSignalTable* FindSignalTable(const std::string& model, const std::string& version, std::int32_t linkType) {
  const tagModelTables* tables = FindModelTables(model, version);
  if (!tables) return nullptr;
  if (linkType == 0) return tables->comSignals;
  if (linkType == 1) return tables->ethSignals;
  return nullptr;
}

enBindResult FindSignalRow(const tagSignalTable* table, std::int32_t reg, std::int32_t bit, int& row) {
  if (!table) return enBindResult::NoTables;
  const int rows = std::min<int>(table->count, static_cast<int>(table->entries.size()));
  if (rows <= 0) return enBindResult::OutOfRange;
  const std::int64_t first = SignalRegister(table->entries[0]);
  const std::int64_t marked = table->flaggedCount;
  // Flagged rows count 17 to a register, one word row and its 16 bits. With 40 rows, 34 of them
  // flagged, and first register 100, the limit is 100 + 6 + 2 = 108. A register within the limits
  // that no row carries ends as NoRow.
  if (reg < first || reg > first + (rows - marked) + marked / 17) return enBindResult::OutOfRange;
  for (int r = 0; r < rows; ++r) {
    const tagSignalEntry& e = table->entries[static_cast<std::size_t>(r)];
    if (SignalRegister(e) != reg) continue;
    row = r;
    const int kind = SignalKind(e);
    if (kind == 1 || kind == 2) {
      // If none of the 16 rows has the bit, the binding stays on the word row itself.
      for (int b = r + 1; b < rows && b <= r + 16; ++b) {
        if (SignalBit(table->entries[static_cast<std::size_t>(b)]) == bit) {
          row = b;
          break;
        }
      }
    }
    return enBindResult::Bound;
  }
  return enBindResult::NoRow;
}

void ApplySignalRow(tagOsciChannel& c, const tagSignalTable& table, int row) {
  const tagSignalEntry& e = table.entries[static_cast<std::size_t>(row)];
  c.nRow = row;
  c.nSelectAddr = SignalSelectSlot(e);
  OsciTextSet(c.szUnit, e.unit);
  c.sScale = static_cast<std::int16_t>(e.sign);
  c.nScaleKind = e.scalingKind;
  c.nPrecision = e.value4;
  c.bCanInvert = SignalCanInvert(e);
  c.nKind = SignalKind(e);
  c.bEnabled = 1;
  // The record keeps a pointer into the table, so the table must outlive the binding.
  c.pSignal = &e;
  switch (c.nScaleKind) {
    case 1:
    case 2: c.nFullScale = 4096; break;
    case 3:
    case 4: c.nFullScale = 16384; break;
    case 5: c.nFullScale = 32767; break;
    case 6: c.nFullScale = 2896; break;
    // Other kinds leave nFullScale as it was.
    default: break;
  }
  c.nDriveNo = 0;
}

}  // namespace osci_files
