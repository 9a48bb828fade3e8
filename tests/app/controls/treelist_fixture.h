#pragma once
// A tree-list under a parent that records every notification and may answer or call back.
#include "app/controls/WinMessageEvent.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One notification as the parent saw it.
struct Notice {
  UINT code = 0;
  UINT action = 0;
  HTREEITEM hOld = 0;
  HTREEITEM hNew = 0;
  UINT stateOld = 0;
  UINT stateNew = 0;
  int columnNew = 0;
  POINT pt{};
  HWND hwndFrom = nullptr;
  std::uintptr_t idFrom = 0;
  int headerItem = -1;
};

class RecordingParent : public WinMessageHost<QWidget> {
 public:
  RecordingParent();

  std::vector<Notice> notices;
  // Answers per notification code; the default answer is 0.
  std::map<UINT, std::function<LRESULT(NMHDR*)>> answer;
  std::vector<std::string> events;  // "notify:<code>", "contextmenu", "key:<Qt key>"
  int contextMenus = 0;

  std::vector<UINT> Codes() const;
  int Count(UINT code) const;
  void Clear() {
    notices.clear();
    events.clear();
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// Inserts a text item as the last child of a parent (TVI_ROOT for the top level).
HTREEITEM InsertText(TreeListWnd* tree, HTREEITEM parentItem, const std::u16string& text);
// Sets the text of a cell (column 0: the item); false when the control refused.
bool SetCellTextOf(TreeListWnd* tree, HTREEITEM h, UINT column, const std::u16string& text);

class QWindow;

// A tree-list in a shown, active window, for tests that drive it with real input.
class ShownTreeList {
 protected:
  // A fresh control in a fresh window; false when the window did not become active.
  bool Show(UINT style, UINT id, QSize hostSize, QRect geometry);
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return tree->SendMessage(msg, w, l); }
  const tagTreeListData& D() const { return *tree->Data(); }
  void AddColumns(std::initializer_list<int> widths);
  void SetCell(HTREEITEM h, UINT column, const std::u16string& text);

  std::unique_ptr<RecordingParent> host;
  TreeListWnd* tree = nullptr;
  QWindow* window = nullptr;
};

class TreeListTest : public ::testing::Test {
 protected:
  static constexpr UINT kId = 123;

  void SetUp() override { Make(0); }
  void TearDown() override;

  // A fresh control with the given window style, sized to w x h without being shown.
  void Make(UINT style, int w = 400, int h = 200);

  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return tree->SendMessage(msg, wParam, lParam);
  }
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const std::u16string& text,
                   LPARAM lParam = 0, UINT extraMask = 0, UINT state = 0);
  int AddColumn(UINT index, int width, int minWidth = 0x8000, int fmt = -1,
                const std::u16string& text = u"");
  bool SetCellText(HTREEITEM h, UINT column, const std::u16string& text);
  std::u16string Text(HTREEITEM h, UINT column = 0);
  UINT State(HTREEITEM h) { return static_cast<UINT>(Send(TVM_GETITEMSTATE, h)); }
  LRESULT Next(UINT code, HTREEITEM h) { return Send(TVM_GETNEXTITEM, code, h); }
  std::vector<HTREEITEM> Children(HTREEITEM parent);
  std::vector<HTREEITEM> Rows();
  bool Expand(HTREEITEM h, UINT code = TVE_EXPAND) { return Send(TVM_EXPAND, code, h) != 0; }
  void Resize(int w, int h) { Send(WM_SIZE, 0, MAKELPARAM(w, h)); }
  const tagTreeListData& D() const { return *tree->Data(); }

  std::unique_ptr<RecordingParent> parent;
  TreeListWnd* tree = nullptr;
};
