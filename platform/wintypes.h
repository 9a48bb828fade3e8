#pragma once
// The scalar types of the window-message interface that the drive model, the controls and the
// shell share. Our own definitions; only the names and meanings are kept.
#include <cstdint>

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

struct HWND__;
using HWND = HWND__*;  // opaque: names a registered message sink, never dereferenced

constexpr UINT WM_USER = 0x0400;
