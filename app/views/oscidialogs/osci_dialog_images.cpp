/*
 * Paints the tree's icons in code on 16 by 16 pixmaps, one helper per kind of picture, and gathers
 * them in a vector whose positions are the image numbers.
 */
#include "app/views/oscidialogs/osci_dialog_images.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSize = 16;

QPixmap Blank() {
  QPixmap pm(kSize, kSize);
  // A new pixmap's content is undefined, so it is cleared before painting.
  pm.fill(Qt::transparent);
  return pm;
}

QIcon Node() {
  QPixmap pm = Blank();
  QPainter p(&pm);
  p.setPen(QColor(0x80, 0x60, 0x20));
  p.setBrush(QColor(0xF0, 0xC8, 0x60));
  p.drawRect(1, 4, 13, 9);
  p.drawRect(1, 2, 6, 2);
  return QIcon(pm);
}

QIcon Box(bool ticked) {
  QPixmap pm = Blank();
  QPainter p(&pm);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::white);
  p.drawRect(2, 2, 11, 11);
  if (ticked) {
    p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
    p.drawLine(4, 8, 7, 11);
    p.drawLine(7, 11, 12, 4);
  }
  return QIcon(pm);
}

QIcon Word() {
  QPixmap pm = Blank();
  QPainter p(&pm);
  p.setPen(QColor(0x20, 0x40, 0x80));
  p.setBrush(QColor(0xB0, 0xC8, 0xF0));
  p.drawRect(1, 3, 13, 9);
  for (int x = 3; x < 14; x += 3) p.drawLine(x, 5, x, 10);
  return QIcon(pm);
}

}  // namespace

std::vector<QIcon> OsciSignalTreeImages() {
  // Sized 13 so that index 12 exists; 3 to 11 stay blank.
  std::vector<QIcon> images(13, QIcon(Blank()));
  images[0] = Node();
  images[1] = Box(false);
  images[2] = Box(true);
  images[12] = Word();
  return images;
}
