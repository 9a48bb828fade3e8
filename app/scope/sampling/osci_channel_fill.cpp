/*
 * Builds a channel record from one row of a drive's signal table. The table for the drive's link
 * kind must be bound first, because the fill reads it through the drive's pointer without testing
 * it. The fill copies the row's fields and the drive's identity into the record, then runs the
 * scaling step, which branches on the scale kind held in the record. That step can also run alone
 * to renew the factors and parameter pointers of an existing record.
 */
#include "app/scope/sampling/osci_channel_fill.h"

#include <algorithm>
#include <cstring>

#include "app/model/machine.h"
#include "app/scope/files/trend_signal_row.h"
#include "filebase/ConverterFile.h"

const tagSignalTable* BindOsciSignalTable(CMachine& drive) {
  const tagModelTables* tables = drive.m_pTables;
  if (tables) {
    // Any other link kind leaves the pointer as it was, so the return value can be an earlier
    // binding.
    const int kind = drive.GetLinkKind();
    if (kind == kLinkEthernet) drive.m_pSignalTable = tables->ethSignals;
    if (kind == kLinkSerial) drive.m_pSignalTable = tables->comSignals;
  }
  return drive.m_pSignalTable;
}

void FillOsciChannelFromRow(tagOsciChannel& c, CMachine& drive, int position, int row) {
  const tagSignalTable& t = *drive.m_pSignalTable;
  const tagSignalEntry& e = t.entries[static_cast<std::size_t>(row)];
  osci_files::ApplySignalRow(c, t, row);
  c.sRadix = static_cast<std::int16_t>(e.radix);
  c.nScaleMax = e.value6;
  c.nScaleMin = e.value7;
  c.nRegister = osci_files::SignalRegister(e);
  const CConverterFile* store = drive.m_pRecordStore.load();
  OsciTextSet(c.szName, (store ? store->GetInfo().name : std::string()) + "\\" + e.name);
  c.nDriveNo = position + 1;
  OsciTextSet(c.szModel, drive.GetModelName());
  OsciTextSet(c.szVersion, drive.GetVersion());
  c.nLinkType = drive.GetLinkKind();
  FillOsciChannelScaling(c, drive, e);
  c.bEnabled = 1;
}

void FillOsciChannelScaling(tagOsciChannel& c, const CMachine& drive, const tagSignalEntry& row) {
  switch (c.nScaleKind) {
    case 1:
    case 3: {
      // The constant of these kinds is kept as its float's bits.
      float factor = 0.0f;
      const auto bits = static_cast<std::uint32_t>(row.terms[0].code);
      static_assert(sizeof factor == sizeof bits);
      // Copying the bytes reads the integer's pattern as a float without converting its value:
      // 0x3F800000 gives 1.0, not 1065353216.
      std::memcpy(&factor, &bits, sizeof factor);
      c.fFactor = factor;
      c.nFullScale = c.nScaleKind == 1 ? 4096 : 16384;
      break;
    }
    case 2:
    case 4:
    case 5:
    case 6: {
      const int terms = std::clamp(row.termCount, 0, kOsciReferenceSlots);
      for (int j = 0; j < kOsciReferenceSlots; ++j) {
        const auto u = static_cast<std::size_t>(j);
        // Every slot is emptied before the term count is tested, so slots past the row's last term
        // keep no pointer from an earlier fill.
        c.pRefValue[j] = nullptr;
        c.nRefScale[j] = 0;
        c.bRefFactor[j] = 0;
        c.fRefFactor[j] = 0.0f;
        if (j >= terms) continue;
        const int code = row.terms[u].code;
        // The high half of the code is the group, the low half the index, each cut to its low
        // byte: 0x00020005 gives group 2, index 5.
        const int group = ((code >> 16) & 0xFFFF) % 256;
        const int index = (code & 0xFFFF) % 256;
        c.bRefFactor[j] = row.termHasFactor[u];
        c.fRefFactor[j] = row.termHasFactor[u] ? row.termFactor[u] : 0.0f;
        if (group >= kDriveGroups || index >= kDriveGroupSize || !drive.m_pTables) continue;
        // The record points into the drive's own value array, so later reads see live values and
        // the pointer is good only as long as the drive exists.
        c.pRefValue[j] = &drive.m_paraValue[group][index];
        const tagFunGroup& g = drive.m_pTables->groups[static_cast<std::size_t>(group)];
        if (index < g.count) c.nRefScale[j] = g.entries[static_cast<std::size_t>(index)].scale;
      }
      // Indexed by scale kind; the zeros at 0, 1 and 3 only fill places, since those kinds do not
      // reach this branch.
      static constexpr std::int32_t kFull[] = {0, 0, 4096, 0, 16384, 32767, 2896};
      c.nFullScale = kFull[c.nScaleKind];
      break;
    }
    default: return;
  }
  c.nPrecision = row.value4;
}
