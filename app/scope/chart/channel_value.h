#pragma once
// From raw samples to the texts the oscilloscope shows: the channel value conversion by scaling
// kind and scale, the value-axis form of it, the hexadecimal form of the channel list, the time
// between the cursors and the line-break swap of the trend files. Pure functions of a channel
// record; everything that shows a channel value comes through here.
//
// A conversion that would divide by zero (a scale, full scale or reference scale of 0, a missing
// reference) or give no finite number gives the empty text, as a scaling kind outside 0..6 does.
#include "app/scope/osci_store.h"

#include <cstdint>
#include <string>

// Scaling kind 0 with this scale shows the raw value as an integer.
constexpr std::int16_t kOsciIntegerScale = 1;

// The value text of raw value r (a sample, a difference of samples or a statistic) of channel c.
// recordingShown: a loaded recording is shown, so the stored factor stands in for the live
// reference parameter.
std::string OsciValueText(const tagOsciChannel& c, std::int64_t r, bool recordingShown);
// The same for the value-axis labels: in live display the reference kinds divide by the whole
// number full scale x |reference scale| and leave out the extra factor.
std::string OsciAxisValueText(const tagOsciChannel& c, std::int64_t r, bool recordingShown);

// Which cell of the channel list a value text goes to, for its hexadecimal form.
enum class enOsciListCell {
  Latest,     // "0x%04X"; empty stays empty
  Cursor,     // cursor values and their difference: "0x%X"; empty stays empty
  Statistic,  // maximum and minimum: "0x%X", an empty text counting as 0
};
// The cell text of a value text for a channel of radix `radix`: radix 16 shows the value's whole
// part in hexadecimal, any other radix the text as it is.
std::string OsciListCellText(const std::string& valueText, int radix, enOsciListCell cell);

// Milliseconds between the cursors placed at fractions fA and fB of the plot width (each from
// its own edge), with S samples across the plot and periodMs per 64-sample packet; single
// precision, as the read-out has always worked it.
std::int64_t OsciCursorSpanMs(std::int32_t periodMs, std::int32_t samplesPerScreen, float fA, float fB);
// "%02d:%02d:%03d" of minutes (not wrapped), seconds and milliseconds.
std::string OsciMinSecMsText(std::int64_t ms);

// The text with every line feed turned into a carriage return (toCarriageReturn set) or every
// carriage return into a line feed (clear): multi-line texts on one line of a text file.
std::string SwapLineBreaks(const std::string& text, bool toCarriageReturn);
