// Sorting the children of an item. Not built yet: every sort request answers 0 and leaves the
// order as it is.
#include "app/controls/treelist/TreeListData.h"

LRESULT TreeListSortChildren(tagTreeListData*, HTREEITEM, bool) { return 0; }

LRESULT TreeListSortChildrenCB(tagTreeListData*, const TVSORTCB*, bool) { return 0; }

LRESULT TreeListSortChildrenItemCB(tagTreeListData*, const TVSORTCB*, bool) { return 0; }
