#pragma once
// Colours travel through the message interface as 0x00BBGGRR values; these convert them at the
// edge to Qt.
#include "platform/wintypes.h"

#include <QColor>

inline COLORREF QColorToColorRef(const QColor& c) {
  return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
         (static_cast<COLORREF>(c.blue()) << 16);
}

inline QColor ColorRefToQColor(COLORREF c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
