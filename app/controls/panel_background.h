#pragma once
// The panel colour of the system and the erase-background handler that the project tree and
// several views share: the widget's whole client area is filled with that colour before it
// paints (Qt erases with the palette's background role when the widget fills its background).
#include "platform/wintypes.h"

class QWidget;

inline constexpr COLORREF kPanelColor = 0xFFEBDC;

// Fills the widget (and, for a scroll area, its viewport) with the colour from now on.
void SetBackgroundColor(QWidget* widget, COLORREF color);
// The same with the panel colour.
void SetPanelBackground(QWidget* widget);
