// Painting of the rows, cells, tree lines, buttons, check boxes and marks. Painting also
// measures and caches the text widths, records whether an image was drawn (hit testing reads
// both) and keeps the widest text end for the horizontal scroll range.
#include "app/controls/treelist/TreeListColor.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include "platform/message.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>
#include <climits>

HWND g_hTreeListNotifyWnd = nullptr;

namespace {

// A COLORREF keeps red in the low byte and green in the next, so this value is yellow. DrawRow
// takes it for a selected row when alternating colours are on, in place of the TVC_MARKODD palette
// entry.
constexpr COLORREF kFullRowAlternateMark = 0x00FFFF;

// What one text part needs to be drawn.
struct TextPart {
  int left = 0;   // left edge of the area (after images)
  int right = 0;  // right edge of the column
  int top = 0;
  int height = 0;
  UINT bits = 0;  // state in the low 16 bits, flags in bits 16..23
  // 1 centres the text and 2 aligns it right; any other value leaves it at the left edge.
  UINT align = 0;
  COLORREF back = 0;
  // Read only while bOwnText is set; otherwise DrawText falls back to the TVC_TEXT colour.
  COLORREF ownText = 0;
  bool bOwnText = false;
  bool bCaretHere = false;  // the item is the caret item in this column
  bool bCell = false;
  const QFont* font = nullptr;
  // Width of "..." in the font chosen above, so the two must be switched together: DrawColumn0 and
  // DrawCell pick the bold or the normal value for both.
  int cxEllipsis = 0;
};

// Holds the state of one paint pass. Run walks the rows in view, DrawRow splits a row into
// columns, and DrawColumn0 or DrawCell draws the images and hands the rest of the area to
// DrawText. A failed callback sets m_bStopped, which unwinds through DrawRow to Run.
class Painter {
 public:
  Painter(tagTreeListData* pData, QPainter* pDC) : d(pData), p(pDC) {}

  void Run(const QRect& paint);

 private:
  COLORREF RowColor(UINT row, bool bMarked) const;
  bool DrawRow(UINT row, int top);
  void DrawColumn0(HTREEITEM h, UINT row, int top, COLORREF rowColor, bool bHighlight);
  void DrawCell(HTREEITEM h, UINT column, UINT row, int top, COLORREF rowColor, bool bHighlight);
  void DrawTree(const tagTreeListItem* item, int x0, int top, COLORREF indentBack);
  void DrawButton(int cx, int cy, bool bPlus);
  void DrawCheckBox(const QRect& r, bool bChecked);
  // Draws the text of an item or cell; returns the x where its text starts.
  int DrawText(const TextPart& t, const std::u16string& text, int& cxText);
  void FillBelow(int yFrom);
  void DotsV(int x, int y0, int y1, COLORREF c);
  void DotsH(int x0, int x1, int y, COLORREF c);
  void Fill(int x, int y, int w, int h, COLORREF c) {
    if (w > 0 && h > 0) {
      p->fillRect(QRect(x, y, w, h), ColorRefToQColor(c));
    }
  }
  QRect ColumnRegion(UINT c) const;
  bool Grayed() const { return !d->bEnabled && (d->dwExStyle & TVS_EX_GRAYEDDISABLE); }

