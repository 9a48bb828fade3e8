#pragma once
// The tree-list's header: one section per column. It keeps no width rules of its own: every
// drag, divider double click and click is reported to the tree-list as a header notification,
// and the tree-list sets the widths it accepts (refusing a drag, clamping it live, or moving the
// neighbour's width in neighbour mode).
#include "app/controls/treelist/TreeListImageList.h"
#include "app/controls/treelist/TreeListTypes.h"

#include <QWidget>

#include <string>
#include <vector>

class TreeListWnd;

class TreeListHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr UINT kId = 1;

  TreeListHeader(TreeListWnd* owner, QWidget* parent);

  // The header-item operations; indexes beyond the count append on insertion.
  int InsertItem(int index, const HDITEMW& item);  // the new index, -1 on failure
  bool DeleteItem(int index);
  bool GetItem(int index, HDITEMW* pItem) const;
  // Changes an item; a width change is reported to the tree-list with HDN_ITEMCHANGEDW.
  bool SetItem(int index, const HDITEMW& item);
  int ItemCount() const { return static_cast<int>(m_items.size()); }
  void SetImageList(HIMAGELIST hList) { m_images = hList; update(); }

  // The item whose right divider lies under x (-1 none), and the item under x (-1 none).
  int DividerAt(int x) const;
  int ItemAt(int x) const;
  int ItemLeft(int index) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  struct Item {
    int cxy = 0;
    std::u16string text;
    int fmt = 0;
    int iImage = -1;
    LPARAM lParam = 0;
  };

  LRESULT Notify(UINT code, int index, HDITEMW* pItem);

  TreeListWnd* m_owner;
  std::vector<Item> m_items;
  HIMAGELIST m_images = nullptr;
  int m_trackItem = -1;
  int m_trackStartX = 0;
  int m_trackStartWidth = 0;
  int m_pressedItem = -1;
};
