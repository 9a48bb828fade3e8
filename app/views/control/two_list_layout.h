#pragma once
// The layout the download selection and the comparison share: two lists side by side over the
// client area less a strip at the bottom (4 pixels apart, 1 pixel from the edges), and the
// dialog's buttons at the right of that strip, the last one rightmost.
#include <initializer_list>

class QWidget;

inline constexpr int kTwoListButtonStrip = 50;

void PlaceTwoLists(QWidget* dialog, QWidget* left, QWidget* right, std::initializer_list<QWidget*> buttons);
