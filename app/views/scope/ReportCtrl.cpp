/*
 * Keeps a list of checkable rows in step with two sources of change, the caller and the mouse. Qt
 * raises the same itemChanged signal for texts, colours and check boxes, so each row also stores
 * the check state last seen, and OnItemChanged compares the two to pick out a real check change.
 * While rows are added or moved, m_bMoving holds back the selection change and the callback. Row
 * lookups yield null outside the list, which the accessors turn into a neutral result or no
 * action.
 */
#include "app/views/scope/ReportCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/controls/treelist/TreeListColor.h"

namespace {

constexpr int kItemDataRole = Qt::UserRole;
// The check state last handled for the row; OnItemChanged takes a change for a check change only
// when the box differs from it.
constexpr int kCheckSeenRole = Qt::UserRole + 1;
// Pairs of sign texts, then radix texts; OnDoubleClicked picks with index 0 or 1, plus 2 for the
// radix.
const char* const kToggleTexts[] = {"Y", "N", "10", "16"};

// The colour mark is painted whole, also over the selection highlight.
class CColourMarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != kOsciColColour) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
  }
};

}  // namespace

CReportCtrl::CReportCtrl(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("ReportCtrl");
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  // Row order belongs to the caller: with sorting on, Qt could put a row elsewhere than where
  // MoveItem inserts it.
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  setItemDelegate(new CColourMarkDelegate(this));
  connect(this, &QTreeWidget::itemChanged, this, &CReportCtrl::OnItemChanged);
  connect(this, &QTreeWidget::itemDoubleClicked, this, &CReportCtrl::OnDoubleClicked);
}

// A row outside the list gives 0, which a caller cannot tell from a stored 0.
std::uint32_t CReportCtrl::ItemData(int row) const {
  const QTreeWidgetItem* it = Row(row);
  return it ? it->data(0, kItemDataRole).toUInt() : 0;
}

void CReportCtrl::SetItemData(int row, std::uint32_t value) {
  if (QTreeWidgetItem* it = Row(row)) it->setData(0, kItemDataRole, value);
}

void CReportCtrl::AppendRow(std::uint32_t itemData, COLORREF colour) {
  // The item is filled before it joins the tree: without a tree it raises no itemChanged, so its
  // first check mark is not reported as a user's click.
  auto* it = new QTreeWidgetItem;
  it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  it->setData(0, kItemDataRole, itemData);
  it->setData(0, kCheckSeenRole, true);
  it->setCheckState(0, Qt::Checked);
  it->setBackground(kOsciColColour, ColorRefToQColor(colour));
  for (int c = kOsciColLink; c < kOsciListColumns; ++c) it->setTextAlignment(c, Qt::AlignCenter);
  // The earlier value is put back instead of false, so that adding a row during a move would not
  // end the move's protection.
  const bool was = m_bMoving;
  m_bMoving = true;
  addTopLevelItem(it);
  m_bMoving = was;
}

// Deleting a QTreeWidgetItem also takes it out of its tree; for a row outside the list this
// deletes null, which does nothing.
void CReportCtrl::DeleteRow(int row) { delete Row(row); }

void CReportCtrl::DeleteAllRows() {
  // Painting is held until the list is empty, so the rows go in one repaint.
  setUpdatesEnabled(false);
  clear();
  setUpdatesEnabled(true);
}

void CReportCtrl::SetText(int row, int column, const std::string& text) {
  QTreeWidgetItem* it = Row(row);
  const QString q = QString::fromStdString(text);
  // Unchanged cells are not touched, so a refresh repaints only what changed.
  if (it && it->text(column) != q) it->setText(column, q);
}

std::string CReportCtrl::ItemText(int row, int column) const {
  const QTreeWidgetItem* it = Row(row);
  return it ? it->text(column).toStdString() : std::string();
}

int CReportCtrl::SelectedRow() const {
  const QList<QTreeWidgetItem*> items = selectedItems();
  return items.isEmpty() ? -1 : indexOfTopLevelItem(items.front());
}

void CReportCtrl::SelectRow(int row) {
  if (QTreeWidgetItem* it = Row(row)) {
    setCurrentItem(it);
    it->setSelected(true);
  }
}

void CReportCtrl::SetItemBkColor(int row, COLORREF colour) {
  // The value -1 becomes 0xFFFFFFFF, which no 24-bit colour equals, so it can stand for the
  // palette's base colour.
  const QBrush brush = colour == static_cast<COLORREF>(-1) ? palette().base() : QBrush(ColorRefToQColor(colour));
  const int column = columnCount() < 2 ? 0 : kOsciColColour;
  for (int r = 0; r < RowCount(); ++r) {
    // Row -1 lets every row through; any other value lets through only its own, so a row outside
    // the list colours nothing.
    if (row != -1 && r != row) continue;
    if (columnCount() < 2)
      for (int c = 0; c < columnCount(); ++c) Row(r)->setBackground(c, brush);
    else
      Row(r)->setBackground(column, brush);
  }
  viewport()->update();
}

