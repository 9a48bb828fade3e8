#pragma once
// Window messages the model posts to the user interface.
#include "platform/wintypes.h"

// Closes the splash and progress dialogs (no parameters).
inline constexpr UINT WM_PROGRESS_DONE = 0x4000;
