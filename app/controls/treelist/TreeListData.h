#pragma once
// The tree-list's records: the per-window state, the item, cell and column records, and the
// functions of the control that work on them. Every source file of the control works on these;
// hosts use only TreeListWnd and the message interface of TreeListTypes.h.
#include "app/controls/treelist/TreeListImageList.h"
#include "app/controls/treelist/TreeListTypes.h"

#include <QFont>

#include <array>
#include <memory>
#include <string>
#include <vector>

class TreeListWnd;
class TreeListHeader;
class QWidget;
class QLineEdit;
class QComboBox;
class QPainter;
class QPen;

constexpr int TL_MAX_COLUMNS = 32;
constexpr int TL_COLOR_SLOTS = 16;

// Colour slots.
enum : int {
  TVC_BK = 0,
  TVC_ODD = 1,
  TVC_EVEN = 2,
  TVC_FRAME = 3,
  TVC_TEXT = 4,
  TVC_LINE = 5,
  TVC_BOX = 6,
  TVC_TRACK = 7,
  TVC_MARKODD = 8,
  TVC_MARKEVEN = 9,
  TVC_INSERT = 10,
  TVC_BOXBG = 11,
  TVC_COLBK = 12,
  TVC_COLODD = 13,
  TVC_COLEVEN = 14,
  TVC_GRAYED = 15,
};

// Item and cell flags (the `flags` byte).
constexpr std::uint8_t TIX_AUTOBUTTON = 0x01;  // the expand button follows the real children
constexpr std::uint8_t TIX_BUTTON = 0x02;      // shows an expand button
constexpr std::uint8_t TIX_HASIMAGE = 0x04;    // an image was drawn
constexpr std::uint8_t TIX_MARKED = 0x08;      // drop-highlighted
constexpr std::uint8_t TIX_TEXTCOLOR = 0x10;
constexpr std::uint8_t TIX_BKCOLOR = 0x20;
constexpr std::uint8_t TIX_FOCUSMARK = 0x40;

// Values asked from the parent (`bCallback`).
constexpr std::uint8_t TCB_TEXT = 0x01;
constexpr std::uint8_t TCB_IMAGE = 0x02;
constexpr std::uint8_t TCB_SELIMAGE = 0x20;
constexpr std::uint8_t TCB_CHILDREN = 0x40;

// Item state bits a cell shares with its item (selection and expansion).
constexpr UINT TL_ITEM_SHARED_STATE = 0x00E2;

struct tagTreeListItem {
  LPARAM lParam = 0;
  std::u16string text;  // the item's own text; unused while TCB_TEXT is set
  UINT state = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  UINT nRow = 0;  // row + 1; 0 while not shown
  HTREEITEM hFirstChild = 0;
  HTREEITEM hLastChild = 0;
  HTREEITEM hPrev = 0;
  HTREEITEM hNext = 0;
  HTREEITEM hParent = 0;
  UINT nLevel = 0;
  int cxText = 0;  // cached text width; 0: measure again
  std::uint16_t cchText = 0;
  std::uint8_t bCallback = 0;
  std::uint8_t flags = 0;
  COLORREF crText = 0;
  COLORREF crBack = 0;
  std::unique_ptr<unsigned char[]> pUserData;  // cbUserData bytes, zeroed on insertion
};

struct tagTreeListCell {
  std::u16string text;
  bool bHasText = false;  // false: the cell has no text at all (pszText null)
  UINT state = 0;
  int iImage = -2;  // -2: no image
  int cxText = 0;
  std::uint16_t cchText = 0;
  std::uint8_t bCallback = 0;
  std::uint8_t flags = 0;
  COLORREF crText = 0;
  COLORREF crBack = 0;
};

struct tagTreeListColumnData {
  const void* pOptions = nullptr;
  int nEditImage = -1;
  std::int16_t cxNominal = 0;
  std::int16_t cxWidth = 0;
  std::int16_t cxMin = 16;
  std::uint8_t bKeepMin = 0;
  std::uint8_t nShare = 0;  // 0: fixed column
  std::uint8_t nAlign = 0;  // 0 left, 1 centre, 2 right
  std::uint8_t nEditMode = 0;
  std::uint8_t nEditFlags = 0;
  std::uint8_t nOptionCount = 0;
  std::uint8_t chSeparator = 0;
  std::uint8_t bFixedWidth = 0;
  std::uint8_t bMarked = 0;
};

