// Window class, process-wide resources, per-window state, fonts, row height, colour slots,
// image lists and the growth of the item and cell tables.
#include "app/controls/treelist/TreeListData.h"

#include "app/controls/treelist/TreeListColor.h"
#include "app/controls/treelist/TreeListHeader.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPalette>
#include <QPen>

#include <atomic>
#include <set>

namespace {

// Shared by the tree-lists of the process. The count starts at -1, so the first TreeListGlobalInit
// brings it to 0 and makes the pen, and the last release brings it back to -1 and frees
// everything.
struct TreeListGlobals {
  bool bRegistered = false;
  std::atomic<int> nRefCount{-1};
  std::unique_ptr<QPen> pDottedPen;
  std::unique_ptr<QFont> pNormalFont;
  std::unique_ptr<QFont> pBoldFont;
};

TreeListGlobals& Globals() {
  static TreeListGlobals g;
  return g;
}

// The fonts are made on first use, not by TreeListGlobalInit; after the last release has freed
// them, the next call makes them anew.
void MakeSharedFonts() {
  TreeListGlobals& g = Globals();
  if (g.pNormalFont) {
    return;
  }
  // The icon-title font at a cell height of 15 pixels, normal and bold.
  QFont f = QApplication::font();
  f.setFamily(QStringLiteral("Arial"));
  f.setPixelSize(12);
  f.setWeight(QFont::Normal);
  g.pNormalFont = std::make_unique<QFont>(f);
  f.setWeight(QFont::Bold);
  g.pBoldFont = std::make_unique<QFont>(f);
}

bool SameFont(const QFont& a, const QFont& b) { return a == b && a.key() == b.key(); }

// Lowers each channel whose high nibble is not zero by 16: blue, then green, then red.
COLORREF LowerChannels(COLORREF c) {
  COLORREF out = c & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    COLORREF ch = (c >> shift) & 0xFF;
    // Channels below 16 stay as they are, so the subtraction cannot run below 0: 0xFF becomes
    // 0xEF, 0x0C stays 0x0C.
    if (ch & 0xF0) {
      ch -= 16;
    }
    out |= ch << shift;
  }
  return out;
}

// Seven eighths of one colour plus one eighth of another, per channel.
COLORREF MixEighth(COLORREF base, COLORREF highlight) {
  // The mask drops the bits that the shift brings in from the next channel. Each channel is then
  // at most 31, and 31 * 8 = 248 still fits its byte, so nothing carries over: base 0xFF with
  // highlight 0 gives 217.
  return ((base >> 3) & 0x1F1F1F) * 7 + ((highlight >> 3) & 0x1F1F1F);
}

int SquaredDistance(COLORREF a, COLORREF b) {
  int d = 0;
  for (int shift : {0, 8, 16}) {
    int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    d += x * x;
  }
  return d;
}

void ResetTextWidths(tagTreeListData* pData) {
  for (auto& item : pData->pItems) {
    if (item) {
      item->cxText = 0;
    }
  }
  for (auto& table : pData->ppCells) {
    for (auto& cell : table) {
      if (cell) {
        cell->cxText = 0;
      }
    }
  }
}

// HIMAGELIST_THEME is a marker, not an object, and must not reach delete. A list the host gave is
// just forgotten here; SetCheckList hands it back.
void FreeOwnedList(HIMAGELIST& hList, UINT& bOwn) {
  if (bOwn && hList != HIMAGELIST_THEME) {
    delete hList;
  }
  hList = nullptr;
  bOwn = 0;
}

}  // namespace

int RegisterTreeListClass() {
  Globals().bRegistered = true;
  return 1;
}

void TreeListGlobalInit() {
  TreeListGlobals& g = Globals();
  if (g.nRefCount.fetch_add(1) + 1 == 0) {
    QColor shadow = QApplication::palette().color(QPalette::Dark);
    g.pDottedPen = std::make_unique<QPen>(shadow.isValid() ? shadow : QColor(Qt::black), 1,
                                          Qt::DotLine);
    g.pDottedPen->setCosmetic(true);
  }
}

