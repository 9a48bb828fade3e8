#include "app/scope/chart/channel_value.h"

#include "app/model/param_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Decimals shown for a power of ten: its number of decimal digits less one (10 gives 1).
int DecimalsOf(std::int64_t powerOfTen) {
  std::int64_t m = std::llabs(powerOfTen);
  int digits = 1;
  while (m >= 10) {
    m /= 10;
    ++digits;
  }
  return digits - 1;
}

// "%.*f" in the "C" form whatever the user's locale; no text for a value that is not finite.
std::string FixedText(double v, int decimals) {
  if (!std::isfinite(v)) return {};
  char buf[512];  // the largest double in fixed notation with the decimals any table can ask for
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string{};
}

std::string WholeScaleText(const tagOsciChannel& c, std::int64_t r) {
  if (c.sScale == kOsciIntegerScale) return std::to_string(r);
  const int magnitude = std::abs(static_cast<int>(c.sScale));
  if (magnitude == 0) return {};
  return FixedText(static_cast<double>(r) / magnitude, DecimalsOf(magnitude));
}

std::string FactorText(const tagOsciChannel& c, std::int64_t r) {
  if (c.nFullScale == 0) return {};
  return FixedText(static_cast<double>(c.fFactor) * static_cast<double>(r) / c.nFullScale, DecimalsOf(c.nPrecision));
}

bool IsReferenceKind(std::int32_t kind) { return kind == 2 || kind == 4 || kind == 5 || kind == 6; }

// The live raw value of the first referenced parameter, with the offset of scaling kind 5.
bool ReferenceValue(const tagOsciChannel& c, double* p) {
  if (!c.pRefValue[0]) return false;
  *p = static_cast<double>(c.pRefValue[0]->load(std::memory_order_relaxed)) + (c.nScaleKind == 5 ? 2000.0 : 0.0);
  return true;
}

// Shared by both conversions; the axis form differs only for the reference kinds in live display.
template <class ReferenceText>
std::string Convert(const tagOsciChannel& c, std::int64_t r, bool recordingShown, ReferenceText reference) {
  const std::int32_t kind = c.nScaleKind;
  if (kind == 0) return WholeScaleText(c, r);
  if (kind == 1 || kind == 3) return FactorText(c, r);
  if (!IsReferenceKind(kind)) return {};
  if (recordingShown) return FactorText(c, r);
  double p = 0;
  if (!ReferenceValue(c, &p)) return {};
  return reference(p);
}

}  // namespace

std::string OsciValueText(const tagOsciChannel& c, std::int64_t r, bool recordingShown) {
  return Convert(c, r, recordingShown, [&](double p) -> std::string {
    const float divisor = static_cast<float>(std::abs(static_cast<std::int64_t>(c.nRefScale[0])) *
                                             static_cast<std::int64_t>(c.nFullScale));
    if (divisor == 0.0f) return {};
    double v = p * static_cast<double>(r) / divisor;
    if (c.bRefFactor[0]) v *= c.fRefFactor[0];
    return FixedText(v, DecimalsOf(c.nPrecision));
  });
}

std::string OsciAxisValueText(const tagOsciChannel& c, std::int64_t r, bool recordingShown) {
  return Convert(c, r, recordingShown, [&](double p) -> std::string {
    const std::int64_t divisor = static_cast<std::int64_t>(c.nFullScale) * std::llabs(c.nRefScale[0]);
    if (divisor == 0) return {};
    return FixedText(p * static_cast<double>(r) / static_cast<double>(divisor), DecimalsOf(c.nPrecision));
  });
}

std::string OsciListCellText(const std::string& valueText, int radix, enOsciListCell cell) {
  if (radix != 16) return valueText;
  if (valueText.empty() && cell != enOsciListCell::Statistic) return {};
  // The whole part, kept inside 32 bits; a negative value shows its two's complement.
  const double v = std::trunc(TextToDouble(valueText));
  const double clamped = std::isfinite(v) ? std::fmax(std::fmin(v, 2147483647.0), -2147483648.0) : 0.0;
  const auto word = static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
  char buf[16];
  std::snprintf(buf, sizeof buf, cell == enOsciListCell::Latest ? "0x%04X" : "0x%X", static_cast<unsigned>(word));
  return buf;
}

std::int64_t OsciCursorSpanMs(std::int32_t periodMs, std::int32_t samplesPerScreen, float fA, float fB) {
  const float ms = std::fabs(static_cast<float>(periodMs) * (static_cast<float>(samplesPerScreen) * 0.015625f) *
                             (1.0f - fA - fB));
  if (!std::isfinite(ms)) return 0;
  return static_cast<std::int64_t>(std::fmin(ms, 9.0e18f));
}

std::string OsciMinSecMsText(std::int64_t ms) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%03lld", static_cast<long long>(ms / 60000),
                static_cast<long long>(ms % 60000 / 1000), static_cast<long long>(ms % 1000));
  return buf;
}

std::string SwapLineBreaks(const std::string& text, bool toCarriageReturn) {
  const char from = toCarriageReturn ? '\n' : '\r';
  const char to = toCarriageReturn ? '\r' : '\n';
  std::string out = text;
  for (char& ch : out)
    if (ch == from) ch = to;
  return out;
}
