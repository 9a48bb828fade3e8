// In-place editing of cells: the columns' edit modes, the edit request to the parent, the
// editor over a cell and its closing with TVN_ENDLABELEDITW.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

LRESULT TreeListSetColumnEditMode(tagTreeListData* pData, WPARAM word, LPARAM options) {
  UINT flags = static_cast<UINT>(word & 0xFF);
  UINT mode = static_cast<UINT>((word >> 8) & 0x7);
  UINT column = static_cast<UINT>((word >> 11) & 0x3F);
  UINT separator = static_cast<UINT>((word >> 17) & 0xFF);
  UINT count = static_cast<UINT>((word >> 25) & 0x7F);
  if (column >= pData->nColumns || column >= TL_MAX_COLUMNS) {
    return 0;
  }
  if (column == 0 && mode >= 6) {
    return 0;
  }
  if (mode == 0) {
    flags = separator = count = 0;
  }
  TreeListLockGuard lock(pData);
  tagTreeListColumnData& col = pData->columns[column];
  bool bOldCheck = col.nEditMode >= 6;
  bool bNewCheck = mode >= 6;
  bool bOldLock = (col.nEditFlags & 0x20) != 0;
  col.nEditMode = static_cast<std::uint8_t>(mode);
  col.nEditFlags = static_cast<std::uint8_t>(flags);
  col.chSeparator = static_cast<std::uint8_t>(separator);
  col.nOptionCount = static_cast<std::uint8_t>(count);
  col.pOptions = reinterpret_cast<const void*>(options);
  col.nEditImage = -1;
  if (bNewCheck && pData->hCellCheckImages == nullptr) {
    TreeListMakeCheckBoxes(pData, true);
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
  }
  if ((bOldCheck || bNewCheck) && (bOldCheck != bNewCheck || bOldLock != ((flags & 0x20) != 0))) {
    TreeListRefreshColumn(pData, column);
  }
  return 1;
}

LRESULT TreeListSetColumnEditImage(tagTreeListData* pData, UINT column, int image) {
  if (column >= pData->nColumns || column >= TL_MAX_COLUMNS ||
      pData->columns[column].nEditMode == 0) {
    return 0;
  }
  TreeListLockGuard lock(pData);
  pData->columns[column].nEditImage = image;
  return 1;
}

LRESULT TreeListEditLabel(tagTreeListData*, WPARAM, HTREEITEM) { return 0; }

int TreeListEndEdit(tagTreeListData* pData, int) {
  pData->hEditItem = 0;
  pData->nEditColumn = 0;
  pData->bEditCallback = 0;
  return 0;
}

int TreeListEditRequest(tagTreeListData*, HTREEITEM, UINT, UINT, POINT) { return 0; }
int TreeListAutoEdit(tagTreeListData*, UINT, UINT, POINT) { return 0; }
QWidget* TreeListBeginEdit(tagTreeListData*, HTREEITEM, UINT) { return nullptr; }
