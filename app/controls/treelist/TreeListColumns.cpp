// Columns and header: insertion and deletion, the column edges, the width bookkeeping of fixed
// and variable columns with its distribution, resizing through the header, the column messages
// and the horizontal scroll range.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListHeader.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QFontMetrics>
#include <QStyle>

#include <climits>

namespace {

constexpr UINT kNoColumn = UINT_MAX;

}  // namespace

int TreeListHeaderHeight(const tagTreeListData* pData) {
  if (pData->dwExStyle & TVS_EX_HIDEHEADERS) {
    return 0;
  }
  // A scroll bar's height, but never less than the header font needs on this platform.
  int bar = pData->hWnd->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return std::max(bar, QFontMetrics(TreeListNormalFont()).height() + 4);
}

namespace {

// Callers store the new cxWidth before they come here: the header reports the change back to
// TreeListOnHeaderNotify, which ignores a width equal to cxWidth. In the other order the report
// would start a second resize through ApplyTrack.
void SetHeaderWidth(tagTreeListData* pData, UINT column, int width) {
  if (pData->hHeader == nullptr) {
    return;
  }
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  TreeListOutsideCall(pData, [&] { return pData->hHeader->SetItem(static_cast<int>(column), item); });
}

// Sums the nominal widths, not the shown ones. A variable column held at its minimum can show 16
// pixels and count as 10, so the totals stay in step with what ShareWidthExcept has handed out.
void RecountTotals(tagTreeListData* pData) {
  int variable = 0;
  int fixed = 0;
  for (UINT c = 0; c < pData->nColumns; ++c) {
    if (pData->columns[c].nShare) {
      variable += pData->columns[c].cxNominal;
    } else {
      fixed += pData->columns[c].cxNominal;
    }
  }
  pData->cxVariable = variable;
  pData->cxFixed = fixed;
}

// The width fields hold 16 bits; a value such as 40000 is held at 32767 instead of wrapping to a
// negative width.
std::int16_t Clamp16(int v) {
  return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// Hands d pixels (d may be negative) to the variable columns by their shares, skipping one
// column (kNoColumn: none). The remainder pixels rotate with the window width so that repeated
// resizing spreads them evenly.
void ShareWidthExcept(tagTreeListData* pData, int d, UINT except) {
  std::vector<UINT> vars;
  for (UINT c = 0; c < pData->nColumns; ++c) {
    if (c != except && pData->columns[c].nShare) {
      vars.push_back(c);
    }
  }
  if (vars.empty()) {
    return;
  }
  if (vars.size() == 1) {
    auto& col = pData->columns[vars[0]];
    col.cxNominal = Clamp16(col.cxNominal + d);
  } else {
    // Each share gets q whole pixels, and the remainder e is spread over the S shares. With shares
    // 1 and 2 and d = 10, S is 3, q is 3 and e is 1. Truncating division gives e the sign of d, so
    // shrinking runs through the same steps.
    int S = 0;
    for (UINT c : vars) {
      S += pData->columns[c].nShare;
    }
    int q = d / S;
    int e = d % S;
    // Picks the share at which the round starts. With cxClient at the new width, adding back -d
    // for a shrink gives the width before it. Growing from 90 to 100 and shrinking to 90 again
    // thus start at the same share, and the remainder comes off the columns that received it.
    int o = (static_cast<int>(pData->cxClient) + (d < 0 ? -d : 0)) % S;
    std::size_t start = 0;
    int end = 0;
    for (std::size_t i = 0; i < vars.size(); ++i) {
      end += pData->columns[vars[i]].nShare;
      if (o < end) {
        start = i;
        break;
      }
    }
    auto& first = pData->columns[vars[start]];
    // The start column takes its last k shares now and the other nShare - k at the end of the
    // round. g carries the fraction in S-ths, r the remainder pixels still to hand out. In the
    // example a client width of 100 gives o = 1 and k = 2: the second column gets 6, the first 3 +
    // 1. At 101 the extra pixel goes to the second column, 7 against 3.
    int k = end - o;
    first.cxNominal = Clamp16(first.cxNominal + e * k / S + q * k);
    int g = e * k % S;
    int r = e - e * k / S;
    bool bFinished = k == first.nShare;
    std::size_t n = vars.size();
    std::size_t others = n - 1;
    for (std::size_t step = 1; step <= others; ++step) {
      auto& col = pData->columns[vars[(start + step) % n]];
      int s = col.nShare;
      // When the start column took all its shares at once, the last column of the round takes what
      // is left in r, so that the parts add up to d.
      if (bFinished && step == others) {
        col.cxNominal = Clamp16(col.cxNominal + s * q + r);
        break;
      }
      g += s * e;
      col.cxNominal = Clamp16(col.cxNominal + g / S + s * q);
      r -= g / S;
      g %= S;
    }
    if (!bFinished) {
      first.cxNominal = Clamp16(first.cxNominal + (first.nShare - k) * q + r);
    }
  }
  // cxNominal may sink below cxMin while the shown width stops there. The shortfall is kept: a
  // nominal 10 with a minimum of 16 must grow by more than 6 before the column shows any wider.
  for (UINT c : vars) {
    auto& col = pData->columns[c];
    col.cxWidth = std::max(col.cxNominal, col.cxMin);
  }
  RecountTotals(pData);
  for (UINT c : vars) {
    SetHeaderWidth(pData, c, pData->columns[c].cxWidth);
  }
  if (d > 0 && pData->hHeader != nullptr) {
    pData->hHeader->update();
  }
}

// The edge is in list coordinates, as TreeListUpdateEdges returns it, and -1 means that no edge
// moved. With xScroll 50 an edge at 200 repaints from window x 150 to the right end.
void RepaintFromEdge(tagTreeListData* pData, int edge) {
  if (edge < 0) {
    return;
  }
  RECT r{edge - pData->xScroll, 0, static_cast<LONG>(pData->cxClient),
         static_cast<LONG>(pData->cyClient)};
  if (r.left < 0) {
    r.left = 0;
  }
  pData->hWnd->InvalidateRect(&r);
}

void AfterWidthChange(tagTreeListData* pData) {
  RepaintFromEdge(pData, TreeListUpdateEdges(pData));
  TreeListUpdateHScroll(pData);
}

bool ResizeRefused(const tagTreeListData* pData, UINT column) {
  if ((pData->dwExStyle & TVS_EX_NOCOLUMNRESIZE) || column >= pData->nColumns ||
      pData->columns[column].bFixedWidth) {
    return true;
  }
  // With TVS_EX_FIXEDCOLSIZE a column trades pixels with the next resizable one to its right.
  // Without such a neighbour, as for the last column, the resize is refused.
  if (pData->dwExStyle & TVS_EX_FIXEDCOLSIZE) {
    for (UINT c = column + 1; c < pData->nColumns; ++c) {
      if (!pData->columns[c].bFixedWidth) {
        return false;
      }
    }
    return true;
  }
  return false;
}

// A new width for a column from the header (a drag, its end, a divider double click or a width
// set through the header); w is clamped and written back.
void ApplyTrack(tagTreeListData* pData, UINT column, int& w) {
  auto& col = pData->columns[column];
  if (col.bKeepMin && w < col.cxMin) {
    w = col.cxMin;
  }
  // Both widths must match before this counts as no change: a variable column at its minimum can
  // show w while its nominal width is smaller, and the nominal one then still has to be set.
  if (w == col.cxNominal && w == col.cxWidth) {
    return;
  }
  if (pData->dwExStyle & TVS_EX_FIXEDCOLSIZE) {
    UINT next = column + 1;
    while (next < pData->nColumns && pData->columns[next].bFixedWidth) {
      ++next;
    }
    if (next < pData->nColumns) {
      if (column == 0 && w <= 0) {
        w = 1;
      }
      auto& nb = pData->columns[next];
      // The pair keeps its total. With 100 and 50, w = 130 leaves the neighbour 20. With w = 170
      // the neighbour would be -20, so it becomes 0 and w 150; if it keeps a minimum of 16, it
      // gets 16 and w ends at 134.
      int both = col.cxNominal + nb.cxNominal;
      int nbWidth = nb.cxNominal - (w - col.cxNominal);
      if (nbWidth < 0) {
        nbWidth = 0;
        w = both;
      }
      if (nb.bKeepMin && nbWidth < nb.cxMin) {
        nbWidth = nb.cxMin;
        w = both - nb.cxMin;
      }
      nb.cxNominal = Clamp16(nbWidth);
      nb.cxWidth = Clamp16(nbWidth);
      RecountTotals(pData);
      SetHeaderWidth(pData, next, nbWidth);
    }
  }
  col.cxNominal = Clamp16(w);
  col.cxWidth = Clamp16(w);
  RecountTotals(pData);
  SetHeaderWidth(pData, column, w);
  AfterWidthChange(pData);
}

}  // namespace

void TreeListShareWidth(tagTreeListData* pData, int d) { ShareWidthExcept(pData, d, kNoColumn); }

void TreeListMoveHeader(tagTreeListData* pData) {
  if (pData->hHeader == nullptr) {
    return;
  }
  TreeListOutsideCall(pData, [&] {
    pData->hHeader->setGeometry(-pData->xScroll, 0,
                                static_cast<int>(pData->cxClient) + pData->xScroll,
                                static_cast<int>(pData->cyHeader));
  });
}

// Column c lies between edge[c] and edge[c + 1]. Returns the leftmost position from which the list
// must be repainted, or -1 when no column edge moved.
int TreeListUpdateEdges(tagTreeListData* pData) {
  std::array<int, TL_MAX_COLUMNS + 2> old = pData->xColumnEdges;
  auto& edge = pData->xColumnEdges;
  edge[0] = 0;
  for (UINT c = 0; c < pData->nColumns; ++c) {
    // Column 0 is one pixel narrower than its width, so widths 100 and 50 give edges 0, 99 and
    // 149. The maximum keeps the edges from running backwards when column 0 has width 0.
    int next = edge[c] + pData->columns[c].cxWidth - (c == 0 ? 1 : 0);
    edge[c + 1] = std::max(next, edge[c]);
  }
  int client = static_cast<int>(pData->cxClient);
  // A last column that reaches the window's end takes one more pixel: 149 becomes 150 at a client
  // width of 150 but stays 149 at 200.
  if (pData->nColumns > 0 && edge[pData->nColumns] >= client - 1) {
    edge[pData->nColumns] += 1;
  }
  edge[pData->nColumns + 1] = client + 1;
  int first = -1;
  for (UINT c = 0; c <= pData->nColumns; ++c) {
    if (edge[c] != old[c]) {
      first = std::min(edge[c], old[c]);
      break;
    }
  }
  // A caret or marked cell whose right edge moved right shows more of itself.
  for (auto [hItem, column] : {std::pair{pData->hCaret, pData->nCaretColumn},
                               std::pair{pData->hMarkItem, pData->nMarkColumn}}) {
    if (hItem != 0 && column < pData->nColumns && edge[column + 1] > old[column + 1]) {
      TreeListRefreshCell(pData, hItem, column);
    }
  }
  return first;
}

void TreeListUpdateHScroll(tagTreeListData* pData) {
  int W = pData->nColumns > 0 ? pData->xColumnEdges[pData->nColumns] : pData->cxWidest;
  if ((pData->dwStyle & TVS_NOSCROLL) || (pData->dwExStyle & TVS_EX_NOHSCROLL)) {
    W = 0;
  }
  int client = static_cast<int>(pData->cxClient);
  if (W - 1 == pData->nHScrollMax && client == pData->cxHScrollPage) {
    return;
  }
  pData->nHScrollMax = W - 1;
  pData->cxHScrollPage = client;
  int nMax = W < 2 ? W - 1 : W - 2;
  if (nMax < 0) {
    nMax = 0;
  }
  // Everything fits, so a scrolled list goes back to 0. This comes before pos is read, or the
  // scroll bar would get the old position.
  if (client > nMax && pData->xScroll != 0) {
    pData->xScroll = 0;
    TreeListRefreshList(pData);
    TreeListMoveHeader(pData);
  }
  int pos = pData->xScroll;
  TreeListOutsideCall(pData, [&] { pData->hWnd->SetScrollInfo(false, nMax, client, pos); });
}

void TreeListWidthChanged(tagTreeListData* pData, int w0, int w1) {
  if (pData->nVariableColumns > 0) {
    TreeListShareWidth(pData, w1 - w0);
  }
  RepaintFromEdge(pData, TreeListUpdateEdges(pData));
  // The strip gained on the right is repainted separately, since with fixed columns alone no edge
  // may have moved.
  if (w1 > w0) {
    RECT r{w0, 0, w1, static_cast<LONG>(pData->cyClient)};
    pData->hWnd->InvalidateRect(&r);
  }
  pData->xColumnEdges[pData->nColumns + 1] = w1 + 1;
  TreeListMoveHeader(pData);
  if (w1 > w0 && pData->hHeader != nullptr) {
    pData->hHeader->update();
  }
  TreeListUpdateHScroll(pData);
}

LRESULT TreeListInsertColumn(tagTreeListData* pData, UINT index, const tagTreeListColumn* pCol) {
  if (pCol == nullptr) {
    return -1;
  }
  // The first column brings the header into being. Its height comes off the list area, so the row
  // pages, the header position and the vertical scroll range are brought up to date at once.
  if (pData->hHeader == nullptr) {
    auto* header = new TreeListHeader(pData->hWnd, pData->hWnd->viewport());
    pData->hHeader = header;
    pData->cyHeader = static_cast<UINT>(TreeListHeaderHeight(pData));
    header->setFont(TreeListNormalFont());
    header->SetImageList(pData->hImages);
    TreeListCalcRowHeight(pData);
    TreeListUpdatePages(pData);
    TreeListMoveHeader(pData);
    header->show();
    TreeListUpdateVScroll(pData);
  }
  if (pData->nColumns >= TL_MAX_COLUMNS) {
    return -1;
  }
  if (index > pData->nColumns) {
    index = pData->nColumns;
  }
  HDITEMW hd{};
  hd.mask = HDI_WIDTH;
  std::u16string text;
  if (pCol->mask & TLCF_FMT) {
    hd.mask |= HDI_FORMAT;
    hd.fmt = (pCol->fmt & 0xFFFF) | HDF_STRING;
  }
  if (pCol->mask & TLCF_IMAGE) {
    hd.mask |= HDI_IMAGE;
    hd.iImage = pCol->iImage;
  }
  if ((pCol->mask & TLCF_TEXT) && pCol->pszText != nullptr) {
    hd.mask |= HDI_TEXT;
    hd.pszText = pCol->pszText;
  }
  // A negative cxMin gives a minimum that a drag may undercut: -40 stores 40 with bKeepMin 0,
  // while 40 stores the same minimum and makes ApplyTrack stop there. Width sharing respects the
  // minimum in both cases.
  int cxMin = 16;
  std::uint8_t bKeepMin = 0;
  if (pCol->mask & TLCF_MINWIDTH) {
    cxMin = pCol->cxMin < 0 ? -pCol->cxMin : pCol->cxMin;
    bKeepMin = pCol->cxMin < 0 ? 0 : 1;
  }
  // A share of 0 marks a fixed column; without TLCF_WIDTH the column is variable. Beside other
  // variable ones it takes its part of their total: cxVariable 300, a share sum of 2 and a share
  // of 1 give 100, which ShareWidthExcept takes from the others further down. The first variable
  // column gets what the fixed ones leave.
  int share = 0;
  int width;
  if (pCol->mask & TLCF_WIDTH) {
    width = std::max(0, pCol->cx);
  } else {
    share = std::clamp((pCol->mask & TLCF_VWIDTH) ? pCol->cx : 1, 1, 255);
    if (pData->nVariableColumns > 0) {
      width = pData->cxVariable * share / (pData->nShareSum + share);
    } else {
      width = static_cast<int>(pData->cxClient) - pData->cxFixed - pData->cxVariable;
    }
  }
  hd.cxy = share ? std::max(width, cxMin) : width;
  int result = TreeListOutsideCall(pData, [&] {
    return pData->hHeader->InsertItem(static_cast<int>(index), hd);
  });
  if (result < 0) {
    return -1;
  }
  // Cell tables exist from column 1 on, as the text of column 0 belongs to the items. A column
  // inserted at 0 therefore adds its empty table at 1. The table is allocated before any other is
  // moved, so that on a lack of memory just the header item has to be taken back.
  if (pData->nColumns > 0) {
    UINT pos = std::max<UINT>(index, 1);
    try {
      std::vector<std::unique_ptr<tagTreeListCell>> table(pData->nTableTop + 1);
      for (UINT c = pData->nColumns; c > pos; --c) {
        pData->ppCells[c] = std::move(pData->ppCells[c - 1]);
      }
      pData->ppCells[pos] = std::move(table);
    } catch (const std::bad_alloc&) {
      TreeListOutsideCall(pData, [&] { return pData->hHeader->DeleteItem(static_cast<int>(index)); });
      return -1;
    }
  }
  for (UINT c = pData->nColumns; c > index; --c) {
    pData->columns[c] = pData->columns[c - 1];
  }
  tagTreeListColumnData col;
  col.nShare = static_cast<std::uint8_t>(share);
  col.cxNominal = Clamp16(width);
  col.cxWidth = Clamp16(hd.cxy);
  col.cxMin = Clamp16(cxMin);
  col.bKeepMin = bKeepMin;
  int align = (pCol->mask & TLCF_FMT) ? (pCol->fmt & HDF_JUSTIFYMASK) : 0;
  col.nAlign = align == HDF_RIGHT ? 2 : align == HDF_CENTER ? 1 : 0;
  if (pCol->mask & TLCF_FIXED) {
    col.bFixedWidth = (pCol->fmt & TLCFMT_FIXED) ? 1 : 0;
  }
  if (pCol->mask & TLCF_MARK) {
    col.bMarked = (pCol->fmt & TLCFMT_MARK) ? 1 : 0;
  }
  pData->columns[index] = col;
  if (col.bMarked) {
    ++pData->nMarkedColumns;
  }
  // Read before the new column is counted: the columns that were there before give up the width,
  // and index is excepted so that the new one keeps its own.
  bool bVariablesExisted = pData->nVariableColumns > 0;
  ++pData->nColumns;
  if (bVariablesExisted) {
    ShareWidthExcept(pData, -width, index);
  }
  pData->nShareSum += share;
  if (share) {
    ++pData->nVariableColumns;
  }
  RecountTotals(pData);
  // Indices at or right of the new column move along, so a caret in column 2 goes to 3 after an
  // insertion at 1. A 0 stays 0 even for an insertion at 0, as the items stay in column 0.
  for (UINT* pc : {&pData->nCaretColumn, &pData->nMarkColumn, &pData->nFocusColumn,
                   &pData->nEditColumn}) {
    if (*pc != 0 && *pc >= index) {
      ++*pc;
    }
  }
  AfterWidthChange(pData);
  if (pData->hInsertMark != 0 && index > 0) {
    if (tagTreeListCell* cell = TreeListMakeCell(pData, pData->hInsertMark, index)) {
      cell->crBack = pData->colors[TVC_INSERT];
      cell->flags |= TIX_BKCOLOR;
    }
  }
  return static_cast<LRESULT>(index);
}

LRESULT TreeListDeleteColumn(tagTreeListData* pData, UINT column) {
  if (column >= pData->nColumns) {
    return 0;
  }
  // Caret, edit and focus leave the column while it still exists. Moving the caret can run host
  // code, hence the repeated range check below.
  if (column > 0) {
    if (pData->hCaret != 0 && pData->nCaretColumn == column) {
      TreeListSelectCaret(pData, pData->hCaret, 0, 0);
      if (pData->nCaretColumn == column) {
        pData->nCaretColumn = 0;  // a refused move still may not leave the caret in a lost column
      }
    }
    if (pData->hEditItem != 0 && pData->nEditColumn == column) {
      pData->hEditItem = 0;
      pData->nEditColumn = 0;
      if (pData->hEdit != nullptr) {
        pData->hEdit->hide();
      }
    }
    if (pData->hFocus != 0 && pData->nFocusColumn == column) {
      pData->hFocus = 0;
      pData->nFocusColumn = 0;
    }
  }
  if (column >= pData->nColumns) {
    return 0;  // the parent deleted it meanwhile
  }
  if (pData->hMarkItem != 0 && pData->nMarkColumn == column) {
    TreeListMarkCell(pData, 0, 0);
  }
  // A copy, because the entry is overwritten when the columns close up, while its share, mark and
  // width are needed after that.
  const tagTreeListColumnData gone = pData->columns[column];
  TreeListOutsideCall(pData, [&] {
    return pData->hHeader != nullptr && pData->hHeader->DeleteItem(static_cast<int>(column));
  });
  UINT oldCount = pData->nColumns;
  --pData->nColumns;
  // Mirrors the insertion: column 0 has no table, so deleting it drops table 1. The final clear
  // matters when the last column goes, for then nothing was moved over its cells.
  if (pData->nColumns > 0) {
    UINT pos = std::max<UINT>(column, 1);
    for (UINT c = pos; c + 1 < oldCount; ++c) {
      pData->ppCells[c] = std::move(pData->ppCells[c + 1]);
    }
    pData->ppCells[oldCount - 1].clear();
    pData->ppCells[oldCount - 1].shrink_to_fit();
  }
  if (gone.nShare) {
    --pData->nVariableColumns;
    pData->nShareSum -= gone.nShare;
  }
  if (gone.bMarked) {
    --pData->nMarkedColumns;
  }
  for (UINT c = column; c + 1 < oldCount; ++c) {
    pData->columns[c] = pData->columns[c + 1];
  }
  pData->columns[oldCount - 1] = tagTreeListColumnData{};
  pData->columns[oldCount - 1].nShare = 0;
  RecountTotals(pData);
  if (pData->nVariableColumns > 0 && gone.cxNominal != 0) {
    ShareWidthExcept(pData, gone.cxNominal, kNoColumn);
  } else if (pData->nVariableColumns == 0) {
    pData->cxVariable = 0;
  }
  for (UINT* pc : {&pData->nCaretColumn, &pData->nMarkColumn, &pData->nFocusColumn,
                   &pData->nEditColumn}) {
    if (*pc > column) {
      --*pc;
    }
  }
  if (pData->nColumns == 0) {
    TreeListHeader* header = pData->hHeader;
    // The pointer is cleared before the delete, so code reached from the destructor finds no
    // header. With cyHeader at 0 the rows gain the header's height.
    pData->hHeader = nullptr;
    delete header;
    pData->cyHeader = 0;
    TreeListCalcRowHeight(pData);
    TreeListUpdatePages(pData);
    TreeListUpdateVScroll(pData);
    pData->hWnd->InvalidateRect(nullptr);
  }
  AfterWidthChange(pData);
  return 1;
}

LRESULT TreeListGetColumnWidth(tagTreeListData* pData, UINT column) {
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  if (pData->hHeader == nullptr || !pData->hHeader->GetItem(static_cast<int>(column), &item)) {
    return 0;
  }
  return item.cxy;
}

// The width goes to the header alone. Its change report runs through TreeListOnHeaderNotify to
// ApplyTrack, which updates the width fields and the edges. A negative width is refused, and one
// beyond the 16-bit fields is cut to 32767.
LRESULT TreeListSetColumnWidth(tagTreeListData* pData, UINT column, LPARAM width) {
  if (pData->hHeader == nullptr || column >= pData->nColumns || width < 0) {
    return 0;
  }
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  item.cxy = static_cast<int>(std::min<LPARAM>(width, 32767));
  return pData->hHeader->SetItem(static_cast<int>(column), item) ? 1 : 0;
}

LRESULT TreeListGetColumn(tagTreeListData* pData, UINT column, tagTreeListColumn* pCol) {
  if (pData->hHeader == nullptr || pCol == nullptr) {
    return 0;
  }
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_WIDTH | HDI_IMAGE;
  if (pCol->mask & TLCF_TEXT) {
    item.mask |= HDI_TEXT;
    item.pszText = pCol->pszText;
    item.cchTextMax = pCol->cchTextMax;
  }
  if (!pData->hHeader->GetItem(static_cast<int>(column), &item)) {
    return 0;
  }
  pCol->mask = TLCF_FMT | TLCF_WIDTH | TLCF_TEXT | TLCF_IMAGE;
  pCol->fmt = item.fmt;
  pCol->cx = item.cxy;
  pCol->iImage = item.iImage;
  return 1;
}

LRESULT TreeListSetColumn(tagTreeListData* pData, UINT column, const tagTreeListColumn* pCol) {
  if (pData->hHeader == nullptr || pCol == nullptr || column >= pData->nColumns) {
    return 0;
  }
  HDITEMW item{};
  {
    // This lock ends with the block, before the header is called, so the resize that comes back
    // from the header runs outside it.
    TreeListLockGuard lock(pData);
    auto& col = pData->columns[column];
    if (pCol->mask & TLCF_FMT) {
      item.mask |= HDI_FORMAT;
      item.fmt = (pCol->fmt & 0xFFFF) | HDF_STRING;
      int align = pCol->fmt & HDF_JUSTIFYMASK;
      std::uint8_t a = align == HDF_RIGHT ? 2 : align == HDF_CENTER ? 1 : 0;
      if (a != col.nAlign) {
        col.nAlign = a;
        TreeListRefreshColumn(pData, column);
      }
    }
    if (pCol->mask & TLCF_IMAGE) {
      item.mask |= HDI_IMAGE;
      item.iImage = pCol->iImage;
    }
    if (pCol->mask & TLCF_WIDTH) {
      // The header reports the new width back, which updates the width fields and the edges.
      item.mask |= HDI_WIDTH;
      item.cxy = std::max(0, pCol->cx);
    }
    if (pCol->mask & TLCF_TEXT) {
      item.mask |= HDI_TEXT;
      item.pszText = pCol->pszText;
    }
    if (pCol->mask & TLCF_FIXED) {
      col.bFixedWidth = (pCol->fmt & TLCFMT_FIXED) ? 1 : 0;
    }
    if (pCol->mask & TLCF_MARK) {
      std::uint8_t marked = (pCol->fmt & TLCFMT_MARK) ? 1 : 0;
      if (marked != col.bMarked) {
        col.bMarked = marked;
        // Adding the largest UINT wraps round to subtracting one: 3 becomes 2.
        pData->nMarkedColumns += marked ? 1 : static_cast<UINT>(-1);
        TreeListRefreshColumn(pData, column);
      }
    }
  }
  if (item.mask == 0) {
    return 1;
  }
  return pData->hHeader->SetItem(static_cast<int>(column), item) ? 1 : 0;
}

// Widest content over the rows in pRowItems, from the cached text widths; 0 without rows, which
// makes a divider double click leave the width alone. In column 0 an item at level 2 with indent
// 19, a 16 pixel image and 50 pixels of text needs 38 + 16 + 50 + 8 = 112, one more with item
// lines and 19 more with lines at the root.
int TreeListOptimalWidth(tagTreeListData* pData, UINT column) {
  int best = 0;
  for (UINT r = 0; r < pData->nRowCount; ++r) {
    HTREEITEM h = pData->pRowItems[r];
    tagTreeListItem* p = pData->Item(h);
    if (p == nullptr) {
      continue;
    }
    int w;
    if (column == 0) {
      w = pData->nIndent * static_cast<int>(p->nLevel) +
          ((p->flags & TIX_HASIMAGE) ? pData->cxImage : 0) + p->cxText + 8;
      if (pData->dwExStyle & TVS_EX_ITEMLINES) {
        w += 1;
      }
      if (pData->bLinesAtRoot) {
        w += pData->nIndent;
      }
      if (pData->hStateImages != nullptr) {
        w += pData->cxStateImage;
      }
    } else if (tagTreeListCell* cell = pData->Cell(h, column)) {
      bool bImage = pData->hCellImages != nullptr && (cell->flags & TIX_HASIMAGE);
      w = (bImage ? pData->cxCellImage : 0) + cell->cxText + 8;
    } else {
      w = 8;
    }
    best = std::max(best, w);
  }
  return best;
}

// For the start of a drag and the divider double click, 1 refuses the action. Corrected widths go
// back through pitem->cxy, so that the header can take over what ApplyTrack accepted.
LRESULT TreeListOnHeaderNotify(tagTreeListData* pData, NMHEADERW* pHdr) {
  UINT column = pHdr->iItem < 0 ? kNoColumn : static_cast<UINT>(pHdr->iItem);
  auto takeFocus = [&] {
    if (!pData->bHasFocus) {
      TreeListOutsideCall(pData, [&] { pData->hWnd->TakeFocus(); });
    }
  };
  switch (pHdr->hdr.code) {
    case HDN_ITEMCHANGEDW:
      if (column < pData->nColumns && pHdr->pitem != nullptr && (pHdr->pitem->mask & HDI_WIDTH) &&
          pHdr->pitem->cxy != pData->columns[column].cxWidth) {
        int w = pHdr->pitem->cxy;
        ApplyTrack(pData, column, w);
        pHdr->pitem->cxy = w;
      }
      return 0;
    case HDN_BEGINTRACKW:
      takeFocus();
      return ResizeRefused(pData, column) ? 1 : 0;
    case HDN_DIVIDERDBLCLICKW: {
      takeFocus();
      if (ResizeRefused(pData, column)) {
        return 1;
      }
      int w = TreeListOptimalWidth(pData, column);
      if (w > 0) {
        if (pData->columns[column].bKeepMin) {
          w = std::max<int>(w, pData->columns[column].cxMin);
        }
        ApplyTrack(pData, column, w);
      }
      return 0;
    }
    case HDN_ENDTRACKW:
      takeFocus();
      [[fallthrough]];
    case HDN_TRACKW:
      if (column < pData->nColumns && pHdr->pitem != nullptr && !ResizeRefused(pData, column)) {
        int w = pHdr->pitem->cxy;
        ApplyTrack(pData, column, w);
        pHdr->pitem->cxy = w;
      }
      return 0;
    case HDN_ITEMCLICKW:
    case HDN_ITEMDBLCLICKW: {
      takeFocus();
      NMHEADERW copy = *pHdr;
      TreeListNotify(pData, &copy.hdr, pHdr->hdr.code);
      return 0;
    }
    default:
      return 0;
  }
}