void TreeListGlobalRelease() {
  TreeListGlobals& g = Globals();
  if (g.nRefCount.fetch_sub(1) - 1 == -1) {
    g.pNormalFont.reset();
    g.pBoldFont.reset();
    g.pDottedPen.reset();
  }
}

// The reference holds until the last TreeListGlobalRelease; take a copy of the font for use beyond
// that.
const QFont& TreeListNormalFont() {
  MakeSharedFonts();
  return *Globals().pNormalFont;
}

const QPen& TreeListDottedPen() {
  static const QPen fallback(Qt::black, 1, Qt::DotLine);
  const TreeListGlobals& g = Globals();
  return g.pDottedPen ? *g.pDottedPen : fallback;
}

// nPageRows counts a partly visible last row, nFullRows does not: 100 pixels at a row height of 18
// give 6 and 5. A header taller than the window leaves 0 rows, and a row height not yet calculated
// counts as 1 to avoid dividing by zero.
void TreeListUpdatePages(tagTreeListData* pData) {
  int cyList = static_cast<int>(pData->cyClient) - static_cast<int>(pData->cyHeader);
  pData->cyList = cyList > 0 ? static_cast<UINT>(cyList) : 0;
  UINT h = pData->nRowHeight > 0 ? static_cast<UINT>(pData->nRowHeight) : 1;
  pData->nPageRows = (pData->cyList + h - 1) / h;
  pData->nFullRows = pData->cyList / h;
}

int TreeListGlobalRefCount() { return Globals().nRefCount.load(); }
bool TreeListGlobalFontsMade() { return Globals().pNormalFont != nullptr; }

int TreeListTextWidth(const QFont& font, const std::u16string& text) {
  return QFontMetrics(font).horizontalAdvance(QString::fromStdU16String(text));
}

// The order matters: the font is measured before the row height is derived from it, and hTreeTheme
// is set before the colours, which read it. Each call raises the shared count that
// TreeListNcDestroy lowers.
LRESULT TreeListCreate(tagTreeListData* pData) {
  pData->cchTipText = 256;
  pData->pTipText.reserve(pData->cchTipText);
  // Handles are indices into pItems and 0 means no item, so the one slot made here serves no real
  // item. nTableTop, the highest handle with a slot, starts at 0 accordingly.
  pData->pRowItems.assign(1, 0);
  pData->pItems.clear();
  pData->pItems.resize(1);
  pData->nTableTop = 0;
  TreeListGlobalInit();
  pData->nIndent = 19;
  pData->xButton = 7;
  pData->dwStyle = pData->hWnd->GetStyle();
  pData->bEnabled = pData->hWnd->isEnabled() && !(pData->dwStyle & WS_DISABLED);
  pData->nImageOffset = 1;
  pData->bLinesAtRoot = (pData->dwStyle & (TVS_HASBUTTONS | TVS_HASLINES)) &&
                        (pData->dwStyle & TVS_LINESATROOT);
  // The tooltip window is made by the tooltip code when it first shows a tip.
  pData->hFont = QFont();
  MakeSharedFonts();
  pData->hFont = *Globals().pNormalFont;
  TreeListSetupFont(pData);
  TreeListCalcRowHeight(pData);
  pData->hTreeTheme = true;  // the widget style draws buttons and check boxes
  TreeListComputeColors(pData);
  TreeListUpdateVScroll(pData);
  if (pData->dwStyle & TVS_CHECKBOXES) {
    TreeListMakeCheckBoxes(pData, false);
    // The check boxes may be taller than the text, so the height is derived again.
    TreeListCalcRowHeight(pData);
  }
  return 0;
}

