/*
 * Divides a dialog between two lists and a button strip, clamping list sizes at zero so a tiny
 * dialog yields no negative ones.
 */
#include "app/views/control/two_list_layout.h"

#include <QWidget>

#include <algorithm>

void PlaceTwoLists(QWidget* dialog, QWidget* left, QWidget* right, std::initializer_list<QWidget*> buttons) {
  const int w = dialog->width(), h = dialog->height();
  const int listHeight = std::max(0, h - kTwoListButtonStrip - 2);
  // At width 301 half is 147, and the right list takes the remaining 148.
  const int half = std::max(0, (w - 2 - 4) / 2);
  if (left) left->setGeometry(1, 1, half, listHeight);
  if (right) right->setGeometry(1 + half + 4, 1, std::max(0, w - 2 - half - 4), listHeight);
  const int y = h - kTwoListButtonStrip + 10;
  int x = w - 110 * static_cast<int>(buttons.size());
  for (QWidget* b : buttons) {
    b->setGeometry(x, y, 100, 30);
    x += 110;
  }
}
