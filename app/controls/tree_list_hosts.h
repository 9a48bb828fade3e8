#pragma once
// How every view and dialog that holds a tree-list sets it up, so that they all look and behave
// alike: one row per host (control ids, tree styles, extended style, user-data area, the colour
// of the odd rows) and one helper that creates the control from a row. What each host then
// puts in its columns and rows is the host's own.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/panel_background.h"
#include "app/controls/treelist/TreeListImageList.h"

#include <array>
#include <string_view>

struct tagTreeListHost {
  const char* pszName;  // the host class
  UINT nIds[2];         // control ids of its lists; 0 where it has only one
  UINT nStyle;          // tree-view styles (the helper adds child, visible and border)
  LPARAM nExStyle;      // extended style; 0 sets none
  bool bUserData;       // the 256-byte user-data area behind every item
  COLORREF crOddRows;   // colour slot 1: 0xF2EEEE lets the rows alternate visibly
};

// The extended style of most hosts: grid lines, alternating rows, cell selection, full-row caret.
inline constexpr LPARAM kHostExStyle = TVS_EX_ITEMLINES | TVS_EX_ALTERNATECOLOR | TVS_EX_SUBSELECT |
                                       TVS_EX_FULLROWMARK;
inline constexpr COLORREF kAlternateRowColor = 0xF2EEEE;
inline constexpr int kHostUserDataSize = 256;

enum class TreeListHost {
  DlgCompareCode,
  DlgLoadResult,
  DlgTypeError,
  DlgUpDownResult,
  DownloadDlg,
  FindMachineDlg,
  FormviewAlarm,
  FormviewAlarmHandle,
  FormViewHistoryAlarm,
  FormViewHistoryStatus,
  FormviewModifyPara,
  FormViewMould,
  FormviewParaEdit,
  FormViewRunParam,
  FormViewSelectPara,
  FormviewStatus,
  FormviewUnit,
  SelectDelDlg,
  ViewControl,
  Count
};

using TreeListHostTable = std::array<tagTreeListHost, static_cast<std::size_t>(TreeListHost::Count)>;
const TreeListHostTable& TreeListHosts();
const tagTreeListHost& TreeListHostRow(TreeListHost host);
// The row of a host class by name; null when no host has that name.
const tagTreeListHost* FindTreeListHost(std::string_view name);

// Creates the host's list number nList (0 or 1) as a child of host at the placeholder rect and
// sets it up by the row: user-data size, extended style, colour slots 1, 2 and 0, and the image
// list when one is given (the control owns it afterwards). Null for a list the row lacks (an
// image list then stays the caller's).
CTreeListCtrl* CreateHostTreeList(QWidget* host, const tagTreeListHost& row, int nList = 0,
                                  HIMAGELIST hImages = nullptr, const QRect& rect = QRect());

// The words hosts send with TLM_SETCOLUMNEDITMODE for a clicked column: the mode and flags in
// the low bits, the column in bits 11..16, the option count in bits 25..31.
inline constexpr UINT kEditNone = 0x000;       // no in-place editing of the column
inline constexpr UINT kEditNumber = 0x186;     // an edit box for a typed value
inline constexpr UINT kEditChoice = 0x28E;     // a drop-down list of option pointers (lParam)
inline constexpr UINT kEditValueText = 0x104;  // the parameter-edit view's value column
constexpr WPARAM EditModeWord(UINT lowBits, UINT column, UINT count = 0) {
  return static_cast<WPARAM>((count & 0x7F) << 25 | (column & 0x3F) << 11 | (lowBits & 0x7FF));
}

// Cell colours of the hosts and the wParam of TLM_SETCELLTEXTCOLOR / TLM_SETCELLBKCOLOR.
inline constexpr COLORREF kCellGreyText = 0x808080;  // cells that cannot be edited
inline constexpr COLORREF kCellRed = 0x0000FF;       // highlighted values, offline or faults
inline constexpr COLORREF kCellModified = 0xC2FF81;  // the value cell of a changed parameter
inline constexpr COLORREF kCellYellow = 0xC6F9FF;
inline constexpr COLORREF kCellWhite = 0xFFFFFF;     // back to normal
constexpr WPARAM CellParam(HTREEITEM item, UINT column) {
  return static_cast<WPARAM>((item & 0xFFFFFF) | (column & 0xFF) << 24);
}