  tagTreeListData* d;
  QPainter* p;
  QRect m_paint;
  COLORREF m_listBack = 0;
  // Row height available for content: one pixel less than nRowHeight when item lines are on,
  // because DrawRow paints the line in that last pixel.
  int m_drawH = 0;
  // Largest text end seen in column 0 during this pass, in unscrolled coordinates, so it does not
  // depend on xScroll.
  int m_widest = 0;
  bool m_bStopped = false;
};

// Gives the part of a column that lies in the paint area, in window coordinates. The column number
// nColumns is allowed and means the space right of the last column, which is why xColumnEdges
// needs nColumns + 1 entries. The result is empty when the column is scrolled out of view.
QRect Painter::ColumnRegion(UINT c) const {
  int w = static_cast<int>(d->cxClient);
  if (d->nColumns == 0) {
    return QRect(0, 0, w, static_cast<int>(d->cyClient)).intersected(m_paint);
  }
  int left = d->xColumnEdges[c] - d->xScroll;
  int right = c < d->nColumns ? d->xColumnEdges[c + 1] - d->xScroll : std::max(w, left);
  return QRect(left, 0, right - left, static_cast<int>(d->cyClient)).intersected(m_paint);
}

// Picks the background from the absolute row index, so a stripe stays with its item while the list
// scrolls. A grayed control uses the marked-column colours throughout.
COLORREF Painter::RowColor(UINT row, bool bMarked) const {
  if (Grayed()) {
    bMarked = true;
  }
  bool bOdd = (row & 1) != 0;
  if (d->dwExStyle & TVS_EX_ALTERNATECOLOR) {
    if (bMarked) {
      return d->colors[bOdd ? TVC_COLODD : TVC_COLEVEN];
    }
    return d->colors[bOdd ? TVC_ODD : TVC_EVEN];
  }
  return bMarked ? d->colors[TVC_COLBK] : d->colors[TVC_BK];
}

void Painter::DotsV(int x, int y0, int y1, COLORREF c) {
  QColor q = ColorRefToQColor(c);
  p->setPen(q);
  // Starting on an odd y keeps the dot pattern continuous from row to row whatever the row height
  // is: from 40 the dots fall on 41, 43, 45, and a row that starts at 61 begins with 61.
  for (int y = y0 | 1; y < y1; y += 2) {
    p->drawPoint(x, y);
  }
}

void Painter::DotsH(int x0, int x1, int y, COLORREF c) {
  QColor q = ColorRefToQColor(c);
  p->setPen(q);
  for (int x = x0; x < x1; x += 2) {
    p->drawPoint(x, y);
  }
}

// The box is 9 by 9 pixels with cx, cy as its centre pixel: a frame, a 7 by 7 inside, and strokes
// 5 pixels long that leave one inner pixel free at either end.
void Painter::DrawButton(int cx, int cy, bool bPlus) {
  int x = cx - 4;
  int y = cy - 4;
  Fill(x, y, 9, 9, d->colors[TVC_BOX]);
  Fill(x + 1, y + 1, 7, 7, d->colors[TVC_BOXBG]);
  Fill(x + 2, cy, 5, 1, d->colors[TVC_LINE]);
  if (bPlus) {
    Fill(cx, y + 2, 1, 5, d->colors[TVC_LINE]);
  }
}

void Painter::DrawCheckBox(const QRect& r, bool bChecked) {
  QStyleOptionButton opt;
  opt.initFrom(d->hWnd);
  // The box is at most 13 pixels wide and shrinks with a low row or a narrow column, so it stays
  // square and centred in r.
  int side = std::min({r.width(), r.height(), 13});
  opt.rect = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
  opt.state = (d->bEnabled ? QStyle::State_Enabled : QStyle::State_None) |
              (bChecked ? QStyle::State_On : QStyle::State_Off);
  d->hWnd->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, d->hWnd);
}

