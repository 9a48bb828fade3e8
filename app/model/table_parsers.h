#pragma once
// One parser per table kind: each turns the loader's grid of one file into the tables in
// memory, checking every cell on the way. The first error ends the parse: its language text,
// formatted with the row (from 1) and the column (from 0), becomes the file's result message
// (ok 0) and the parser returns -1. What was stored before the error stays in the target.
// They run inside the loader's callback, on its worker thread.
#include "app/model/model_tables.h"
#include "loaddata/load_data.h"

// The language keys whose texts mark a parameter table's group header and special-group
// header: without them in the language file no parameter table can be read.
inline constexpr const char* FUNCODE_GROUP_MARKER_KEY = "IDS_CReadExcelConfigure_str12";
inline constexpr const char* FUNCODE_SPECIAL_MARKER_KEY = "IDS_CReadExcelConfigure_str16";

int ParseMachineList(CKVLoadData& loader, int fileIndex);
int ParseFunCodeTable(CKVLoadData& loader, int fileIndex, tagModelTables* block);
int ParseStatusTable(CKVLoadData& loader, int fileIndex, tagStatusTable* table);
int ParseAlarmTable(CKVLoadData& loader, int fileIndex, tagAlarmTable* table);
int ParseSignalTable(CKVLoadData& loader, int fileIndex, tagSignalTable* table);

// Cell conversions shared by the parsers and the value checks: the leading decimal integer
// (0 when there is none; beyond the int range the nearest int) and the leading number.
int CellInt(const std::string& text);
double CellNumber(const std::string& text);