// The control's lock. Everything runs on the UI thread, so a blocking lock could only deadlock
// when Qt re-enters the control; instead it is released around every notification and outside
// call, and an entry while it is held is counted as a violation (tests expect 0).
struct TreeListLock {
  int nHeld = 0;
  int nViolations = 0;
  void Lock() {
    if (nHeld > 0) {
      ++nViolations;
    }
    ++nHeld;
  }
  void Unlock() {
    if (nHeld > 0) {
      --nHeld;
    }
  }
};

struct tagTreeListData {
  TreeListWnd* hWnd = nullptr;
  TreeListLock hLock;
  bool hTreeTheme = false;    // the style draws buttons (always available with Qt styles)
  bool hButtonTheme = false;  // the style draws check boxes
  HIMAGELIST hStateImages = nullptr;
  HIMAGELIST hImages = nullptr;
  HIMAGELIST hCellCheckImages = nullptr;
  HIMAGELIST hCellImages = nullptr;
  QFont hFont;
  QFont hBoldFont;
  QFont hMeasuredFont;
  bool bMeasured = false;  // hMeasuredFont holds a measured font
  QFont hTipFont;
  QWidget* hEdit = nullptr;  // the open or last editor: one of the two below
  QLineEdit* hLineEdit = nullptr;
  QComboBox* hComboBox = nullptr;
  QObject* hEditFilter = nullptr;  // reports the editors' keys and focus loss to the control
  TreeListHeader* hHeader = nullptr;
  QWidget* hToolTip = nullptr;
  std::array<COLORREF, TL_COLOR_SLOTS> colors{};
  int nFontHeight = 0;
  int nTextBaseline = 0;
  int nPitchFlag = 0;
  UINT bOwnStateImages = 0;
  int cxStateImage = 0, cyStateImage = 0;
  UINT bOwnCellCheckImages = 0;
  int cxCellCheck = 0, cyCellCheck = 0;
  int cxImage = 0, cyImage = 0;
  UINT bSeparateCellImages = 0;
  int cxCellImage = 0, cyCellImage = 0;
  int nRowHeight = 0;
  int nShareSum = 0;
  int cxVariable = 0;
  int cxFixed = 0;
  int nIndent = 19;
  int xButton = 7;
  int nImageOffset = 1;
  int cxWidest = 0;
  UINT nRowCount = 0;
  std::vector<HTREEITEM> pRowItems;  // nTableTop entries (at least 1)
  std::vector<std::unique_ptr<tagTreeListItem>> pItems;  // nTableTop + 1 entries
  // Cell tables of columns 1..31 (entry 0 unused); each nTableTop + 1 entries, or empty while
  // that column does not exist.
  std::array<std::vector<std::unique_ptr<tagTreeListCell>>, TL_MAX_COLUMNS> ppCells;
  UINT nTableTop = 0;
  UINT nItemCount = 0;
  UINT nLastHandle = 0;
  UINT cbUserData = 0;
  HTREEITEM hFirstRoot = 0, hLastRoot = 0;
  HTREEITEM hCheckedItem = 0;
  int xScroll = 0;
  UINT nTopRow = 0;
  UINT cxClient = 0, cyClient = 0;
  UINT cyList = 0;
  UINT dwStyle = 0;
  UINT dwExStyle = 0;
  UINT cyHeader = 0;
  UINT nPageRows = 0;
  UINT nFullRows = 0;
  UINT nColumns = 0;
  UINT nVariableColumns = 0;
  UINT nSelected = 0;
  HTREEITEM hAnchor = 0;
  HTREEITEM hCaret = 0;
  UINT nCaretColumn = 0;
  HTREEITEM hFocus = 0;
  UINT nFocusColumn = 0;
  HTREEITEM hTipItem = 0;
  UINT nTipCountdown = 0;
  UINT nTipColumn = 0;
  int xTip = 0, yTip = 0;
  UINT nEditKind = 0;
  HTREEITEM hEditItem = 0;
  UINT nEditColumn = 0;
  int cxHScrollPage = 0, nHScrollMax = 0;
  int nVScrollPage = 0, nVScrollMax = 0;
  int cxEllipsisBold = 0, cxEllipsis = 0;
  HTREEITEM hMarkItem = 0;
  UINT nMarkColumn = 0;
  HTREEITEM hInsertMark = 0;
  UINT nMarkedColumns = 0;
  UINT nDragButtons = 0;
  HTREEITEM hDragItem = 0;
  UINT nDragColumn = 0;
  UINT dwEditSel = 0;
  UINT ptLastMouse = 0;
  UINT ptLastClick = 0;
  UINT dwLastClickTime = 0;
  std::u16string pTipText;  // the tooltip text buffer
  std::u16string pPendingTip;  // what a scheduled tooltip shows when its countdown ends
  std::uint8_t bPendingTipBold = 0;
  UINT cchTipText = 256;
  std::array<WCHAR, 260> szDispText{};
  std::array<WCHAR, 260> szDispText2{};
  std::array<int, TL_MAX_COLUMNS + 2> xColumnEdges{};
  std::array<tagTreeListColumnData, TL_MAX_COLUMNS> columns{};
  std::array<std::uint8_t, TL_COLOR_SLOTS> bColorSet{};
  std::uint8_t bEditChanged = 0;
  std::uint8_t bFixedRowHeight = 0;
  std::uint8_t bBusy = 0;
  std::uint8_t bLinesAtRoot = 0;
  std::uint8_t bKeyHandled = 0;
  std::uint8_t bClickSelected = 0, bClickPending = 0;
  std::uint8_t bEnabled = 0;
  std::uint8_t bHasFocus = 0;
  std::uint8_t bAnchorSet = 0;
  std::uint8_t bThemed = 0;
  std::uint8_t bEditCallback = 0;
  std::uint8_t bClickArmed = 0;