// Returns true when the font was measured anew, in which case the cached text widths have been
// reset.
bool TreeListSetupFont(tagTreeListData* pData) {
  MakeSharedFonts();
  TreeListGlobals& g = Globals();
  bool bShared = SameFont(pData->hFont, *g.pNormalFont);
  // The shared font has a bold partner; a different font serves as its own bold one.
  pData->hBoldFont = bShared ? *g.pBoldFont : pData->hFont;
  bool bChanged = false;
  if (!pData->bMeasured || !SameFont(pData->hFont, pData->hMeasuredFont)) {
    QFontMetrics fm(pData->hFont);
    pData->hMeasuredFont = pData->hFont;
    pData->bMeasured = true;
    pData->nFontHeight = fm.height();
    pData->nTextBaseline = fm.ascent() + 1;
    pData->nPitchFlag = QFontInfo(pData->hFont).fixedPitch() ? -1 : 0;
    ResetTextWidths(pData);
    bChanged = true;
  }
  pData->cxEllipsisBold = QFontMetrics(pData->hBoldFont).horizontalAdvance(QStringLiteral("..."));
  pData->cxEllipsis = QFontMetrics(pData->hFont).horizontalAdvance(QStringLiteral("..."));
  return bChanged;
}

// The tallest content plus 2 pixels decides, with a floor of 10: text of 15 and images of 16 give
// 18, and item lines add 1 for 19. A height fixed by TreeListSetItemHeight stays. The vertical
// scroll range is left to the caller.
void TreeListCalcRowHeight(tagTreeListData* pData) {
  if (pData->bFixedRowHeight) {
    return;
  }
  int h = 10;
  if (pData->hCellCheckImages != nullptr) {
    h = std::max(h, pData->cyCellCheck + 2);
  }
  if (pData->hStateImages != nullptr) {
    h = std::max(h, pData->cyStateImage + 2);
  }
  h = std::max({h, pData->cyCellImage + 2, pData->cyImage + 2, pData->nFontHeight + 2});
  if (pData->dwExStyle & TVS_EX_ITEMLINES) {
    ++h;
  }
  if ((pData->dwStyle & TVS_NONEVENHEIGHT) && (h & 1)) {
    ++h;
  }
  if (h == pData->nRowHeight) {
    return;
  }
  pData->nRowHeight = h;
  TreeListUpdatePages(pData);
  pData->hWnd->InvalidateRect(nullptr);
}

LRESULT TreeListSetItemHeight(tagTreeListData* pData, int height) {
  LRESULT previous = pData->nRowHeight;
  if (height == -1) {
    pData->bFixedRowHeight = 0;
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
    return previous;
  }
  if ((height & 1) && !(pData->dwExStyle & TVS_EX_STEPOUT)) {
    --height;
  }
  // The clamp follows the rounding, so that a height of 1 rounded down to 0 comes back to 1.
  height = std::clamp(height, 1, 256);
  if (height == pData->nRowHeight) {
    return previous;
  }
  pData->nRowHeight = height;
  pData->bFixedRowHeight = 1;
  TreeListUpdatePages(pData);
  pData->hWnd->InvalidateRect(nullptr);
  TreeListUpdateVScroll(pData);
  return previous;
}