// The tree part of column 0: indentation, lines and the expand button.
void Painter::DrawTree(const tagTreeListItem* item, int x0, int top, COLORREF indentBack) {
  // With lines at the root, level 0 already takes one indentation step; without them its text
  // starts at the left edge. DrawColumn0 and TreeListHitTest use the same rule and have to change
  // together with this one.
  int steps = static_cast<int>(item->nLevel) + (d->bLinesAtRoot ? 1 : 0);
  int indentW = steps * d->nIndent;
  bool bFullItems = (d->dwExStyle & TVS_EX_FULLROWITEMS) != 0;
  bool bGrid = (d->dwExStyle & TVS_EX_ITEMLINES) != 0;
  Fill(x0, top, indentW, m_drawH, indentBack);
  if (bFullItems && bGrid) {
    Fill(x0, top + m_drawH - 3, (static_cast<int>(item->nLevel) + 1) * d->nIndent + 2, 3,
         d->colors[TVC_FRAME]);
  }
  // Left edge of the step that belongs to a level. With nIndent 16 and no lines at the root, level
  // 2 starts at x0 + 16; with lines at the root it starts at x0 + 32.
  auto stepStart = [&](UINT level) {
    return x0 + (static_cast<int>(level) - (d->bLinesAtRoot ? 0 : 1)) * d->nIndent;
  };
  int bottom = top + m_drawH;
  int mid = top + d->nRowHeight / 2;
  if (d->dwStyle & TVS_HASLINES) {
    for (HTREEITEM a = item->hParent; a != 0;) {
      const tagTreeListItem* anc = d->Item(a);
      if (anc == nullptr) {
        break;
      }
      // An ancestor's line passes through this row only if a later sibling of that ancestor still
      // follows below. Without lines at the root, level 0 has no step to draw in.
      if (anc->hNext != 0 && (d->bLinesAtRoot || anc->nLevel > 0)) {
        DotsV(stepStart(anc->nLevel) + d->xButton, top, bottom, d->colors[TVC_LINE]);
      }
      a = anc->hParent;
    }
  }
  bool bOwnStep = d->bLinesAtRoot || item->nLevel > 0;
  if (bOwnStep && (d->dwStyle & (TVS_HASBUTTONS | TVS_HASLINES))) {
    int x = stepStart(item->nLevel) + d->xButton;
    if (d->dwStyle & TVS_HASLINES) {
      // The last sibling's line ends at the middle of the row. The end is exclusive, so mid + 1
      // still includes the middle pixel.
      DotsV(x, top, item->hNext != 0 ? bottom : mid + 1, d->colors[TVC_LINE]);
      // The vertical line has dots on odd y only. If mid is odd there is a dot at the corner and
      // the horizontal line starts two pixels on; if mid is even it starts one pixel on, which
      // keeps the spacing even.
      DotsH(x + 1 + (mid & 1), stepStart(item->nLevel) + d->nIndent, mid, d->colors[TVC_LINE]);
    }
    if ((d->dwStyle & TVS_HASBUTTONS) && (item->flags & TIX_BUTTON)) {
      // A partly expanded item keeps its plus sign, although its expanded bit is set.
      bool bOpen = (item->state & TVIS_EXPANDED) && !(item->state & TVIS_EXPANDPARTIAL);
      DrawButton(x, mid, !bOpen);
    }
  }
  if (bGrid && !bFullItems) {
    Fill(x0 + indentW, top, 1, m_drawH, d->colors[TVC_FRAME]);
  }
}

// Cuts the text to the longest prefix that fits beside the dots, looking at no more than limit
// characters. If fewer than 3 pixels remain after the dots, the dots stand alone, and the caller's
// clipping cuts them if needed.
std::u16string Shortened(const std::u16string& text, const QFont& font, int avail,
                         int cxEllipsis, int limit) {
  QFontMetrics fm(font);
  int fit = avail - cxEllipsis;
  if (fit < 3) {
    return u"...";
  }
  QString s = QString::fromStdU16String(text.substr(0, static_cast<size_t>(limit)));
  int n = 0;
  // Widths grow with the prefix, so a binary search finds the longest prefix that fits.
  int lo = 0, hi = static_cast<int>(s.size());
  while (lo < hi) {
    // Rounding up is needed for the loop to end: with lo 3 and hi 4, rounding down would test 3
    // again and leave lo unchanged.
    int m = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(s.left(m)) <= fit) {
      lo = m;
    } else {
      hi = m - 1;
    }
  }
  n = lo;
  return s.left(n).toStdU16String() + u"...";
}

