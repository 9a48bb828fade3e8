// Any list of records checked as a parameter file for a small model: a refusal, or records whose
// every code lies inside the model's tables, which the download choice lists, whose flags it
// rewrites so that the list is still accepted, and whose chosen values land only on chosen codes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/model/download_choice.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/model/param_file.h"

namespace {

constexpr const char* kModel = "FUZZ";

// Builds the tables and the machine on the first call and returns the same machine for every later
// input, so what one input changes in it is still there for the next.
CMachine& Drive() {
  static CMachine* drive = [] {
    auto* item = new tagMachineListItem;
    item->model = kModel;
    item->hiddenGroup = 9;
    SetMachineListItem(0, item);
    tagModelTables* t = GetModelTables(kModel, "");
    // Pairs of group and number of codes; the loops below add codes to these four groups only.
    const int counts[][2] = {{0, 5}, {3, 2}, {9, 1}, {49, 3}};
    for (const auto& [g, n] : counts) {
      for (int i = 0; i < n; ++i) {
        tagFunCodeFields f;
        // The shift binds tighter than the or: group 3, code 1 gives 0x0301.
        f.comRegister = f.ethRegister = g << 8 | i;
        f.index = i;
        f.name = "Code";
        f.defaultText = "0";
        f.minText = "0";
        f.maxText = "65535";
        f.attribute = i % 3;
        // Code 1 of a group gets kind 3 and with it batchMode 2; group 9 has only code 0, so it
        // gets neither.
        f.kind = i == 1 ? 3 : 1;
        f.batchMode = f.kind == 3 ? 2 : 0;
        AddFunCode(t->groups[static_cast<std::size_t>(g)], f);
      }
    }
    t->loaded = 1;
    return new CMachine(kModel, "", false);
  }();
  return *drive;
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  // Gives zeros once the input is used up, so a short input still yields as many records as its
  // first byte asks for.
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::int32_t Int() {
    std::uint32_t v = 0;
    // High byte first: 00 00 03 01 reads as 769.
    for (int k = 0; k < 4; ++k) v = v << 8 | Byte();
    return static_cast<std::int32_t>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMachine& drive = Drive();
  Reader in{data, size};
  CValueList records;
  const int count = in.Byte() % 16;
  for (int n = 0; n < count; ++n) {
    auto r = std::make_shared<tagValueInfo>();
    const std::uint8_t shape = in.Byte();
    // Bits 0-1 count the strings and bits 2-3 the values: 0x0D gives one string and three values.
    r->nStrings = shape & 3;
    r->nValues = (shape >> 2) & 3;
    for (int s = 0; s < r->nStrings; ++s) r->strings[static_cast<std::size_t>(s)] = (in.Byte() & 1) ? "FUZZ_" : "x";
    for (int v = 0; v < r->nValues; ++v) r->values[static_cast<std::size_t>(v)] = in.Int();
    records.push_back(r);
  }
  if (CheckParamRecords(records, drive).kind != enParamFileFault::None) return 0;
  // Record 0 is not decoded as a code. The group is compared with its bound before it serves as an
  // index.
  for (std::size_t n = 1; n < records.size(); ++n) {
    const tagParamRecord r = DecodeParamRecord(*records[n]);
    if (r.group >= kDriveGroups || r.index >= drive.m_pTables->groups[static_cast<std::size_t>(r.group)].count)
      std::abort();
  }
  // The input's length steers the choice: bit 0 sets this flag and bit 1 drops group 0 below, so 6
  // bytes give false and the drop.
  CDownloadChoice choice(drive, records, (size & 1) != 0);
  choice.AddAll();
  if (size & 2) choice.RemoveGroup(0);
  choice.ApplyFlags(records);
  if (CheckParamRecords(records, drive).kind != enParamFileFault::None) std::abort();
  // The drive outlives the input, so values cached by an earlier one are overwritten first.
  for (int g = 0; g < kDriveGroups; ++g)
    for (int i = 0; i < kDriveGroupSize; ++i) drive.m_paraValue[g][i] = 0xABCD;
  ApplyParamRecordsToCache(drive, records, [&](int group, int index) {
    if (!choice.IsChosen(group, index)) std::abort();
  });
  return 0;
}
