#pragma once
// Flags of the oscilloscope view that the view's file commands, the channel list bar and the
// view's own painting and timers share (user-interface thread; atomics because the stream's
// thread reads the store beside them).
#include <atomic>
#include <cstdint>

// A recording is being loaded or paged: the view does not paint.
inline std::atomic<std::int32_t> g_bOsciLoading{0};
// The segment shown was changed (its time axis, for one) and is written back before paging.
inline std::atomic<std::int32_t> g_bOsciSegmentModified{0};
// The value-axis labels left and right of the plot are to be repainted at the next timer tick.
inline std::atomic<std::int32_t> g_bOsciAxisDirty{0};
