/*
 * Folds a stretch of a ring into one running minimum and maximum. OsciColumnRange checks the
 * arguments and cuts a stretch that runs over the ring's end into two calls of Stretch. Both calls
 * widen the same tagRange, so the order of the two parts does not matter.
 */
#include "app/scope/chart/column_range.h"

#include "app/scope/osci_store.h"

#include <algorithm>

namespace {

// Starts inverted, so the first sample sets both ends; lo still above hi at the end means no
// sample was met.
struct tagRange {
  std::int32_t lo = INT32_MAX;
  std::int32_t hi = INT32_MIN;
};

void RawSamples(const std::int32_t* ring, std::int32_t from, std::int32_t to, tagRange& r) {
  for (std::int32_t i = from; i < to; ++i) {
    const std::int32_t v = OsciCellLoad(ring[i]);
    if (v == kOsciNoSample) continue;
    r.lo = std::min(r.lo, v);
    r.hi = std::max(r.hi, v);
  }
}

// The stretch [from, to) within the ring, not crossing its end.
void Stretch(int k, std::int32_t from, std::int32_t to, tagRange& r) {
  const std::int32_t* ring = g_OsciStore.Ring[k];
  // Rounded up, while the end is rounded down: 100 to 300 gives blocks 2 and 3, with 100..127 and
  // 256..299 read raw.
  const std::int32_t firstBlock = (from + kOsciPacketSamples - 1) / kOsciPacketSamples;
  const std::int32_t endBlock = to / kOsciPacketSamples;
  // Without a whole block inside, as for 10 to 50, the head loop below would read past `to`.
  if (firstBlock >= endBlock) {
    RawSamples(ring, from, to, r);
    return;
  }
  RawSamples(ring, from, firstBlock * kOsciPacketSamples, r);
  for (std::int32_t b = firstBlock; b < endBlock; ++b) {
    const tagOsciBlockRange block = OsciBlockLoad(g_OsciBlocks[k][b]);
    r.lo = std::min(r.lo, block.nMin);
    r.hi = std::max(r.hi, block.nMax);
  }
  RawSamples(ring, endBlock * kOsciPacketSamples, to, r);
}

}  // namespace

bool OsciColumnRange(int k, std::int32_t first, std::int32_t count, std::int32_t* lo, std::int32_t* hi) {
  if (k < 0 || k >= kOsciChannelSlots || count <= 0 || first < 0 || first >= kOsciRingLength) return false;
  count = std::min(count, kOsciRingLength);
  tagRange r;
  // First 1,279,900 with count 200 stops at 1,280,000 and leaves 100 samples to read from index 0.
  const std::int32_t end = first + std::min(count, kOsciRingLength - first);
  Stretch(k, first, end, r);
  if (end - first < count) Stretch(k, 0, count - (end - first), r);
  if (r.lo > r.hi) return false;
  *lo = r.lo;
  *hi = r.hi;
  return true;
}

void OsciPrefetchBlock(int k, std::int32_t index) {
  if (k < 0 || k >= kOsciChannelSlots || index < 0 || index >= kOsciRingLength) return;
  const std::int32_t* block = g_OsciStore.Ring[k] + index / kOsciPacketSamples * kOsciPacketSamples;
  for (int line = 0; line < kOsciPacketSamples; line += 16) __builtin_prefetch(block + line);
}