  // The item record of a handle, or null for 0, a handle beyond the table or a deleted item.
  tagTreeListItem* Item(HTREEITEM h) const {
    return (h != 0 && h <= nTableTop) ? pItems[h].get() : nullptr;
  }
  // The cell record of item h in column c (1..nColumns-1), or null when it has none.
  tagTreeListCell* Cell(HTREEITEM h, UINT c) const {
    if (c == 0 || c >= nColumns || c >= TL_MAX_COLUMNS || h == 0 || h > nTableTop ||
        ppCells[c].empty()) {
      return nullptr;
    }
    return ppCells[c][h].get();
  }
};

// Held for the length of a handler; Release/Acquire bracket the notifications inside it.
class TreeListLockGuard {
 public:
  explicit TreeListLockGuard(tagTreeListData* pData) : m_pData(pData) { m_pData->hLock.Lock(); }
  ~TreeListLockGuard() { m_pData->hLock.Unlock(); }
  TreeListLockGuard(const TreeListLockGuard&) = delete;
  TreeListLockGuard& operator=(const TreeListLockGuard&) = delete;

 private:
  tagTreeListData* m_pData;
};

// Runs a call that leaves the control (a notification, a scroll bar, the focus, the header) with
// the lock released, and takes it again afterwards.
template <class F>
auto TreeListOutsideCall(tagTreeListData* pData, F&& f) {
  struct Relock {
    tagTreeListData* p;
    bool bHeld;
    ~Relock() {
      if (bHeld) {
        p->hLock.Lock();
      }
    }
  } relock{pData, pData->hLock.nHeld > 0};
  if (relock.bHeld) {
    pData->hLock.Unlock();
  }
  return f();
}

