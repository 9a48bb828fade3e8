#include "app/shell/result_list.h"

#include <QString>

namespace {

constexpr UINT kListStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT;
constexpr LPARAM kListExStyle = 0xF0000;
constexpr COLORREF kPanelColor = 0xFFEBDC;

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

}  // namespace

TreeListWnd* CreateResultList(QWidget* parent) {
  auto* list = new TreeListWnd(parent, kListStyle, kResultListId);
  list->SendMessage(TLM_SETUSERDATASIZE, 0, 256);
  list->SendMessage(TVM_SETEXTENDEDSTYLE, 0, kListExStyle);
  list->show();
  return list;
}

void InsertResultColumn(TreeListWnd* list, int index, const std::string& text, int width, int fmt) {
  std::u16string buffer = Utf16(text);
  tagTreeListColumn col{};
  col.mask = TLCF_TEXT | TLCF_FMT | TLCF_MARK | (width >= 0 ? TLCF_WIDTH : TLCF_VWIDTH);
  col.fmt = fmt;
  col.cx = width >= 0 ? width : -width;
  col.pszText = buffer.data();
  col.cchTextMax = 256;
  list->SendMessage(TLM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
}

HTREEITEM AddResultRow(TreeListWnd* list, const std::vector<std::string>& cells) {
  if (cells.empty()) return 0;
  std::u16string first = Utf16(cells[0]);
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = first.data();
  ins.item.cchTextMax = 256;
  auto item = static_cast<HTREEITEM>(list->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!item) return 0;
  for (std::size_t column = 1; column < cells.size(); ++column) {
    std::u16string text = Utf16(cells[column]);
    TVITEMW cell{};
    cell.mask = TLIF_COLUMN | TVIF_TEXT;
    cell.hItem = item;
    cell.cChildren = static_cast<int>(column);
    cell.pszText = text.data();
    cell.cchTextMax = 256;
    list->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&cell));
  }
  return item;
}

void ColourResultList(TreeListWnd* list) {
  for (WPARAM slot : {0, 1, 2}) list->SendMessage(TVM_SETBKCOLOR, slot, kPanelColor);
}