void TreeListComputeColors(tagTreeListData* pData) {
  QPalette pal = pData->hWnd->palette();
  COLORREF window = QColorToColorRef(pal.color(QPalette::Base));
  COLORREF shadow = QColorToColorRef(pal.color(QPalette::Dark));
  COLORREF text = QColorToColorRef(pal.color(QPalette::Text));
  COLORREF face = QColorToColorRef(pal.color(QPalette::Button));
  COLORREF tip = QColorToColorRef(pal.color(QPalette::ToolTipBase));
  COLORREF highlight = QColorToColorRef(pal.color(QPalette::Highlight));
  COLORREF scroll = QColorToColorRef(pal.color(QPalette::Midlight));
  auto& c = pData->colors;
  // Writes just the slots the host has not set. Since each run starts from the palette, a slot
  // released by TreeListSetColor gets its default back.
  auto set = [&](int slot, COLORREF value) {
    if (!pData->bColorSet[slot]) {
      c[slot] = value;
    }
  };
  set(TVC_BK, window);
  set(TVC_BOX, shadow);
  set(TVC_EVEN, window);
  set(TVC_TEXT, text);
  set(TVC_LINE, text);
  set(TVC_FRAME, face);
  set(TVC_TRACK, text ^ 0xFF0000);
  set(TVC_INSERT, tip);
  set(TVC_ODD, tip);
  set(TVC_BOXBG, window);
  // One host colour for lines, boxes or their background is enough to turn bThemed off.
  pData->bThemed = pData->hTreeTheme && !pData->bColorSet[TVC_LINE] &&
                   !pData->bColorSet[TVC_BOX] && !pData->bColorSet[TVC_BOXBG];
  set(TVC_GRAYED, ((scroll >> 1) & 0x7F7F7F) + ((window >> 1) & 0x7F7F7F));
  // A default odd colour less than 8 levels away from the even one (8 * 8 = 64) would hardly show
  // the striping, so the even colour with its blue moved by 8 replaces it: 0xFFFFFF gives
  // 0xF7FFFF. Blue below 8 goes up instead of down to stay in range. The slots derived from
  // TVC_ODD are filled after this.
  if (!pData->bColorSet[TVC_ODD] && SquaredDistance(c[TVC_ODD], c[TVC_EVEN]) < 64) {
    COLORREF even = c[TVC_EVEN];
    COLORREF blue = (even >> 16) & 0xFF;
    blue = blue >= 8 ? blue - 8 : blue + 8;
    c[TVC_ODD] = (even & 0x00FFFF) | (blue << 16);
  }
  set(TVC_COLBK, LowerChannels(window));
  set(TVC_COLODD, LowerChannels(c[TVC_ODD]));
  set(TVC_COLEVEN, LowerChannels(window));
  set(TVC_MARKODD, MixEighth(c[TVC_ODD], highlight));
  set(TVC_MARKEVEN, MixEighth(c[TVC_EVEN], highlight));
}

LRESULT TreeListSetColor(tagTreeListData* pData, UINT slot, COLORREF color) {
  if (slot >= TL_COLOR_SLOTS) {
    return -1;
  }
  LRESULT previous = pData->colors[slot];
  // The value -1 hands the slot back to its default. The colours are then computed again because
  // some slots follow others, as TVC_MARKODD follows TVC_ODD.
  if (color == static_cast<COLORREF>(-1)) {
    pData->bColorSet[slot] = 0;
  } else {
    pData->colors[slot] = color;
    pData->bColorSet[slot] = 1;
  }
  TreeListComputeColors(pData);
  pData->hWnd->InvalidateRect(nullptr);
  return previous;
}

LRESULT TreeListGetColor(const tagTreeListData* pData, UINT slot) {
  return slot < TL_COLOR_SLOTS ? static_cast<LRESULT>(pData->colors[slot]) : -1;
}

void TreeListMakeCheckBoxes(tagTreeListData* pData, bool bCells) {
  // The widget style draws the boxes; the marker stands for them with a 16 x 16 size.
  pData->hButtonTheme = true;
  if (bCells) {
    pData->hCellCheckImages = HIMAGELIST_THEME;
    pData->bOwnCellCheckImages = 1;
    pData->cxCellCheck = pData->cyCellCheck = 16;
  } else {
    pData->hStateImages = HIMAGELIST_THEME;
    pData->bOwnStateImages = 1;
    pData->cxStateImage = pData->cyStateImage = 16;
  }
}

