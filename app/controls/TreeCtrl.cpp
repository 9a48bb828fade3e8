/*
 * Keeps two image indexes and a caller's value in data roles of each item and derives the icons
 * and hit-test answers from them. The stored indexes are the lasting record: SetItemImage writes
 * them and has ShowItemImage build the icon from m_images, so a new image list only needs a walk
 * over the items. HitTest measures a row from left to right as indentation, icon and text, and
 * relies on the margins here matching what the style draws.
 */
#include "app/controls/TreeCtrl.h"

#include "app/controls/panel_background.h"

#include <QFontMetrics>
#include <QPalette>

#include <functional>

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelectedImageRole = Qt::UserRole + 2;
// Room the style leaves around an item's icon and its text.
constexpr int kIconMargin = 4;
constexpr int kTextMargin = 4;

void ForEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& f) {
  f(item);
  for (int i = 0; i < item->childCount(); ++i) ForEachItem(item->child(i), f);
}

}  // namespace

CTreeCtrl::CTreeCtrl(QWidget* parent, UINT style, UINT id) : QTreeWidget(parent), m_style(style), m_id(id) {
  setColumnCount(1);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
  // Top-level items have buttons only when the tree draws its lines and buttons at the root.
  setRootIsDecorated((style & TVS_LINESATROOT) != 0 && (style & (TVS_HASBUTTONS | TVS_HASLINES)) != 0);
  if (style & TVS_SHOWSELALWAYS) {
    // The selection keeps its colours while the tree does not have the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
  }
}

void CTreeCtrl::SetImageList(std::vector<QIcon> images) {
  m_images = std::move(images);
  QTreeWidgetItem* root = invisibleRootItem();
  for (int i = 0; i < root->childCount(); ++i) {
    ForEachItem(root->child(i), [this](QTreeWidgetItem* item) { ShowItemImage(item); });
  }
}

void CTreeCtrl::SetBkColor(COLORREF color) { SetBackgroundColor(this, color); }

QTreeWidgetItem* CTreeCtrl::InsertItem(const QString& text, int image, int selectedImage,
                                       QTreeWidgetItem* parent, QTreeWidgetItem* after) {
  QTreeWidgetItem* item = nullptr;
  if (parent == nullptr) {
    item = after ? new QTreeWidgetItem(this, after) : new QTreeWidgetItem(this);
  } else {
    item = after ? new QTreeWidgetItem(parent, after) : new QTreeWidgetItem(parent);
  }
  item->setText(0, text);
  SetItemImage(item, image, selectedImage);
  return item;
}

void CTreeCtrl::DeleteItem(QTreeWidgetItem* item) {
  if (item == nullptr) {
    clear();
  } else {
    // The destructor takes the item out of its tree and deletes its children too, so pointers into
    // the subtree are dead afterwards.
    delete item;
  }
}

void CTreeCtrl::SetItemImage(QTreeWidgetItem* item, int image, int selectedImage) {
  if (item == nullptr) return;
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selectedImage);
  // An item outside a CTreeCtrl keeps its indexes but gets no icon, as there is no image list to
  // look in.
  if (auto* tree = qobject_cast<CTreeCtrl*>(item->treeWidget())) tree->ShowItemImage(item);
}

// An item whose image was never set reads 0, not -1, because an empty QVariant converts to 0.
int CTreeCtrl::GetItemImage(const QTreeWidgetItem* item) {
  return item ? item->data(0, kImageRole).toInt() : -1;
}

int CTreeCtrl::GetItemSelectedImage(const QTreeWidgetItem* item) {
  return item ? item->data(0, kSelectedImageRole).toInt() : -1;
}

void CTreeCtrl::SetItemData(QTreeWidgetItem* item, LPARAM data) {
  if (item) item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
}

LPARAM CTreeCtrl::GetItemData(const QTreeWidgetItem* item) {
  return item ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
}

void CTreeCtrl::SetItemBold(QTreeWidgetItem* item, bool bold) {
  if (item == nullptr) return;
  // Starts from the item's own font, if it has one, so that its other settings survive; otherwise
  // only the weight is set and the rest still comes from the tree.
  QFont f = item->data(0, Qt::FontRole).isValid() ? item->font(0) : QFont();
  f.setBold(bold);
  item->setFont(0, f);
}

// The selected image shows while the item is selected, as in a tree view.
void CTreeCtrl::ShowItemImage(QTreeWidgetItem* item) const {
  auto imageAt = [this](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_images.size() ? m_images[index] : QIcon();
  };
  const int image = GetItemImage(item);
  const int selectedImage = GetItemSelectedImage(item);
  QIcon icon = imageAt(image);
  if (selectedImage != image) {
    QIcon selected = imageAt(selectedImage);
    // icon is a copy, so the added pixmap does not touch m_images. A selected index outside the
    // list adds nothing, and the normal image then serves both states.
    if (!selected.isNull()) icon.addPixmap(selected.pixmap(iconSize()), QIcon::Selected);
  }
  item->setIcon(0, icon);
}

UINT CTreeCtrl::HitTest(const QPoint& pt, QTreeWidgetItem** ppItem) const {
  if (ppItem) *ppItem = nullptr;
  const QRect area = viewport()->rect();
  UINT outside = 0;
  if (pt.y() < area.top()) outside |= TVHT_ABOVE;
  // bottom() and right() are the last pixels inside: for a viewport 100 high bottom() is 99, so y
  // = 100 is already below.
  if (pt.y() > area.bottom()) outside |= TVHT_BELOW;
  if (pt.x() < area.left()) outside |= TVHT_TOLEFT;
  if (pt.x() > area.right()) outside |= TVHT_TORIGHT;
  if (outside) return outside;
  QTreeWidgetItem* item = itemAt(pt);
  if (item == nullptr) return TVHT_NOWHERE;
  if (ppItem) *ppItem = item;
  // The item's rectangle starts after its indentation; the last indentation step holds the
  // expand button of an item that shows one.
  const QRect rect = visualItemRect(item);
  if (pt.x() < rect.left()) {
    const bool bButton = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    const bool bStep = item->parent() != nullptr || rootIsDecorated();
    // With rect.left() 40 and an indentation of 20, x from 20 to 39 is the button and x below 20
    // is plain indentation.
    return bButton && bStep && pt.x() >= rect.left() - indentation() ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  }
  int x = rect.left();
  if (!item->icon(0).isNull()) {
    x += iconSize().width() + kIconMargin;
    if (pt.x() < x) return TVHT_ONITEMICON;
  }
  // resolve() takes what the item's font leaves unset from the tree's font, so a bold item is
  // measured as bold text.
  const QFont f = item->data(0, Qt::FontRole).isValid() ? item->font(0).resolve(font()) : font();
  // With rect.left() 40, a 16-pixel icon and text 50 wide, the icon part ends before 60 and the
  // label before 60 + 50 + 8 = 118.
  const int textWidth = QFontMetrics(f).horizontalAdvance(item->text(0)) + 2 * kTextMargin;
  return pt.x() < x + textWidth ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
}
