#pragma once
// A day's records of a drive's record store as the day-history views read them: one snapshot per
// handler, and a past day without a file shows as a day without records, leaving no file behind
// (the store would create an empty one for every day a user browses).
#include "app/model/day_selection.h"
#include "filebase/ConverterFile.h"

#include <cstdint>
#include <memory>
#include <string>

// The day's list of the kind (CConverterFile::DAY_FAULT, ...); an empty list for a past day
// without a file; null when the store cannot give one.
std::shared_ptr<const CValueList> HistoryDayRecords(CConverterFile& store, int kind, const tagHistoryDate& date);

// "%04d-%02d-%02d %02d:%02d:%02d" of the date and a record's milliseconds since local midnight.
std::string HistoryRowTime(const tagHistoryDate& date, std::int32_t msOfDay);