// Has two ways to draw. Plain text takes the short path with a 2 pixel margin; text with a state
// or flag that changes its look takes the longer one with fill, frame and underline. Both clear
// the background themselves, so nothing has to be erased beforehand.
int Painter::DrawText(const TextPart& t, const std::u16string& text, int& cxText) {
  const QFont& font = *t.font;
  UINT flags = t.bits >> 16;
  bool bMarkedWay = (t.bits & (TVIS_FOCUSED | TVIS_SELECTED | TVIS_DROPHILITED)) ||
                    (flags & (TIX_MARKED | TIX_TEXTCOLOR | TIX_FOCUSMARK));
  // A cached width of 0 means not measured yet. The full text is measured here, not the shortened
  // one, and hit testing later reads the same value.
  if (cxText == 0 && !text.empty()) {
    cxText = TreeListTextWidth(font, text);
  }
  QPalette pal = d->hWnd->palette();
  p->setFont(font);
  int yMid = t.top + m_drawH / 2;
  if (!bMarkedWay) {
    Fill(t.left, t.top, t.right - t.left, m_drawH, t.back);
    int avail = t.right - t.left - 4;
    std::u16string shown = cxText <= avail ? text : Shortened(text, font, avail, t.cxEllipsis, INT_MAX);
    int w = shown.size() == text.size() ? cxText : TreeListTextWidth(font, shown);
    int x = t.left + 2;
    if (t.align == 1) {
      x = (t.left + t.right - w) / 2;
    } else if (t.align == 2) {
      x = t.right - 2 - w;
    }
    // Text that is too wide for a centred or right-aligned column keeps its beginning in view
    // instead of running out to the left.
    x = std::max(x, t.left + 2);
    p->setPen(ColorRefToQColor(t.bOwnText ? t.ownText : d->colors[TVC_TEXT]));
    QRect r(x, t.top, std::max(0, t.right - x), m_drawH);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QString::fromStdU16String(shown));
    return x;
  }
  Fill(t.left, t.top, t.right - t.left, m_drawH, t.back);
  bool bSelected = (t.bits & TVIS_SELECTED) != 0;
  bool bFocusLook = d->bHasFocus && t.bCaretHere;
  int x = t.left + ((bSelected && !bFocusLook && (d->dwExStyle & TVS_EX_FULLROWMARK)) ? 2 : 4);
  int h = d->nFontHeight + 2;
  int avail = t.right - 2 - x;
  std::u16string shown = text;
  int w = cxText;
  if (w > avail) {
    // For a cell at most 253 characters are kept, which makes 256 with the three dots.
    shown = Shortened(text, font, avail, t.cxEllipsis, t.bCell ? 253 : INT_MAX);
    w = TreeListTextWidth(font, shown);
  }
  if (t.align == 1) {
    x = std::max(x, (t.left + t.right - w) / 2);
  } else if (t.align == 2) {
    x = std::max(x, t.right - 2 - w);
  }
  QRect textRect(x, yMid - h / 2, w, h);
  // The frame reaches 2 pixels past the text on both sides, which is what the inset of x above
  // leaves room for.
  QRect frame = textRect.adjusted(-2, -1, 2, 1);
  QColor textColor;
  bool bFill = false;
  QColor fill;
  bool bFrame = false;
  // The order of these cases decides what wins: the focused caret, then the drop highlight, then
  // an ordinary selection, then the text colours.
  if (bSelected && d->bHasFocus && t.bCaretHere && (d->nCaretColumn == 0 || t.bCell)) {
    textColor = pal.color(QPalette::HighlightedText);
    fill = pal.color(QPalette::Highlight);
    bFill = bFrame = true;
  } else if (t.bits & TVIS_DROPHILITED) {
    textColor = pal.color(QPalette::HighlightedText);
    fill = pal.color(QPalette::Highlight);
    bFill = true;
  } else if (bSelected && (!t.bCell || t.bCaretHere)) {
    if (d->bHasFocus) {
      textColor = pal.color(QPalette::HighlightedText);
      fill = pal.color(QPalette::Highlight);
      bFill = true;
    } else {
      textColor = ColorRefToQColor(t.bOwnText ? t.ownText : d->colors[TVC_TEXT]);
      fill = pal.color(QPalette::Button);
      // With full-row marking DrawRow has already coloured the whole row, so no extra box is put
      // behind the text.
      bFill = !(d->dwExStyle & TVS_EX_FULLROWMARK);
    }
  } else {
    // The drop mark's colour goes before the item's own text colour, which goes before the
    // default.
    COLORREF c = (flags & TIX_MARKED) ? d->colors[TVC_TRACK]
                 : t.bOwnText         ? t.ownText
                                      : d->colors[TVC_TEXT];
    textColor = ColorRefToQColor(c);
  }
  if (bFill) {
    p->fillRect(frame, fill);
  }
  if (bFrame || (flags & TIX_FOCUSMARK)) {
    QPen pen = TreeListDottedPen();
    pen.setColor(bFrame ? pal.color(QPalette::HighlightedText) : textColor);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(frame.adjusted(0, 0, -1, -1));
  }
  p->setPen(textColor);
  // Only the glyphs are shifted by nPitchFlag pixels; the frame and the underline keep their
  // place.
  p->drawText(textRect.translated(d->nPitchFlag, 0),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              QString::fromStdU16String(shown));
  if ((t.bits & TVIS_FOCUSED) || (flags & TIX_MARKED)) {
    p->fillRect(QRect(x, textRect.top() + d->nTextBaseline, w, 1), textColor);
  }
  return x;
}

