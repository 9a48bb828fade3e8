// The parameter file: every parameter's raw value with its writable flag, after a header record
// naming the model and parameter-table version. The file is built beside the target and moved
// over it, so an existing file is replaced whole or not at all.
#include "app/model/machine.h"

#include "filebase/DataFile.h"
#include "filebase/ValueInfo.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

bool CMachine::ExportParas(const std::string& path) const {
  if (path.empty()) return false;
  const std::string partial = path + ".part" + std::to_string(getpid());
  std::error_code ec;
  CDataFile file;
  if (file.Open(partial, true) != EM_SUCCESS) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  bool ok = true;
  tagValueInfo header;
  header.nStrings = 1;
  header.strings[0] = m_strModel + "_" + m_strVersion;
  header.nValues = 0;
  ok = file.AddTip(header, false, false);
  for (int g = 0; ok && m_pTables && g < kDriveGroups; ++g) {
    const tagFunGroup& group = m_pTables->groups[g];
    for (int i = 0; ok && i < group.count && i < kDriveGroupSize; ++i) {
      const int attribute = group.entries[static_cast<std::size_t>(i)].attribute;
      const std::uint32_t writable = attribute == 0 || attribute == 1 ? 1 : 0;
      tagValueInfo record;
      record.nStrings = 0;
      record.nValues = 2;
      record.values[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(g) << 24 |
                                                   static_cast<std::uint32_t>(i) << 16 | writable);
      record.values[1] = m_paraValue[g][i].load();
      ok = file.AddTip(record, false, false);
    }
  }
  ok = ok && file.Save();
  file.Close();
  if (ok) {
    std::filesystem::rename(partial, path, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(partial, ec);
  return ok;
}
