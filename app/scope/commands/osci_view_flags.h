#pragma once
// Flags of the oscilloscope view that its file commands, the list bar, the dialogs and the view's
// own painting and timers share.
// User-interface thread.
// The segment-changed and value-axis flags live with the store, which the receive side shares.
#include "app/scope/osci_store.h"

#include <atomic>
#include <cstdint>
#include <string>

// A segment is being loaded: the view does not paint meanwhile.
extern std::atomic<std::int32_t> g_bOsciLoading;
// Folder of the last opened recording; empty at program start.
extern std::string g_strOsciHistoryDir;
