#pragma once
// Flags of the oscilloscope view that its file commands, the list bar, the dialogs and the view's
// own painting and timers share.
// User-interface thread.
#include <atomic>
#include <cstdint>
#include <string>

// The segment shown was changed (channels moved or inverted, a channel's range or colour set)
// since it was loaded or written, so it is written back before another is shown.
extern std::atomic<std::int32_t> g_bOsciSegmentModified;
// A segment is being loaded: the view does not paint meanwhile.
extern std::atomic<std::int32_t> g_bOsciLoading;
// The value-axis margins beside the plot are to be repainted at the view's next timer tick.
extern std::atomic<std::int32_t> g_bOsciAxisDirty;
// Folder of the last opened recording; empty at program start.
extern std::string g_strOsciHistoryDir;
