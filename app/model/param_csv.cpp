/*
 * Builds the whole parameter report in memory from the drive's tables and cached values, then
 * hands it to the atomic file replacement in one piece. No value is read from the drive for it.
 */
#include "app/model/param_csv.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_rows.h"
#include "filebase/durable_file.h"

// Text without special characters comes back unchanged; a"b becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string ParamCsvText(const CMachine& drive) {
  std::string text = GetLangText("IDS_CViewControl_str18") + "\r\n";
  // Without tables the report is just the header line, which goes in unquoted so that its commas
  // separate columns.
  const tagModelTables* tables = drive.m_pTables;
  for (int g = 0; tables && g < kDriveGroups; ++g) {
    const tagFunGroup& group = tables->groups[static_cast<std::size_t>(g)];
    for (int i = 0; i < group.count && i < kDriveGroupSize; ++i) {
      const tagFunCode& code = group.entries[static_cast<std::size_t>(i)];
      // Codes of other kinds have no value text of their own.
      const std::string value = code.kind <= 2 ? ParaEditValueText(drive, g, i) : std::string();
      text += FormatParaCode(g, i) + "," + CsvField(code.name) + "," + CsvField(value) + "\r\n";
    }
  }
  return text;
}

bool ExportParamCsv(const CMachine& drive, const std::string& path) {
  // An empty path is refused before any text is built.
  if (path.empty()) return false;
  const std::string text = ParamCsvText(drive);
  return filebase::ReplaceFileAtomically(path, text.data(), text.size(), false) == 0;
}
