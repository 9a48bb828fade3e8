/*
 * Converts raw limits to text and entered values back to raw limits, choosing the formula by
 * scaling kind.
 */
#include "app/scope/settings/signal_limits.h"

#include "app/scope/chart/channel_value.h"

#include <cmath>
#include <cstdlib>

namespace {

bool IsReferenceKind(std::int32_t kind) { return kind == 2 || kind == 4 || kind == 5 || kind == 6; }

// P: the referenced parameter's raw value, with the offset of kind 5.
bool ReferenceValue(const tagOsciChannel& c, double& p) {
  if (!c.pRefValue[0]) return false;
  // Kind 5 adds 2000 to the raw value: 500 gives 2500.
  p = static_cast<double>(c.pRefValue[0]->load(std::memory_order_relaxed)) + (c.nScaleKind == 5 ? 2000.0 : 0.0);
  return true;
}

}  // namespace

std::string OsciLimitText(const tagOsciChannel& c, std::int64_t L, bool recordingShown) {
  // The axis form divides by the reference scale's magnitude; a negative scale flips the sign.
  const bool flip = IsReferenceKind(c.nScaleKind) && !recordingShown && c.nRefScale[0] < 0;
  return OsciAxisValueText(c, flip ? -L : L, recordingShown);
}

bool OsciLimitRaw(const tagOsciChannel& c, double u, bool recordingShown, std::int32_t& raw) {
  if (!std::isfinite(u)) return false;
  // Makes up for truncation below: with sScale 100, 1.15 alone can give 114.99… and so 114, while
  // 1.155 gives 115.
  u += u > 0 ? 0.005 : (u < 0 ? -0.005 : 0.0);
  const std::int32_t kind = c.nScaleKind;
  double v = 0;
  if (kind == 0) {
    // The sign of sScale only marks signed samples, so the magnitude is used.
    v = u * std::abs(static_cast<int>(c.sScale));
  } else if (kind == 1 || kind == 3 || (IsReferenceKind(kind) && recordingShown)) {
    if (c.fFactor == 0) return false;
    v = u * c.nFullScale / c.fFactor;
  } else if (IsReferenceKind(kind)) {
    double p = 0;
    if (!ReferenceValue(c, p) || p == 0) return false;
    v = u * c.nFullScale * c.nRefScale[0] / p;
  } else {
    return false;
  }
  v = std::trunc(v);
  // Checked before the cast, since converting an out-of-range double to an integer is undefined.
  if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
  raw = static_cast<std::int32_t>(v);
  return true;
}
