// In-place editing of cells. Edit modes, edit requests and the editor are not built yet: the
// control refuses to start an edit, so no editor is ever open.
#include "app/controls/treelist/TreeListData.h"

LRESULT TreeListSetColumnEditMode(tagTreeListData*, WPARAM, LPARAM) { return 0; }

LRESULT TreeListSetColumnEditImage(tagTreeListData*, UINT, int) { return 0; }

LRESULT TreeListEditLabel(tagTreeListData*, WPARAM, HTREEITEM) { return 0; }

int TreeListEndEdit(tagTreeListData* pData, int) {
  pData->hEditItem = 0;
  pData->nEditColumn = 0;
  pData->bEditCallback = 0;
  return 0;
}
