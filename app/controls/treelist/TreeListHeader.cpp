/*
 * Draws the row of column headings and turns mouse actions on it into header notifications, which
 * the owning tree-list answers. The headings sit in one list from left to right, and their
 * positions are not stored but summed up from the widths whenever they are needed. A divider drag
 * runs from press through move to release and only reports proposed widths; the stored width
 * changes when SetItem is called. The tracked and the pressed index carry the state between these
 * mouse events.
 */
#include "app/controls/treelist/TreeListHeader.h"

#include "app/controls/treelist/TreeListWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// How far from a divider a press still grabs it.
constexpr int kDividerGrip = 4;
}  // namespace

TreeListHeader::TreeListHeader(TreeListWnd* owner, QWidget* parent)
    : QWidget(parent), m_owner(owner) {
  // Without tracking, Qt sends move events only while a button is down, and the cursor could not
  // change over a divider.
  setMouseTracking(true);
  // A click on the header leaves the focus where it is, so it does not end an open cell edit
  // through a focus loss.
  setFocusPolicy(Qt::NoFocus);
}

namespace {

// Copies only the fields named in the mask. A negative width becomes 0 and a null text an empty
// one. Returns whether the width differs from before.
template <class Item>
bool ApplyFields(Item& it, const HDITEMW& item) {
  bool bWidthChanged = false;
  if (item.mask & HDI_WIDTH) {
    int w = item.cxy < 0 ? 0 : item.cxy;
    bWidthChanged = w != it.cxy;
    it.cxy = w;
  }
  if (item.mask & HDI_TEXT) {
    it.text = item.pszText != nullptr ? std::u16string(item.pszText) : std::u16string();
  }
  if (item.mask & HDI_FORMAT) {
    it.fmt = item.fmt;
  }
  if (item.mask & HDI_IMAGE) {
    it.iImage = item.iImage;
  }
  if (item.mask & HDI_LPARAM) {
    it.lParam = item.lParam;
  }
  return bWidthChanged;
}

}  // namespace

int TreeListHeader::InsertItem(int index, const HDITEMW& item) {
  Item it;
  ApplyFields(it, item);
  // An index outside the list appends the item; the return value tells where it really went.
  if (index < 0 || index > ItemCount()) {
    index = ItemCount();
  }
  m_items.insert(m_items.begin() + index, std::move(it));
  update();
  return index;
}

bool TreeListHeader::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) {
    return false;
  }
  m_items.erase(m_items.begin() + index);
  if (m_trackItem >= ItemCount()) {
    m_trackItem = -1;
  }
  // The indexes have shifted, so the pending press is dropped and the next release does not report
  // a click on the wrong item.
  m_pressedItem = -1;
  update();
  return true;
}

