#pragma once
// Image lists handed to the tree-list (TVM_SETIMAGELIST): images of one size, addressed by index.
// A list given to the control belongs to it afterwards (it is destroyed with the control) unless
// the extended style TVS_EX_SHAREIMAGELISTS says the host keeps it.
#include <QPixmap>

#include <vector>

struct TreeListImageList {
  int cx = 16;
  int cy = 16;
  std::vector<QPixmap> images;
};

using HIMAGELIST = TreeListImageList*;

// Stands for "the style draws the check boxes" in the state and cell check-box list fields.
inline HIMAGELIST const HIMAGELIST_THEME = reinterpret_cast<HIMAGELIST>(static_cast<std::intptr_t>(1));