void Painter::DrawColumn0(HTREEITEM h, UINT row, int top, COLORREF rowColor, bool bHighlight) {
  tagTreeListItem* item = d->Item(h);
  TVITEMW asked{};
  asked.iImage = item->iImage;
  asked.iSelectedImage = item->iSelectedImage;
  std::u16string text = item->text;
  // With callbacks the parent supplies the text or images for this pass. If the request fails, the
  // item can no longer be relied on and the whole pass stops; nothing has been saved on the
  // painter yet, so there is nothing to restore.
  if (item->bCallback != 0) {
    if (!TreeListGetDispInfo(d, h, 0, &asked, false)) {
      m_bStopped = true;
      return;
    }
    // The parent ran its own code during the request, so the item is looked up again instead of
    // using the earlier pointer.
    item = d->Item(h);
    if (item->bCallback & TCB_TEXT) {
      text = (asked.pszText != nullptr && asked.pszText != LPSTR_TEXTCALLBACKW)
                 ? std::u16string(asked.pszText)
                 : std::u16string();
    }
    if (!(item->bCallback & TCB_IMAGE)) asked.iImage = item->iImage;
    if (!(item->bCallback & TCB_SELIMAGE)) asked.iSelectedImage = item->iSelectedImage;
  }
  UINT bits = (item->state & 0xFFFF) | (static_cast<UINT>(item->flags) << 16);
  // When the caret stands in another column of this row, that cell shows the selection and column
  // 0 does not. With several items selected under TVS_EX_SUBSELECT, column 0 keeps it.
  if (d->nCaretColumn != 0 && h == d->hCaret &&
      !(d->nSelected > 1 && (d->dwExStyle & TVS_EX_SUBSELECT))) {
    bits &= ~TVIS_SELECTED;
  }
  // The row highlight has to win over the item's own background, so that flag is dropped for this
  // drawing only.
  if (bHighlight) {
    bits &= ~(TIX_BKCOLOR << 16);
  }
  QRect region = ColumnRegion(0);
  if (region.isEmpty()) {
    return;
  }
  p->save();
  p->setClipRect(region);
  int x0 = -d->xScroll;
  bool bMarked = d->nColumns > 0 && d->columns[0].bMarked;
  COLORREF indentBack = (d->dwExStyle & TVS_EX_FULLROWITEMS) ? rowColor
                        : bMarked && !bHighlight              ? d->colors[TVC_COLBK]
                                                              : m_listBack;
  DrawTree(item, x0, top, indentBack);
  int x = x0 + (static_cast<int>(item->nLevel) + (d->bLinesAtRoot ? 1 : 0)) * d->nIndent;
  bool bGrid = (d->dwExStyle & TVS_EX_ITEMLINES) != 0;
  if (bGrid) {
    x += 1;
  }
  COLORREF back = (bits & (TIX_BKCOLOR << 16)) ? item->crBack : rowColor;
  if (d->hStateImages != nullptr) {
    Fill(x, top, d->cxStateImage, m_drawH, back);
    UINT n = (item->state >> 12) & 0xF;
    QRect box(x, top, d->cxStateImage, m_drawH);
    if (d->hStateImages == HIMAGELIST_THEME) {
      // Brings both check box styles to 1 for unchecked and 2 for checked. In bit mode a state
      // number of 0 becomes 1 and 1 becomes 2; in the other mode a 0 draws no box.
      UINT number = n + ((d->dwExStyle & TVS_EX_BITCHECKBOX) ? 1 : 0);
      if (number == 1 || number == 2) {
        DrawCheckBox(box, number == 2);
      }
    } else if (n < d->hStateImages->images.size()) {
      const QPixmap& pm = d->hStateImages->images[n];
      p->drawPixmap(x, top + (m_drawH - pm.height()) / 2, pm);
    }
    x += d->cxStateImage;
  }
  int image = (bits & TVIS_SELECTED) ? asked.iSelectedImage : asked.iImage;
  // An image number of -2 takes no room at all, as for the insert-mark placeholder. With -1 the
  // room is kept but nothing is drawn in it.
  if (d->hImages != nullptr && image != -2) {
    HIMAGELIST list = d->hImages;
    int base = 0;
    // Numbers from 0x40000000 up refer to the cell image list: 0x40000003 is picture 3 there.
    if (image >= 0x40000000) {
      list = d->hCellImages;
      image -= 0x40000000;
      base = 1;
    }
    if ((d->dwExStyle & TVS_EX_AUTOEXPANDICON) && (item->state & TVIS_EXPANDED) &&
        item->hFirstChild != 0) {
      if (image & 0x20000000) {
        image &= ~0x20000000;
      } else {
        image += base ? 1 : d->nImageOffset;
      }
    }
    Fill(x, top, d->cxImage, m_drawH, back);
    if (list != nullptr && image >= 0 && static_cast<size_t>(image) < list->images.size()) {
      const QPixmap& pm = list->images[static_cast<size_t>(image)];
      double opacity = p->opacity();
      if (item->state & TVIS_CUT) {
        p->setOpacity(0.5);
      }
      p->drawPixmap(x, top + (m_drawH - pm.height()) / 2, pm);
      p->setOpacity(opacity);
    }
    // Set whenever room was taken, even if no picture was found, because TreeListHitTest and
    // TreeListGetItemRect use the flag to find where the text begins.
    item->flags |= TIX_HASIMAGE;
    x += d->cxImage + (bGrid ? 1 : 0);
  } else {
    item->flags &= static_cast<std::uint8_t>(~TIX_HASIMAGE);
  }
  TextPart t;
  t.left = x;
  t.right = d->nColumns > 0 ? d->xColumnEdges[1] - d->xScroll
                            : std::max(static_cast<int>(d->cxClient), x + item->cxText + 8);
  t.top = top;
  t.bits = bits;
  t.back = back;
  t.bOwnText = (bits & (TIX_TEXTCOLOR << 16)) != 0;
  t.ownText = item->crText;
  t.bCaretHere = h == d->hCaret && d->nCaretColumn == 0;
  t.font = (item->state & TVIS_BOLD) ? &d->hBoldFont : &d->hFont;
  t.cxEllipsis = (item->state & TVIS_BOLD) ? d->cxEllipsisBold : d->cxEllipsis;
  int textX = DrawText(t, text, item->cxText);
  // Adding xScroll turns the window position into a list position: text drawn at 40 with a scroll
  // of 100 and a width of 200 ends at 345, including the 5 pixel margin.
  m_widest = std::max(m_widest, item->cxText + textX + d->xScroll + 5);
  p->restore();
  (void)row;
}