namespace {

// The state images of column 0 or the check boxes of cells: a list made by the control is
// destroyed first; the theme marker asks for the built-in boxes; null brings them back when
// they are wanted. The result is the previous list the host gave (0 for a built-in one).
HIMAGELIST SetCheckList(tagTreeListData* pData, bool bCells, HIMAGELIST hList, bool bWanted) {
  HIMAGELIST& field = bCells ? pData->hCellCheckImages : pData->hStateImages;
  UINT& own = bCells ? pData->bOwnCellCheckImages : pData->bOwnStateImages;
  int& cx = bCells ? pData->cxCellCheck : pData->cxStateImage;
  int& cy = bCells ? pData->cyCellCheck : pData->cyStateImage;
  // Read before FreeOwnedList clears both the field and its flag.
  HIMAGELIST previous = own ? nullptr : field;
  FreeOwnedList(field, own);
  if (hList == HIMAGELIST_THEME) {
    TreeListMakeCheckBoxes(pData, bCells);
  } else if (hList != nullptr) {
    field = hList;
    cx = hList->cx;
    cy = hList->cy;
  } else {
    // Zero sizes take the missing list out of the row height.
    cx = cy = 0;
    if (bWanted) {
      TreeListMakeCheckBoxes(pData, bCells);
    }
  }
  return previous;
}

}  // namespace

