/*
 * Cuts one horizontal strip from the program's resources into 16-pixel squares, image k starting
 * at x = 16k, so the strip must follow the order of enParaImage.
 */
#include "app/views/parameters/para_images.h"

#include <QPixmap>

// Q_INIT_RESOURCE must be used outside any namespace, which a file-level function ensures.
static void InitParaImageResources() { Q_INIT_RESOURCE(views); }

HIMAGELIST CreateParaImageList() {
  InitParaImageResources();
  const QPixmap strip(":/views/para_images.png");
  auto* list = new TreeListImageList;
  for (int k = 0; k < kParaImageCount; ++k) list->images.push_back(strip.copy(k * 16, 0, 16, 16));
  return list;
}
