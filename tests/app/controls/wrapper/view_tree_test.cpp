// The project tree control: panel background, items with images and values, and the tree-view
// hit test the option tree relies on.
#include "treelist_fixture.h"

#include "app/controls/ViewTree.h"
#include "app/controls/panel_background.h"

#include <QApplication>

namespace {

// Exercises the tree control on its own: the colours it paints, the order and data of its items,
// and which part of a row a point falls on. ViewTreeTest supplies an empty tree with fifteen
// images; the painting tests grab the widget into an image and read single pixels, while the hit
// test needs the tree shown and expanded so that rows have real positions. Two tests stand apart
// from the fixture, one for the panel background on a plain widget and one for the style bits
// given to the constructor.
const QColor kPanel(0xDC, 0xEB, 0xFF);  // 0xFFEBDC as 0x00BBGGRR

std::vector<QIcon> Images(int n) {
  std::vector<QIcon> out;
  for (int i = 0; i < n; ++i) {
    QPixmap pm(16, 16);
    pm.fill(QColor::fromHsv(i * 40, 255, 255));
    out.emplace_back(pm);
  }
  return out;
}

class ViewTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = std::make_unique<CViewTree>(nullptr, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                       1029);
    tree->resize(240, 300);
    tree->SetImageList(Images(15));
  }
  std::unique_ptr<CViewTree> tree;
};

TEST_F(ViewTreeTest, PaintsOnThePanelColour) {
  EXPECT_EQ(tree->GetDlgCtrlID(), 1029u);
  tree->show();
  QApplication::processEvents();
  QImage shot = tree->viewport()->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // The tree is still empty, so a point 5 pixels above the bottom edge can show nothing but
  // background.
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 5), kPanel);
  // The pane's own TVM_SETBKCOLOR with another colour is followed as well.
  tree->SetBkColor(0x00FF00);
  // grab paints the viewport afresh, so no event processing is needed to see the new colour.
  shot = tree->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 5), QColor(0, 0xFF, 0));
}

TEST(PanelBackground, FillsAPlainWidget) {
  QWidget w;
  w.resize(50, 40);
  SetPanelBackground(&w);
  EXPECT_TRUE(w.autoFillBackground());
  QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.pixelColor(25, 20), kPanel);
}