// ---------------------------------------------------------------- window class and data model
int RegisterTreeListClass();
void TreeListGlobalInit();
void TreeListGlobalRelease();
int TreeListGlobalRefCount();  // -1 while no tree-list exists
bool TreeListGlobalFontsMade();
LRESULT TreeListCreate(tagTreeListData* pData);
void TreeListDestroy(tagTreeListData* pData);
void TreeListNcDestroy(tagTreeListData* pData);
bool TreeListSetupFont(tagTreeListData* pData);
void TreeListCalcRowHeight(tagTreeListData* pData);
LRESULT TreeListSetItemHeight(tagTreeListData* pData, int height);
void TreeListComputeColors(tagTreeListData* pData);
LRESULT TreeListSetColor(tagTreeListData* pData, UINT slot, COLORREF color);
LRESULT TreeListGetColor(const tagTreeListData* pData, UINT slot);
LRESULT TreeListSetImageList(tagTreeListData* pData, WPARAM which, HIMAGELIST hList);
LRESULT TreeListGetImageList(const tagTreeListData* pData, WPARAM which);
void TreeListMakeCheckBoxes(tagTreeListData* pData, bool bCells);
bool TreeListGrowTables(tagTreeListData* pData);
int TreeListTextWidth(const QFont& font, const std::u16string& text);
const QFont& TreeListNormalFont();  // the shared normal font (made on first use)
const QPen& TreeListDottedPen();    // the shared pen of tree lines and focus frames
// Recomputes cyList, nPageRows and nFullRows from the client height, header and row height.
void TreeListUpdatePages(tagTreeListData* pData);

// ---------------------------------------------------------------- items
HTREEITEM TreeListInsertItem(tagTreeListData* pData, const TVINSERTSTRUCTW* pInsert);
int TreeListDeleteItem(tagTreeListData* pData, HTREEITEM hItem, int mode);
LRESULT TreeListDeleteItemMsg(tagTreeListData* pData, WPARAM wParam, HTREEITEM hItem);
int TreeListSetItem(tagTreeListData* pData, const TVITEMW* pItem);
int TreeListGetItem(tagTreeListData* pData, TVITEMW* pItem);
int TreeListExpand(tagTreeListData* pData, HTREEITEM hItem, UINT action);
LRESULT TreeListExpandMsg(tagTreeListData* pData, WPARAM code, HTREEITEM hItem);
void TreeListUpdateRows(tagTreeListData* pData, HTREEITEM hItem);
void TreeListUpdateVScroll(tagTreeListData* pData);
tagTreeListCell* TreeListMakeCell(tagTreeListData* pData, HTREEITEM hItem, UINT column);
// Asks the parent for the callback values of an item (column 0) or cell; the answer is written
// back into the description. False when the item vanished meanwhile.
bool TreeListGetDispInfo(tagTreeListData* pData, HTREEITEM hItem, UINT column, TVITEMW* pOut,
                         bool bSecondBuffer);
// The text of an item or cell as the control would show it (asking the parent for callbacks).
std::u16string TreeListDisplayText(tagTreeListData* pData, HTREEITEM hItem, UINT column,
                                   bool bSecondBuffer = false);
LRESULT TreeListSetUserDataSize(tagTreeListData* pData, LPARAM size);
LRESULT TreeListGetUserData(tagTreeListData* pData, HTREEITEM hItem);
LRESULT TreeListOptionValue(tagTreeListData* pData, WPARAM code, LPARAM value);
LRESULT TreeListSetIndent(tagTreeListData* pData, int indent);
LRESULT TreeListCreateDragImage(tagTreeListData* pData, UINT column, HTREEITEM hItem);
LRESULT TreeListGetRowOfItem(const tagTreeListData* pData, HTREEITEM hItem);
LRESULT TreeListGetItemOfRow(const tagTreeListData* pData, UINT row);
void TreeListRefreshItem(tagTreeListData* pData, HTREEITEM hItem);  // the whole row
void TreeListRefreshCell(tagTreeListData* pData, HTREEITEM hItem, UINT column);
void TreeListRefreshColumn(tagTreeListData* pData, UINT column);
void TreeListRefreshList(tagTreeListData* pData);  // below the header
void TreeListRefreshFromRow(tagTreeListData* pData, UINT row);
void TreeListClampTopRow(tagTreeListData* pData);
// Makes a row the top row, clamped to 0 .. nRowCount - nFullRows + 1; sets the bar, repaints.
void TreeListSetTopRow(tagTreeListData* pData, long long top);

