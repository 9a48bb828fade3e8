#pragma once
// The ten 16-pixel images of the parameter lists, one strip of our own drawing.
#include "app/controls/treelist/TreeListImageList.h"

enum enParaImage {
  kImageGroupClosed = 0,
  kImageGroupOpen = 1,
  kImageAttribute0 = 2,  // writable at any time
  kImageAttribute1 = 3,  // writable at rest
  kImageReadOnly = 4,
  kImageReadAlone = 5,   // read-only and read outside the batches
  kImageAttribute4 = 6,
  kImageNotMarked = 7,
  kImageMarked = 8,
  kImageNoChoice = 9,
  kParaImageCount = 10,
};

// A new image list of the ten images; the caller (or the control it is given to) owns it.
HIMAGELIST CreateParaImageList();
