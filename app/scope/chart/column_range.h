#pragma once
// The smallest and largest sample of a stretch of ring k, as OsciRingRange answers it, in the
// form the chart's column mode needs on every paint: whole 64-sample blocks from the block
// summary, raw samples only at the stretch's two ends, and no per-sample index arithmetic.
#include <cstdint>

// first 0 .. 1,279,999; count 1 .. 1,280,000 (running over the ring's end). False when the
// stretch holds no sample.
bool OsciColumnRange(int k, std::int32_t first, std::int32_t count, std::int32_t* lo, std::int32_t* hi);

// Asks the processor to fetch the 64-sample block of ring k holding `index`: the column walk
// reads one such block raw at every column boundary, kilobytes apart and toward older samples,
// which the hardware does not foresee.
void OsciPrefetchBlock(int k, std::int32_t index);
