/*
 * Keeps one constant table of tree-list setups and turns a row of it into a live control. A caller
 * picks its row by enumeration value or by class name and hands it to CreateHostTreeList, which
 * creates the child control and then configures it by messages. The table does not change, so rows
 * may be held by reference or pointer. Its order has to follow the enumeration, because the
 * enumeration value is used directly as the index.
 */
#include "app/controls/tree_list_hosts.h"

namespace {

constexpr UINT kHostWindowStyle = CTreeListCtrl::WS_CHILD | CTreeListCtrl::WS_VISIBLE | CTreeListCtrl::WS_BORDER;
// kHostExStyle without TVS_EX_FULLROWMARK; the CFindMachineDlg row uses it.
constexpr LPARAM kFindExStyle = TVS_EX_ITEMLINES | TVS_EX_ALTERNATECOLOR | TVS_EX_SUBSELECT;

// In the order of the TreeListHost enumeration.
constexpr TreeListHostTable kHosts = {{
    {"CDlgCompareCode", {123, 124}, 0x180F, kHostExStyle, true, kAlternateRowColor},
    {"CDlgLoadResult", {125, 0}, 0x1007, kHostExStyle, true, kPanelColor},
    {"CDlgTypeError", {125, 0}, 0x1007, kHostExStyle, true, kPanelColor},
    {"CDlgUpDownResult", {125, 0}, 0x1007, kHostExStyle, true, kPanelColor},
    {"CDownloadDlg", {123, 1234}, 0x1803, 0, false, kPanelColor},
    {"CFindMachineDlg", {12555, 0}, 0x110F, kFindExStyle, true, kAlternateRowColor},
    {"CFormviewAlarm", {123, 0}, 0x100C, kHostExStyle, true, kPanelColor},
    {"CFormviewAlarmHandle", {123, 0}, 0x1808, kHostExStyle, true, kPanelColor},
    {"CFormViewHistoryAlarm", {123, 0}, 0x100C, kHostExStyle, true, kPanelColor},
    {"CFormViewHistoryStatus", {123, 0}, 0x1808, kHostExStyle, true, kPanelColor},
    {"CFormviewModifyPara", {123, 0}, 0x1004, kHostExStyle, true, kAlternateRowColor},
    {"CFormViewMould", {125, 0}, 0x110F, kHostExStyle, true, kAlternateRowColor},
    {"CFormviewParaEdit", {123, 0}, 0x180B, kHostExStyle, true, kAlternateRowColor},
    {"CFormViewRunParam", {123, 0}, 0x100C, kHostExStyle, true, kPanelColor},
    {"CFormViewSelectPara", {123, 0}, 0x110F, kHostExStyle, true, kAlternateRowColor},
    {"CFormviewStatus", {123, 0}, 0x100C, kHostExStyle, true, kPanelColor},
    {"CFormviewUnit", {123, 0}, 0x100C, kHostExStyle, true, kPanelColor},
    {"CSelectDelDlg", {125, 0}, 0x1107, kHostExStyle, true, kPanelColor},
    {"CViewControl", {123, 0}, 0x110C, kHostExStyle, true, kPanelColor},
}};

}  // namespace

const TreeListHostTable& TreeListHosts() { return kHosts; }

// There is no range check: host must name a real row, below TreeListHost::Count.
const tagTreeListHost& TreeListHostRow(TreeListHost host) { return kHosts[static_cast<std::size_t>(host)]; }

const tagTreeListHost* FindTreeListHost(std::string_view name) {
  for (const tagTreeListHost& row : kHosts) {
    if (name == row.pszName) return &row;
  }
  return nullptr;
}

CTreeListCtrl* CreateHostTreeList(QWidget* host, const tagTreeListHost& row, int nList, HIMAGELIST hImages,
                                  const QRect& rect) {
  // The range test comes first so that nIds is read at 0 or 1 and nowhere else. List 1 of a row
  // with ids {125, 0} ends here, before any control exists.
  if (nList < 0 || nList > 1 || row.nIds[nList] == 0) return nullptr;
  CTreeListCtrl* list = CTreeListCtrl::Create(kHostWindowStyle | row.nStyle, rect, host, row.nIds[nList]);
  if (row.bUserData) list->SendMessage(TLM_SETUSERDATASIZE, 0, kHostUserDataSize);
  if (row.nExStyle != 0) list->SendMessage(TVM_SETEXTENDEDSTYLE, 0, row.nExStyle);
  // Where crOddRows is kPanelColor, all three slots get the same colour.
  list->SendMessage(TVM_SETBKCOLOR, 1, static_cast<LPARAM>(row.crOddRows));
  list->SendMessage(TVM_SETBKCOLOR, 2, static_cast<LPARAM>(kPanelColor));
  list->SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(kPanelColor));
  if (hImages != nullptr) list->SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(hImages));
  return list;
}