TEST_F(ViewTreeTest, ItemsKeepTheirOrderImagesValuesAndBoldness) {
  QTreeWidgetItem* root = tree->InsertItem("Project", 0, 0);
  CTreeCtrl::SetItemBold(root, true);
  QTreeWidgetItem* a = tree->InsertItem("A", 5, 5, root);
  QTreeWidgetItem* c = tree->InsertItem("C", 5, 5, root);
  // C already follows A, so naming A as the predecessor has to put B between them and not at the
  // end.
  QTreeWidgetItem* b = tree->InsertItem("B", 5, 5, root, a);  // after A
  ASSERT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->child(0), a);
  EXPECT_EQ(root->child(1), b);
  EXPECT_EQ(root->child(2), c);
  EXPECT_TRUE(root->font(0).bold());
  EXPECT_FALSE(a->font(0).bold());

  // The value needs 37 bits, so it would come back changed if the item data were cut to 32.
  CTreeCtrl::SetItemData(b, 0x1234567890LL);
  EXPECT_EQ(CTreeCtrl::GetItemData(b), 0x1234567890LL);
  // A null item is allowed in the getters and gives 0 for the data, but -1 for the image, where 0
  // is a valid index.
  EXPECT_EQ(CTreeCtrl::GetItemData(nullptr), 0);

  CTreeCtrl::SetItemImage(c, 3, 14);
  EXPECT_EQ(CTreeCtrl::GetItemImage(c), 3);
  EXPECT_EQ(CTreeCtrl::GetItemSelectedImage(c), 14);
  EXPECT_FALSE(c->icon(0).isNull());
  EXPECT_EQ(CTreeCtrl::GetItemImage(nullptr), -1);
  // An image outside the list shows none.
  CTreeCtrl::SetItemImage(c, 15, 15);
  EXPECT_TRUE(c->icon(0).isNull());
  // Fifteen images make 0 to 14 valid, so 15 had no icon. The item keeps the number all the same,
  // and a list of sixteen shows it without another SetItemImage.
  tree->SetImageList(Images(16));  // a larger list shows it
  EXPECT_FALSE(c->icon(0).isNull());

  tree->DeleteItem(a);
  EXPECT_EQ(root->childCount(), 2);
  // Null stands for the whole tree: the root goes with its children, and all item pointers of this
  // test are dead afterwards.
  tree->DeleteItem(nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ViewTreeTest, HitTestGivesTheTreeViewParts) {
  QTreeWidgetItem* root = tree->InsertItem("Project", 0, 0);
  QTreeWidgetItem* drive = tree->InsertItem("Drive", 5, 5, root);
  // Has neither an image nor children, for the two special cases after the loop.
  QTreeWidgetItem* plain = tree->InsertItem("No image here", -1, -1, root);
  // Gives the drive a child, without which it would have no button to hit.
  tree->InsertItem("Group", 3, 3, drive);
  tree->expandAll();
  tree->show();
  QApplication::processEvents();

  const QRect r = tree->visualItemRect(drive);
  QTreeWidgetItem* hit = nullptr;
  struct Probe {
    QPoint pt;
    UINT flags;
  };
  // The probes run from left to right across one row. The item's rectangle starts after the
  // indentation, so the button and indent probes lie left of it. Inside it come 16 pixels of icon
  // and a gap of 4, so the label probe at 26 is 6 pixels into the text.
  const Probe probes[] = {
      {QPoint(r.left() - tree->indentation() / 2, r.center().y()), TVHT_ONITEMBUTTON},
      {QPoint(r.left() - tree->indentation() - 2, r.center().y()), TVHT_ONITEMINDENT},
      {QPoint(r.left() + 8, r.center().y()), TVHT_ONITEMICON},
      {QPoint(r.left() + 16 + 4 + 6, r.center().y()), TVHT_ONITEMLABEL},
      {QPoint(r.right() - 2, r.center().y()), TVHT_ONITEMRIGHT},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.flags);
    EXPECT_EQ(tree->HitTest(p.pt, &hit), p.flags);
    EXPECT_EQ(hit, drive);
  }
  // Without an image the label starts at once; an item without children has no button.
  const QRect q = tree->visualItemRect(plain);
  // Only 4 pixels in, where a row with an image would still be on its icon.
  EXPECT_EQ(tree->HitTest(QPoint(q.left() + 4, q.center().y()), &hit), static_cast<UINT>(TVHT_ONITEMLABEL));
  EXPECT_EQ(tree->HitTest(QPoint(q.left() - tree->indentation() / 2, q.center().y()), &hit),
            static_cast<UINT>(TVHT_ONITEMINDENT));
  // Below the last item and outside the viewport.
  const QRect vp = tree->viewport()->rect();
  EXPECT_EQ(tree->HitTest(QPoint(10, vp.bottom() - 2), &hit), static_cast<UINT>(TVHT_NOWHERE));
  // A miss also clears the item from the probe before, so a caller need not reset it.
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(tree->HitTest(QPoint(10, -3), &hit), static_cast<UINT>(TVHT_ABOVE));
  EXPECT_EQ(tree->HitTest(QPoint(10, vp.bottom() + 3), &hit), static_cast<UINT>(TVHT_BELOW));
  EXPECT_EQ(tree->HitTest(QPoint(-1, 10), &hit), static_cast<UINT>(TVHT_TOLEFT));
  // QRect's right is the last pixel inside, so one more is the first outside.
  EXPECT_EQ(tree->HitTest(QPoint(vp.right() + 1, 10), &hit), static_cast<UINT>(TVHT_TORIGHT));
}

TEST(TreeCtrlStyle, TopLevelButtonsOnlyWithLinesAtRoot) {
  CTreeCtrl withRoot(nullptr, TVS_HASBUTTONS | TVS_LINESATROOT);
  CTreeCtrl without(nullptr, TVS_HASBUTTONS);
  EXPECT_TRUE(withRoot.rootIsDecorated());
  // The button style alone is not enough: without lines at the root, top-level items get no expand
  // button.
  EXPECT_FALSE(without.rootIsDecorated());
  EXPECT_TRUE(without.isHeaderHidden());
}

}  // namespace