bool TreeListHeader::GetItem(int index, HDITEMW* pItem) const {
  if (index < 0 || index >= ItemCount() || pItem == nullptr) {
    return false;
  }
  const Item& it = m_items[index];
  if (pItem->mask & HDI_WIDTH) {
    pItem->cxy = it.cxy;
  }
  if (pItem->mask & HDI_FORMAT) {
    pItem->fmt = it.fmt;
  }
  if (pItem->mask & HDI_IMAGE) {
    pItem->iImage = it.iImage;
  }
  if (pItem->mask & HDI_LPARAM) {
    pItem->lParam = it.lParam;
  }
  if ((pItem->mask & HDI_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
    // The buffer size includes the end mark: with room for 8, at most 7 characters are copied.
    std::size_t n = std::min<std::size_t>(it.text.size(), pItem->cchTextMax - 1);
    std::copy_n(it.text.data(), n, pItem->pszText);
    pItem->pszText[n] = 0;
  }
  return true;
}

bool TreeListHeader::SetItem(int index, const HDITEMW& item) {
  if (index < 0 || index >= ItemCount()) {
    return false;
  }
  Item& it = m_items[index];
  bool bWidthChanged = ApplyFields(it, item);
  update();
  // Sent only after the item holds its new width, so the receiver already reads the new value.
  // Setting the same width again sends nothing, which keeps an answering SetItem from going round
  // in circles.
  if (bWidthChanged) {
    HDITEMW changed{};
    changed.mask = HDI_WIDTH;
    changed.cxy = it.cxy;
    Notify(HDN_ITEMCHANGEDW, index, &changed);
  }
  return true;
}

int TreeListHeader::ItemLeft(int index) const {
  int x = 0;
  // An index past the end gives the total width of all items.
  for (int i = 0; i < index && i < ItemCount(); ++i) {
    x += m_items[i].cxy;
  }
  return x;
}

int TreeListHeader::DividerAt(int x) const {
  // The rightmost divider within reach wins, so that a column dragged to width 0 can be
  // pulled open again.
  int found = -1;
  // With widths 100, 0 and 50 the dividers lie at 100, 100 and 150. A press at 102 reaches the
  // first two, and the later one, index 1, is returned.
  int right = 0;
  for (int i = 0; i < ItemCount(); ++i) {
    right += m_items[i].cxy;
    if (x >= right - kDividerGrip && x <= right + kDividerGrip) {
      found = i;
    }
  }
  return found;
}

int TreeListHeader::ItemAt(int x) const {
  int left = 0;
  for (int i = 0; i < ItemCount(); ++i) {
    int right = left + m_items[i].cxy;
    // The right edge belongs to the next item, so an item of width 0 is not hit. Behind the last
    // item the result is -1.
    if (x >= left && x < right) {
      return i;
    }
    left = right;
  }
  return -1;
}

LRESULT TreeListHeader::Notify(UINT code, int index, HDITEMW* pItem) {
  // The structure lives on the stack, so the receiver may use it only during the call. The owner's
  // answer is returned; mousePressEvent reads it as a refusal.
  NMHEADERW nm{};
  nm.hdr.hwndFrom = HandleOfObject(this);
  nm.hdr.idFrom = kId;
  nm.hdr.code = code;
  nm.iItem = index;
  nm.iButton = 0;
  nm.pitem = pItem;
  return m_owner->SendMessage(WM_NOTIFY, kId, reinterpret_cast<LPARAM>(&nm));
}

void TreeListHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  int left = 0;
  for (int i = 0; i < ItemCount(); ++i) {
    const Item& it = m_items[i];
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = QRect(left, 0, it.cxy, height());
    opt.section = i;
    opt.text = QString::fromStdU16String(it.text);
    switch (it.fmt & HDF_JUSTIFYMASK) {
      case HDF_RIGHT:
        opt.textAlignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
      case HDF_CENTER:
        opt.textAlignment = Qt::AlignCenter;
        break;
      default:
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    }
    // HIMAGELIST_THEME is a marker and not a real list, so it has to be ruled out before the
    // images are accessed.
    if (m_images != nullptr && m_images != HIMAGELIST_THEME && it.iImage >= 0 &&
        it.iImage < static_cast<int>(m_images->images.size())) {
      opt.icon = QIcon(m_images->images[it.iImage]);
    }
    opt.state |= (i == m_pressedItem) ? QStyle::State_Sunken : QStyle::State_Raised;
    if (it.cxy > 0) {
      style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    left += it.cxy;
  }
  if (left < width()) {
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = QRect(left, 0, width() - left, height());
    style()->drawControl(QStyle::CE_HeaderEmptyArea, &opt, &p, this);
  }
}

void TreeListHeader::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    return;
  }
  int x = static_cast<int>(e->position().x());
  int divider = DividerAt(x);
  if (divider >= 0) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = m_items[divider].cxy;
    if (Notify(HDN_BEGINTRACKW, divider, &item) != 0) {
      return;  // the tree-list refused the drag
    }
    // The handler may have removed items during the notification, so the index is checked again
    // before the drag starts.
    if (divider < ItemCount()) {
      m_trackItem = divider;
      m_trackStartX = x;
      m_trackStartWidth = m_items[divider].cxy;
    }
    return;
  }
  m_pressedItem = ItemAt(x);
  update();
}

void TreeListHeader::mouseMoveEvent(QMouseEvent* e) {
  int x = static_cast<int>(e->position().x());
  if (m_trackItem >= 0 && m_trackItem < ItemCount()) {
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    // Computed from the start of the drag and not from the last move, so clamping leaves no error
    // behind. A width of 80 pressed at 200 and moved to 185 gives 65.
    item.cxy = std::max(0, m_trackStartWidth + x - m_trackStartX);
    Notify(HDN_TRACKW, m_trackItem, &item);
    return;
  }
  setCursor(DividerAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TreeListHeader::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    return;
  }
  int x = static_cast<int>(e->position().x());
  if (m_trackItem >= 0) {
    int index = m_trackItem;
    // Ended before the notification, so that the owner's handler finds no drag in progress.
    m_trackItem = -1;
    if (index < ItemCount()) {
      HDITEMW item{};
      item.mask = HDI_WIDTH;
      item.cxy = std::max(0, m_trackStartWidth + x - m_trackStartX);
      Notify(HDN_ENDTRACKW, index, &item);
    }
    return;
  }
  int pressed = m_pressedItem;
  m_pressedItem = -1;
  update();
  // A click counts only if the button is released over the item it was pressed on; moving off
  // cancels it.
  if (pressed >= 0 && pressed == ItemAt(x)) {
    Notify(HDN_ITEMCLICKW, pressed, nullptr);
  }
}

void TreeListHeader::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    return;
  }
  int x = static_cast<int>(e->position().x());
  int divider = DividerAt(x);
  if (divider >= 0) {
    Notify(HDN_DIVIDERDBLCLICKW, divider, nullptr);
    return;
  }
  int index = ItemAt(x);
  if (index >= 0) {
    // Qt sends the double click in place of the second press. Marking the item as pressed lets the
    // release that follows report HDN_ITEMCLICKW as well.
    m_pressedItem = index;
    Notify(HDN_ITEMDBLCLICKW, index, nullptr);
  }
}
