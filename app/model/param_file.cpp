/*
 * Takes a parameter file from disk to the drive's cached values in separate steps.
 * CParamFile::Open loads the file and has CheckParamRecords judge all of it, so the later steps
 * can decode records without reporting errors. The caller may then edit the flags through Records
 * and must copy the list before SaveFlags, which closes the file. ApplyParamRecordsToCache works
 * on such a copy.
 */
#include "app/model/param_file.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"

#include <filesystem>
#include <system_error>

namespace {

tagParamFileFault Refuse(int record, std::string reason) {
  return {enParamFileFault::BadRecord, record, std::move(reason)};
}

}  // namespace

std::string ParamFileFaultText(const tagParamFileFault& fault) {
  switch (fault.kind) {
    case enParamFileFault::None: return {};
    case enParamFileFault::OpenFailed: return GetLangText("IDS_CViewControl_str5");
    case enParamFileFault::NoRecords: return GetLangText("IDS_CViewControl_str6");
    case enParamFileFault::OtherModel: return GetLangText("IDS_CViewControl_str7");
    case enParamFileFault::BadRecord: return FormatLangText("IDS_CViewControl_str24", fault.record, fault.reason);
  }
  return {};
}

// The word is made unsigned first, so the shift brings in zeros even when the top bit is set. For
// example 0x030C0001 gives group 3, index 12 and flag true. Nothing is checked here: the record
// must hold two values.
tagParamRecord DecodeParamRecord(const tagValueInfo& record) {
  const auto v0 = static_cast<std::uint32_t>(record.values[0]);
  tagParamRecord r;
  r.group = static_cast<int>(v0 >> 24);
  r.index = static_cast<int>((v0 >> 16) & 0xFF);
  r.flag = (v0 & 0xFF) == 1;
  r.raw = static_cast<std::uint16_t>(static_cast<std::uint32_t>(record.values[1]) & 0xFFFF);
  return r;
}

tagParamFileFault CheckParamRecords(const CValueList& records, const CMachine& drive) {
  if (records.empty() || !records[0]) return {enParamFileFault::NoRecords, -1, {}};
  const tagValueInfo& header = *records[0];
  // The header is judged before the number of records, so a lone header of another model reports
  // OtherModel, not NoRecords. The counts are tested before strings[0] is read.
  if (header.nStrings != 1 || header.nValues != 0 ||
      header.strings[0] != drive.GetModelName() + "_" + drive.GetVersion()) {
    return {enParamFileFault::OtherModel, 0, {}};
  }
  if (records.size() < 2) return {enParamFileFault::NoRecords, -1, {}};
  const tagModelTables* tables = drive.m_pTables;
  for (std::size_t n = 1; n < records.size(); ++n) {
    const int at = static_cast<int>(n);
    const tagValueInfo* r = records[n].get();
    if (!r || r->nStrings != 0 || r->nValues != 2) return Refuse(at, GetLangText("IDS_CViewControl_str25"));
    const auto v0 = static_cast<std::uint32_t>(r->values[0]);
    const int group = static_cast<int>(v0 >> 24);
    const int index = static_cast<int>((v0 >> 16) & 0xFF);
    if (group >= kDriveGroups) return Refuse(at, FormatLangText("IDS_CViewControl_str26", group));
    // Without tables the count is 0, so every code record is refused.
    const int count = tables ? tables->groups[static_cast<std::size_t>(group)].count : 0;
    if (index >= count || index >= kDriveGroupSize)
      return Refuse(at, FormatLangText("IDS_CViewControl_str27", group, index));
    // The whole value is tested because decoding keeps only 16 bits: 65536 would otherwise pass as
    // 0.
    if (r->values[1] < 0 || r->values[1] > 0xFFFF) return Refuse(at, FormatLangText("IDS_CViewControl_str28", r->values[1]));
    const int flag = static_cast<int>(v0 & 0xFF);
    if (flag > 1) return Refuse(at, FormatLangText("IDS_CViewControl_str29", flag));
  }
  return {};
}

tagParamFileFault CParamFile::Open(const std::string& path, const CMachine& drive) {
  m_file.Close();
  std::error_code ec;
  // The file library would create a missing file; an import only reads existing ones.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {enParamFileFault::OpenFailed, -1, {}};
  if (m_file.Open(path, false) != EM_SUCCESS) {
    m_file.Close();
    return {enParamFileFault::OpenFailed, -1, {}};
  }
  tagParamFileFault fault = CheckParamRecords(*m_file.GetAllTip(), drive);
  if (fault.kind != enParamFileFault::None) m_file.Close();
  return fault;
}

bool CParamFile::SaveFlags() {
  const bool saved = m_file.IsOpen() && m_file.Save();
  // Closes after a failed save too, so the records must not be fetched from this object
  // afterwards.
  m_file.Close();
  return saved;
}

void ApplyParamRecordsToCache(CMachine& drive, const CValueList& records,
                              const std::function<void(int group, int index)>& shown) {
  for (std::size_t n = 1; n < records.size(); ++n) {
    if (!records[n]) continue;
    const tagParamRecord r = DecodeParamRecord(*records[n]);
    // The ranges are tested again because they index m_paraValue directly. When two flagged
    // records name the same code, the later one wins.
    if (!r.flag || r.group >= kDriveGroups || r.index >= kDriveGroupSize) continue;
    drive.m_paraValue[r.group][r.index] = r.raw;
    if (shown) shown(r.group, r.index);
  }
}
