// Painting of the rows, cells, tree lines, buttons, check boxes and marks. Until the row drawing
// is built the list shows its background colour.
#include "app/controls/treelist/TreeListColor.h"
#include "app/controls/treelist/TreeListData.h"

#include <QPainter>

void TreeListPaint(tagTreeListData* pData, QPainter* pDC, const RECT* pRect) {
  if (pDC == nullptr) {
    return;
  }
  TreeListLockGuard lock(pData);
  COLORREF back = pData->colors[TVC_BK];
  if (!pData->bEnabled && (pData->dwExStyle & TVS_EX_GRAYEDDISABLE)) {
    back = pData->colors[TVC_GRAYED];
  }
  QRect r = pRect != nullptr ? QRect(pRect->left, pRect->top, pRect->right - pRect->left,
                                     pRect->bottom - pRect->top)
                             : QRect(0, 0, static_cast<int>(pData->cxClient),
                                     static_cast<int>(pData->cyClient));
  pDC->fillRect(r, ColorRefToQColor(back));
}
