#pragma once
// The plain tree control the option tree and the project tree build on: a one-column
// QTreeWidget whose items carry what a tree-view item carries here (an image index, a
// selected-image index and a pointer-sized item value) and that answers hit tests with the
// tree-view flags. The window styles are the standard tree-view ones.
#include "app/controls/treelist/TreeListTypes.h"

#include <QIcon>
#include <QTreeWidget>

#include <vector>

class CTreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  // style: TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, TVS_SHOWSELALWAYS; id: the control id.
  explicit CTreeCtrl(QWidget* parent = nullptr, UINT style = 0, UINT id = 0);

  UINT GetDlgCtrlID() const { return m_id; }
  UINT GetStyle() const { return m_style; }

  // The images the items show by index (TVM_SETIMAGELIST); an index outside the list shows none.
  void SetImageList(std::vector<QIcon> images);
  const std::vector<QIcon>& GetImageList() const { return m_images; }

  // The tree's background (TVM_SETBKCOLOR), a 0x00BBGGRR value.
  void SetBkColor(COLORREF color);

  // A new item under parent (null: the top level), after the given sibling (null: last).
  QTreeWidgetItem* InsertItem(const QString& text, int image, int selectedImage,
                              QTreeWidgetItem* parent = nullptr, QTreeWidgetItem* after = nullptr);
  // Deletes the item with its subtree; null deletes every item.
  void DeleteItem(QTreeWidgetItem* item);

  static void SetItemImage(QTreeWidgetItem* item, int image, int selectedImage);
  static int GetItemImage(const QTreeWidgetItem* item);          // -1 for null
  static int GetItemSelectedImage(const QTreeWidgetItem* item);  // -1 for null
  static void SetItemData(QTreeWidgetItem* item, LPARAM data);
  static LPARAM GetItemData(const QTreeWidgetItem* item);        // 0 for null
  static void SetItemBold(QTreeWidgetItem* item, bool bold);

  // The item at a point of the viewport and the TVHT_ flags of the point (TVM_HITTEST).
  UINT HitTest(const QPoint& pt, QTreeWidgetItem** ppItem) const;

 private:
  void ShowItemImage(QTreeWidgetItem* item) const;

  std::vector<QIcon> m_images;
  UINT m_style;
  UINT m_id;
};