void Painter::DrawCell(HTREEITEM h, UINT c, UINT row, int top, COLORREF rowColor,
                       bool bHighlight) {
  QRect region = ColumnRegion(c);
  if (region.isEmpty()) {
    return;
  }
  int left = d->xColumnEdges[c] - d->xScroll;
  int right = d->xColumnEdges[c + 1] - d->xScroll;
  tagTreeListCell* cell = d->Cell(h, c);
  p->save();
  p->setClipRect(region);
  // A cell without a record is simply empty, and drawing does not create one for it.
  if (cell == nullptr) {
    Fill(left, top, right - left, m_drawH, rowColor);
    p->restore();
    return;
  }
  std::u16string text = cell->bHasText ? cell->text : std::u16string();
  int iImage = cell->iImage;
  if (cell->bCallback != 0) {
    TVITEMW asked{};
    if (!TreeListGetDispInfo(d, h, c, &asked, false)) {
      m_bStopped = true;
      p->restore();
      return;
    }
    cell = d->Cell(h, c);
    if (cell == nullptr) {
      p->restore();
      return;
    }
    if (cell->bCallback & TCB_TEXT) {
      text = (asked.pszText != nullptr && asked.pszText != LPSTR_TEXTCALLBACKW)
                 ? std::u16string(asked.pszText)
                 : std::u16string();
    }
    if (cell->bCallback & TCB_IMAGE) {
      iImage = asked.iImage;
    }
  }
  const tagTreeListItem* item = d->Item(h);
  UINT bits = (static_cast<UINT>(cell->flags) << 16) |
              (item->state & TL_ITEM_SHARED_STATE) | (cell->state & 0xFFFF);
  // Only the caret's column shows the selection; the other cells of a selected row differ by the
  // row colour alone.
  if (c != d->nCaretColumn) {
    bits &= ~TVIS_SELECTED;
  }
  if (bHighlight) {
    bits &= ~(TIX_BKCOLOR << 16);
  }
  COLORREF back = (bits & (TIX_BKCOLOR << 16)) ? cell->crBack : rowColor;
  const tagTreeListColumnData& col = d->columns[c];
  bool bCheckColumn = col.nEditMode == 6 || col.nEditMode == 7;
  HIMAGELIST list = bCheckColumn ? d->hCellCheckImages : d->hCellImages;
  int index = iImage;
  int width = d->cxCellImage;
  if (bCheckColumn) {
    UINT state = cell->state;
    // This edit flag hides the top bit of the state number, leaving 0 to 7: state 0x9000 gives
    // picture 1, not 9.
    if (col.nEditFlags & 0x20) {
      state &= ~0x8000u;
    }
    index = static_cast<int>((state >> 12) & 0xF);
    width = d->cxCellCheck;
  }
  int x = left;
  // An index of -1 reserves the image area and leaves it blank; anything lower gives the space to
  // the text.
  if (list != nullptr && index >= -1) {
    Fill(x, top, width + 2, m_drawH, back);
    QRect box(x + 1, top, width, m_drawH);
    if (list == HIMAGELIST_THEME) {
      UINT number = static_cast<UINT>(index) + ((d->dwExStyle & TVS_EX_BITCHECKBOX) ? 1 : 0);
      if (number == 1 || number == 2) {
        DrawCheckBox(box, number == 2);
      }
    } else if (index >= 0 && static_cast<size_t>(index) < list->images.size()) {
      const QPixmap& pm = list->images[static_cast<size_t>(index)];
      p->drawPixmap(x + 1, top + (m_drawH - pm.height()) / 2, pm);
    }
    cell->flags |= TIX_HASIMAGE;
    x += width + 1;
  } else {
    cell->flags &= static_cast<std::uint8_t>(~TIX_HASIMAGE);
  }
  TextPart t;
  t.left = x;
  t.right = right;
  t.top = top;
  t.bits = bits;
  t.align = col.nAlign;
  t.back = back;
  t.bOwnText = (bits & (TIX_TEXTCOLOR << 16)) != 0;
  t.ownText = cell->crText;
  t.bCaretHere = h == d->hCaret;
  t.bCell = true;
  t.font = (cell->state & TVIS_BOLD) ? &d->hBoldFont : &d->hFont;
  t.cxEllipsis = (cell->state & TVIS_BOLD) ? d->cxEllipsisBold : d->cxEllipsis;
  DrawText(t, text, cell->cxText);
  p->restore();
  (void)row;
}