// ---------------------------------------------------------------- columns and header
LRESULT TreeListInsertColumn(tagTreeListData* pData, UINT index, const tagTreeListColumn* pCol);
LRESULT TreeListDeleteColumn(tagTreeListData* pData, UINT column);
int TreeListUpdateEdges(tagTreeListData* pData);  // left of the first changed edge, -1 none
void TreeListShareWidth(tagTreeListData* pData, int d);
void TreeListUpdateHScroll(tagTreeListData* pData);
void TreeListWidthChanged(tagTreeListData* pData, int w0, int w1);
LRESULT TreeListGetColumnWidth(tagTreeListData* pData, UINT column);
LRESULT TreeListSetColumnWidth(tagTreeListData* pData, UINT column, LPARAM width);
LRESULT TreeListGetColumn(tagTreeListData* pData, UINT column, tagTreeListColumn* pCol);
LRESULT TreeListSetColumn(tagTreeListData* pData, UINT column, const tagTreeListColumn* pCol);
LRESULT TreeListOnHeaderNotify(tagTreeListData* pData, NMHEADERW* pHdr);
int TreeListOptimalWidth(tagTreeListData* pData, UINT column);
void TreeListMoveHeader(tagTreeListData* pData);
int TreeListHeaderHeight(const tagTreeListData* pData);  // 0 with TVS_EX_HIDEHEADERS

// ---------------------------------------------------------------- selection, navigation, marks
int TreeListSelectCaret(tagTreeListData* pData, HTREEITEM hItem, UINT column, UINT flags);
// The state a notification reports for an item (column 0) or a cell: the item's selection and
// expansion bits with the cell's own.
UINT TreeListCellState(const tagTreeListData* pData, HTREEITEM hItem, UINT column);
// Describes a cell for the edit-request and tooltip notifications (mask 0x801C, the column in
// cChildren); the text stays the caller's.
void TreeListDescribeCell(const tagTreeListData* pData, TVITEMW* pItem, HTREEITEM hItem,
                          UINT column, std::u16string& text);
int TreeListToggleSelect(tagTreeListData* pData, HTREEITEM hItem, UINT column);
LRESULT TreeListSelectChildren(tagTreeListData* pData, WPARAM flags, HTREEITEM hItem);
HTREEITEM TreeListNextSelected(const tagTreeListData* pData, HTREEITEM hItem, bool bSelected);
int TreeListFocusItem(tagTreeListData* pData, HTREEITEM hItem, UINT column);
int TreeListEnsureVisible(tagTreeListData* pData, HTREEITEM hItem, UINT column, bool bToTop);
LRESULT TreeListGetItemVisibility(tagTreeListData* pData, HTREEITEM hItem, UINT column);
LRESULT TreeListGetNextItem(tagTreeListData* pData, UINT code, HTREEITEM hItem);
LRESULT TreeListSelectItem(tagTreeListData* pData, WPARAM code, HTREEITEM hItem);
LRESULT TreeListSelectCell(tagTreeListData* pData, UINT column, HTREEITEM hItem);
LRESULT TreeListFindItem(tagTreeListData* pData, HTREEITEM hStart, const tagTreeListFind* pFind);
HTREEITEM TreeListHitTest(tagTreeListData* pData, TVHITTESTINFO* pInfo);
int TreeListGetItemRect(tagTreeListData* pData, WPARAM wParam, RECT* pRect);
LRESULT TreeListSetCellColor(tagTreeListData* pData, WPARAM itemAndColumn, LPARAM color,
                             bool bBack);
LRESULT TreeListGetCellColor(tagTreeListData* pData, HTREEITEM hItem, UINT column, bool bBack);
int TreeListMarkCell(tagTreeListData* pData, HTREEITEM hItem, UINT column);
LRESULT TreeListSetInsertMark(tagTreeListData* pData, WPARAM before, HTREEITEM hItem);
int TreeListToggleCheck(tagTreeListData* pData, HTREEITEM hItem, POINT pt);
void TreeListButtonUpNotify(tagTreeListData* pData, UINT msg, POINT pt);
HTREEITEM TreeListNextDeep(const tagTreeListData* pData, HTREEITEM hItem);