LRESULT TreeListSetImageList(tagTreeListData* pData, WPARAM which, HIMAGELIST hList) {
  HIMAGELIST previous = nullptr;
  auto sizeOf = [](HIMAGELIST h, int& cx, int& cy) {
    if (h == nullptr) {
      cx = cy = 0;
    } else if (h == HIMAGELIST_THEME) {
      cx = cy = 16;
    } else {
      cx = h->cx;
      cy = h->cy;
    }
  };
  switch (which) {
    case TVSIL_NORMAL:
      previous = pData->hImages;
      pData->hImages = hList;
      sizeOf(hList, pData->cxImage, pData->cyImage);
      if (pData->hHeader != nullptr) {
        pData->hHeader->SetImageList(hList);
      }
      // Cells use the normal list until they get one of their own, so both pointers may name the
      // same object.
      if (!pData->bSeparateCellImages) {
        pData->hCellImages = hList;
        pData->cxCellImage = pData->cxImage;
        pData->cyCellImage = pData->cyImage;
      }
      break;
    case TVSIL_STATE:
      previous = SetCheckList(pData, false, hList, (pData->dwStyle & TVS_CHECKBOXES) != 0);
      break;
    case TVSIL_CHECK: {
      bool bCheckColumn = false;
      for (UINT c = 0; c < pData->nColumns; ++c) {
        // Columns with nEditMode above 2 need check boxes, so the built-in ones come back when the
        // host takes its list away.
        bCheckColumn |= pData->columns[c].nEditMode > 2;
      }
      previous = SetCheckList(pData, true, hList, bCheckColumn);
      break;
    }
    case TVSIL_SUBIMAGES:
      previous = pData->hCellImages;
      // A separate cell list belongs to the control and is deleted when another replaces it, hence
      // no previous list is returned. Null or the normal list makes the cells follow the normal
      // list again.
      if (pData->bSeparateCellImages && pData->hCellImages != hList) {
        delete pData->hCellImages;
        previous = nullptr;
      }
      if (hList == nullptr || hList == pData->hImages) {
        pData->bSeparateCellImages = 0;
        pData->hCellImages = pData->hImages;
        pData->cxCellImage = pData->cxImage;
        pData->cyCellImage = pData->cyImage;
      } else {
        pData->bSeparateCellImages = 1;
        pData->hCellImages = hList;
        sizeOf(hList, pData->cxCellImage, pData->cyCellImage);
      }
      break;
    default:
      return 0;
  }
  // With a fixed height new image sizes cannot change the rows; otherwise the row height, and with
  // it the scroll range, may move.
  if (pData->bFixedRowHeight) {
    pData->hWnd->InvalidateRect(nullptr);
  } else {
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
  }
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT TreeListGetImageList(const tagTreeListData* pData, WPARAM which) {
  switch (which) {
    case TVSIL_NORMAL:
      return reinterpret_cast<LRESULT>(pData->hImages);
    case TVSIL_STATE:
      return reinterpret_cast<LRESULT>(pData->hStateImages);
    case TVSIL_CHECK:
      return reinterpret_cast<LRESULT>(pData->hCellCheckImages);
    default:
      return 0;
  }
}

// Grows by half plus 64: from 0 to 64, 160, 304. Handles are indices and the items are moved by
// pointer, so handles and item pointers stay valid.
bool TreeListGrowTables(tagTreeListData* pData) {
  UINT top = pData->nTableTop + pData->nTableTop / 2 + 64;
  try {
    // Everything that can run out of memory comes before the first move, so a failure leaves the
    // old items, cells and nTableTop in use.
    std::vector<std::unique_ptr<tagTreeListItem>> items(top + 1);
    std::array<std::vector<std::unique_ptr<tagTreeListCell>>, TL_MAX_COLUMNS> cells;
    for (UINT c = 1; c < TL_MAX_COLUMNS; ++c) {
      // An empty table belongs to a column that does not exist; TreeListInsertColumn sizes it from
      // nTableTop when the column comes.
      if (!pData->ppCells[c].empty()) {
        cells[c].resize(top + 1);
      }
    }
    pData->pRowItems.resize(top, 0);
    for (UINT h = 0; h <= pData->nTableTop; ++h) {
      items[h] = std::move(pData->pItems[h]);
      for (UINT c = 1; c < TL_MAX_COLUMNS; ++c) {
        if (!cells[c].empty()) {
          cells[c][h] = std::move(pData->ppCells[c][h]);
        }
      }
    }
    pData->pItems = std::move(items);
    for (UINT c = 1; c < TL_MAX_COLUMNS; ++c) {
      if (!cells[c].empty()) {
        pData->ppCells[c] = std::move(cells[c]);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  pData->nTableTop = top;
  return true;
}

void TreeListDestroy(tagTreeListData* pData) {
  {
    // The items go first, while the window, columns and image lists still exist for whatever their
    // deletion calls.
    TreeListLockGuard lock(pData);
    TreeListDeleteItem(pData, TVI_ROOT, 0);
  }
  if (pData->hStateImages == HIMAGELIST_THEME) {
    pData->hStateImages = nullptr;
    pData->bOwnStateImages = 0;
  }
  if (pData->hCellCheckImages == HIMAGELIST_THEME) {
    pData->hCellCheckImages = nullptr;
    pData->bOwnCellCheckImages = 0;
  }
  // No commit is attempted while the editors go.
  pData->hEditItem = 0;
  pData->hEdit = nullptr;
  delete pData->hLineEdit;
  pData->hLineEdit = nullptr;
  delete pData->hComboBox;
  pData->hComboBox = nullptr;
  delete pData->hEditFilter;
  pData->hEditFilter = nullptr;
  delete pData->hHeader;
  pData->hHeader = nullptr;
  delete pData->hToolTip;
  pData->hToolTip = nullptr;
  // A list given twice (say as normal and as state images) is destroyed once.
  bool bShared = pData->dwExStyle & TVS_EX_SHAREIMAGELISTS;
  std::set<HIMAGELIST> doomed;
  // With TVS_EX_SHAREIMAGELISTS the lists the host gave stay the host's; lists marked as the
  // control's own go in either case.
  if (pData->bOwnStateImages || !bShared) {
    doomed.insert(pData->hStateImages);
  }
  if (pData->bOwnCellCheckImages || !bShared) {
    doomed.insert(pData->hCellCheckImages);
  }
  if (!bShared) {
    doomed.insert(pData->hImages);
    doomed.insert(pData->hCellImages);
  }
  doomed.erase(nullptr);
  doomed.erase(HIMAGELIST_THEME);
  for (HIMAGELIST h : doomed) {
    delete h;
  }
  pData->hStateImages = pData->hCellCheckImages = nullptr;
  pData->hImages = pData->hCellImages = nullptr;
  for (auto& table : pData->ppCells) {
    table.clear();
  }
  pData->nColumns = 0;
}

// Comes after TreeListDestroy: it frees the item and row tables and gives up the share in the
// fonts and pen that TreeListCreate took. It has to run once per control, as one release too many
// would free them while other controls use them.
void TreeListNcDestroy(tagTreeListData* pData) {
  pData->pTipText.clear();
  pData->pItems.clear();
  pData->pRowItems.clear();
  TreeListGlobalRelease();
}