// Draws one row from left to right and returns false when the item is gone or a callback failed;
// Run then stops without touching the area below.
bool Painter::DrawRow(UINT row, int top) {
  HTREEITEM h = d->pRowItems[row];
  tagTreeListItem* item = d->Item(h);
  if (item == nullptr) {
    return false;
  }
  bool bHighlight = (item->state & TVIS_SELECTED) && (d->dwExStyle & TVS_EX_FULLROWMARK);
  COLORREF highlight = d->colors[TVC_MARKODD];
  if (bHighlight && (d->dwExStyle & TVS_EX_ALTERNATECOLOR)) {
    highlight = kFullRowAlternateMark;
    ::PostMessage(g_hTreeListNotifyWnd, WM_TREELIST_SELECTION, 0, 0);
  }
  auto colorOf = [&](UINT c) {
    bool bMarked = c < d->nColumns && d->columns[c].bMarked;
    return bHighlight ? highlight : RowColor(row, bMarked);
  };
  DrawColumn0(h, row, top, colorOf(0), bHighlight);
  if (m_bStopped) {
    return false;
  }
  for (UINT c = 1; c < d->nColumns; ++c) {
    // Column edges grow to the right, so the columns after this one are out of view too.
    if (d->xColumnEdges[c] - d->xScroll > static_cast<int>(d->cxClient)) {
      break;
    }
    DrawCell(h, c, row, top, colorOf(c), bHighlight);
    if (m_bStopped) {
      return false;
    }
  }
  if (d->nColumns > 0) {
    QRect rest = ColumnRegion(d->nColumns);
    if (!rest.isEmpty()) {
      p->save();
      p->setClipRect(rest);
      Fill(rest.left(), top, rest.width(), d->nRowHeight, bHighlight ? highlight : RowColor(row, false));
      p->restore();
    }
  }
  if (d->dwExStyle & TVS_EX_ITEMLINES) {
    // Lines are drawn last so that the cell backgrounds cannot cover them.
    Fill(0, top + d->nRowHeight - 1, static_cast<int>(d->cxClient), 1, d->colors[TVC_FRAME]);
    for (UINT c = 1; c <= d->nColumns && d->nColumns > 0; ++c) {
      Fill(d->xColumnEdges[c] - d->xScroll, top, 1, d->nRowHeight, d->colors[TVC_FRAME]);
    }
  }
  return true;
}