// ---------------------------------------------------------------- window procedure
LRESULT TreeListWindowProc(tagTreeListData* pData, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends WM_NOTIFY to the parent with the lock released; the record's header is filled here.
LRESULT TreeListNotify(tagTreeListData* pData, NMHDR* pHdr, UINT code);
// Fills the mouse record of the click and button notifications for an item under a point.
void TreeListFillMouseRecord(tagTreeListData* pData, NMTREEVIEWW* pNm, HTREEITEM hItem,
                             UINT column, POINT pt);
void TreeListOnSize(tagTreeListData* pData, int width, int height);
void TreeListOnStyleChanged(tagTreeListData* pData, UINT oldStyle, UINT newStyle);
LRESULT TreeListSetExtendedStyle(tagTreeListData* pData, UINT mask, UINT bits);
void TreeListRefreshSelection(tagTreeListData* pData);

// ---------------------------------------------------------------- painting, input, editing,
// sorting and tooltips (the parts that draw and react to the user)
void TreeListPaint(tagTreeListData* pData, QPainter* pDC, const RECT* pRect);
LRESULT TreeListOnButton(tagTreeListData* pData, UINT msg, WPARAM keys, POINT pt);
LRESULT TreeListOnKeyDown(tagTreeListData* pData, UINT vKey, LPARAM flags);
LRESULT TreeListOnChar(tagTreeListData* pData, UINT ch, LPARAM flags);
LRESULT TreeListOnMouseMove(tagTreeListData* pData, WPARAM keys, POINT pt);
LRESULT TreeListOnVScroll(tagTreeListData* pData, int code, int pos);
LRESULT TreeListOnHScroll(tagTreeListData* pData, int code, int pos);
LRESULT TreeListOnMouseWheel(tagTreeListData* pData, WPARAM keysAndDelta);
LRESULT TreeListGetISearchString(tagTreeListData* pData, LPWSTR pBuffer);
LRESULT TreeListSetColumnEditMode(tagTreeListData* pData, WPARAM word, LPARAM options);
LRESULT TreeListSetColumnEditImage(tagTreeListData* pData, UINT column, int image);
LRESULT TreeListEditLabel(tagTreeListData* pData, WPARAM word, HTREEITEM hItem);
int TreeListEndEdit(tagTreeListData* pData, int how);
// Asks the parent whether and how to edit a cell (TLN_EDITREQUEST); 1 when an editor opened.
int TreeListEditRequest(tagTreeListData* pData, HTREEITEM hItem, UINT column, UINT trigger,
                        POINT pt);
// Runs the column's own edit mode on the caret item; 1 when something was done.
int TreeListAutoEdit(tagTreeListData* pData, UINT column, UINT trigger, POINT pt);
// Opens the editor over a cell (edit word: column, selection, kind, whole cell); the editor or 0.
QWidget* TreeListBeginEdit(tagTreeListData* pData, HTREEITEM hItem, UINT word);
// Milliseconds for the incremental search and double clicks through the tooltip.
std::int64_t TreeListNowMs();
LRESULT TreeListSortChildren(tagTreeListData* pData, HTREEITEM hParent, bool bRecursive);
LRESULT TreeListSortChildrenCB(tagTreeListData* pData, const TVSORTCB* pSort, bool bRecursive);
LRESULT TreeListSortChildrenItemCB(tagTreeListData* pData, const TVSORTCB* pSort,
                                   bool bRecursive);
void TreeListTrackToolTip(tagTreeListData* pData, HTREEITEM hItem, UINT hitFlags);
void TreeListOnTimer(tagTreeListData* pData, WPARAM id);
void TreeListHideToolTip(tagTreeListData* pData);
// Answers the tooltip's TTN_GETDISPINFOW with the tip text and gives it the tip font.
LRESULT TreeListToolTipText(tagTreeListData* pData, NMTTDISPINFOW* pInfo);
