#pragma once
// The parameter report: a CSV file of every code of the drive's tables (groups 0 to 49, in
// table order) with its name and value text, under a header line. Written in UTF-8 with CR LF
// line ends; a field holding a comma, a quote or a line break is quoted (quotes doubled), so a
// line keeps its columns whatever a name or an option text holds. The file replaces an
// existing one whole or not at all.
#include <string>

class CMachine;

// One field as the report writes it.
std::string CsvField(const std::string& text);

// The whole report's text.
std::string ParamCsvText(const CMachine& drive);

// Writes the report; false when the file cannot be written (nothing replaced).
bool ExportParamCsv(const CMachine& drive, const std::string& path);