void Painter::FillBelow(int yFrom) {
  // QRect::bottom() is the last pixel inside the area, hence the + 1.
  int h = m_paint.bottom() + 1 - yFrom;
  if (h <= 0) {
    return;
  }
  bool bAnyMarked = d->nMarkedColumns > 0 && !Grayed();
  if (!bAnyMarked || d->nColumns == 0) {
    Fill(m_paint.left(), yFrom, m_paint.width(), h, m_listBack);
    return;
  }
  for (UINT c = 0; c <= d->nColumns; ++c) {
    QRect r = ColumnRegion(c);
    if (r.isEmpty()) {
      continue;
    }
    bool bMarked = c < d->nColumns && d->columns[c].bMarked;
    Fill(r.left(), yFrom, r.width(), h, bMarked ? d->colors[TVC_COLBK] : m_listBack);
  }
}

void Painter::Run(const QRect& paint) {
  m_paint = paint;
  m_listBack = Grayed() ? d->colors[TVC_GRAYED] : d->colors[TVC_BK];
  m_drawH = d->nRowHeight - ((d->dwExStyle & TVS_EX_ITEMLINES) ? 1 : 0);
  p->setBackgroundMode(Qt::TransparentMode);
  p->setFont(d->hFont);
  int top = static_cast<int>(d->cyHeader);
  UINT end = std::min(d->nTopRow + d->nPageRows, d->nRowCount);
  bool bEnded = false;
  for (UINT row = d->nTopRow; row < end; ++row, top += d->nRowHeight) {
    if (top > paint.bottom()) {
      break;
    }
    if (top + d->nRowHeight <= paint.top()) {
      continue;
    }
    // After a stop, neither the space below nor the widest text is updated, since both would come
    // from an incomplete walk.
    if (!DrawRow(row, top)) {
      bEnded = true;
      break;
    }
  }
  if (!bEnded) {
    FillBelow(std::max(top, paint.top()));
  }
  if (m_widest != d->cxWidest && !bEnded) {
    d->cxWidest = m_widest;
    // Only a list without columns takes its scroll range from the text width.
    if (d->nColumns == 0 && m_widest != d->nHScrollMax) {
      TreeListUpdateHScroll(d);
    }
  }
}

}  // namespace

void TreeListPaint(tagTreeListData* pData, QPainter* pDC, const RECT* pRect) {
  if (pDC == nullptr) {
    return;
  }
  // Held for the whole pass, callbacks included.
  TreeListLockGuard lock(pData);
  QRect client(0, 0, static_cast<int>(pData->cxClient), static_cast<int>(pData->cyClient));
  QRect r = pRect != nullptr ? QRect(pRect->left, pRect->top, pRect->right - pRect->left,
                                     pRect->bottom - pRect->top)
                             : client;
  r = r.intersected(client);
  if (r.isEmpty()) {
    return;
  }
  pDC->save();
  pDC->setClipRect(r);
  Painter(pData, pDC).Run(r);
  pDC->restore();
}
