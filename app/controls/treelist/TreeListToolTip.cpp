// Tooltips over cut-off texts and tooltips asked from the parent. Not built yet: no tooltip is
// ever shown, so hiding has nothing to do.
#include "app/controls/treelist/TreeListData.h"

void TreeListTrackToolTip(tagTreeListData*, HTREEITEM, UINT) {}

void TreeListOnTimer(tagTreeListData*, WPARAM) {}

void TreeListHideToolTip(tagTreeListData* pData) {
  pData->hTipItem = 0;
  pData->nTipCountdown = 0;
  pData->nTipColumn = 0;
}
