#pragma once
// A channel's raw range limits as the signal property dialog shows and takes them: the value of a
// raw limit by the channel's scaling kind, and the raw limit of an entered value.
#include <cstdint>
#include <string>

#include "app/scope/osci_store.h"

// The value text of raw limit L; the empty text where the conversion has nothing to divide by.
// Unlike the channel's value texts, the live reference kinds use the reference scale with its
// sign.
std::string OsciLimitText(const tagOsciChannel& c, std::int64_t L, bool recordingShown);
// The raw limit of value u: u moved 0.005 away from zero, converted back and truncated toward
// zero. False (raw untouched) for a kind outside 0..6, a zero divisor or a result outside int32.
bool OsciLimitRaw(const tagOsciChannel& c, double u, bool recordingShown, std::int32_t& raw);