COLORREF CReportCtrl::ItemBkColor(int row, int column) const {
  const QTreeWidgetItem* it = Row(row);
  return it ? QColorToColorRef(it->background(column).color()) : 0;
}

void CReportCtrl::SetItemTextColor(int row, int column, COLORREF colour) {
  if (QTreeWidgetItem* it = Row(row)) it->setForeground(column, ColorRefToQColor(colour));
}

int CReportCtrl::MoveItem(int from, int to) {
  if (from < 0 || from >= RowCount()) return -1;
  // The highest target is the last index, not the row count. With five rows a target of 9 becomes
  // 4, and once the row is taken out four remain, so inserting at 4 puts it at the end.
  to = std::clamp(to, 0, RowCount() - 1);
  if (to == from) return from;
  // Read before the row is taken out, because leaving the tree costs it its selection and focus.
  const int states = GetItemStates(from);
  m_bMoving = true;
  QTreeWidgetItem* it = takeTopLevelItem(from);
  insertTopLevelItem(to, it);
  SetItemStates(to, states);
  m_bMoving = false;
  return to;
}

int CReportCtrl::GetItemStates(int row) const {
  const QTreeWidgetItem* it = Row(row);
  if (!it) return 0;
  // Each pair contributes exactly one flag: a selected, checked row without the focus gives 2 + 8
  // + 0x40 = 74.
  return (it->isSelected() ? kSelected : kNotSelected) | (it->checkState(0) == Qt::Checked ? kChecked : kNotChecked) |
         (currentItem() == it ? kFocused : kNotFocused);
}

// A pair with neither flag set leaves that state as it is, and kNotFocused has no effect: the
// focus leaves a row only when another takes it.
void CReportCtrl::SetItemStates(int row, int states) {
  QTreeWidgetItem* it = Row(row);
  if (!it) return;
  // NoUpdate moves the focus alone; the selection is decided by the flags below.
  if (states & kFocused) setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
  if (states & kSelected) {
    // One row is selected at a time; a row that moved must not leave its stand-in selected.
    clearSelection();
    it->setSelected(true);
  }
  if (states & kNotSelected) it->setSelected(false);
  if (states & (kChecked | kNotChecked)) {
    const bool checked = (states & kChecked) != 0;
    it->setData(0, kCheckSeenRole, checked);
    it->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
}

bool CReportCtrl::IsChecked(int row) const {
  const QTreeWidgetItem* it = Row(row);
  return it && it->checkState(0) == Qt::Checked;
}

void CReportCtrl::FitToParent() {
  if (parentWidget()) setGeometry(parentWidget()->rect());
}

void CReportCtrl::keyPressEvent(QKeyEvent* e) {
  // The space key would toggle the focused row's check box behind the user's back.
  if (e->key() == Qt::Key_Space) {
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void CReportCtrl::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (column != 0 || !item) return;
  const bool checked = item->checkState(0) == Qt::Checked;
  if (item->data(0, kCheckSeenRole).toBool() == checked) return;  // a text, not the check box
  // Storing the mark raises itemChanged again; the nested call ends at the test above, since mark
  // and box now agree. The mark is stored before the m_bMoving test so that it stays current
  // during a move too.
  item->setData(0, kCheckSeenRole, checked);
  if (m_bMoving) return;
  // The row whose box the user clicked becomes the one selected row.
  clearSelection();
  setCurrentItem(item);
  item->setSelected(true);
  if (onCheckChanged) onCheckChanged(indexOfTopLevelItem(item), checked);
}

void CReportCtrl::OnDoubleClicked(QTreeWidgetItem* item, int column) {
  if (!item || SelectedRow() < 0 || column == kOsciColShown) return;
  const int row = indexOfTopLevelItem(item);
  const int slot = OsciItemSlot(ItemData(row));
  if (column == kOsciColSign || column == kOsciColRadix) {
    const bool sign = column == kOsciColSign;
    m_nToggleRow = row;
    m_nToggleColumn = column;
    m_nToggleSlot = slot;
    // The index is 1 unless the cell already shows the second text of its pair. "Y" gives 1 and
    // becomes "N", "N" gives 0 and becomes "Y"; "10" gives 1 and becomes "16". A blank cell counts
    // as the first text.
    m_nToggleIndex = item->text(column) != (sign ? kToggleTexts[1] : kToggleTexts[3]) ? 1 : 0;
    const char* flipped = sign ? kToggleTexts[m_nToggleIndex] : kToggleTexts[2 + m_nToggleIndex];
    item->setText(column, flipped);
    if (onFormatToggled) onFormatToggled(m_nToggleIndex, column, slot);
    return;
  }
  if (onProperties) onProperties(row, slot);
}
