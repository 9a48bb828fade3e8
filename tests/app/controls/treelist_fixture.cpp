/*
 * Supplies what the tree list tests run on: a Qt application for the whole run, a parent window
 * that logs what the control sends it, and helpers that turn short calls into window messages. A
 * notification reaches the parent as WM_NOTIFY, is copied into notices and events, and is then
 * answered by the handler a test has set for its code, or with 0. TreeListTest drives a control
 * through messages alone, while ShownTreeList shows it in an active window so that real mouse and
 * key events can be sent. In both, the parent owns the control, so the control must be questioned
 * before the parent is destroyed.
 */
#include "treelist_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

namespace {

// Widgets need an application object for the whole test run.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because QApplication keeps references to argc and argv, which must stay valid for as
    // long as it lives.
    static int argc = 1;
    static char name[] = "test_controls";
    static char* argv[] = {name, nullptr};
    // Headless, whatever the test runner's environment says.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
      // Qt reads this variable when the application object is built, so it must be set before
      // that. A platform already named there is kept.
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // If an application exists already, m_app stays null and TearDown destroys nothing.
    if (QApplication::instance() == nullptr) {
      m_app = std::make_unique<QApplication>(argc, argv);
    }
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

// Runs during static initialisation and so before the tests start. GoogleTest takes ownership of
// the environment and deletes it, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

RecordingParent::RecordingParent() {
  OnMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    Notice n;
    n.code = hdr->code;
    n.hwndFrom = hdr->hwndFrom;
    n.idFrom = hdr->idFrom;
    // Notification codes are negative numbers stored as unsigned, which keeps their order: -460 is
    // the lower end and -400 the upper one.
    bool bTreeView = hdr->code >= static_cast<UINT>(-460) && hdr->code <= static_cast<UINT>(-400);
    // The mouse codes run from NM_RDBLCLK (-6) to NM_CLICK (-2). NM_RETURN (-4) lies between them
    // but is a key, so it is taken out.
    bool bMouse = hdr->code >= NM_RDBLCLK && hdr->code <= NM_CLICK && hdr->code != NM_RETURN;
    if (bTreeView || bMouse) {
      // Each record is read as what it is: the short ones end long before NMTREEVIEWW would.
      const TVITEMW* item = nullptr;
      if (hdr->code == TVN_GETDISPINFOW || hdr->code == TVN_SETDISPINFOW ||
          hdr->code == TVN_BEGINLABELEDITW || hdr->code == TVN_ENDLABELEDITW) {
        item = &reinterpret_cast<NMTVDISPINFOW*>(hdr)->item;
      } else if (hdr->code == TLN_EDITREQUEST) {
        item = &reinterpret_cast<NMTREELISTEDIT*>(hdr)->item;
      } else if (hdr->code == TLN_ITEMTOOLTIP) {
        item = &reinterpret_cast<NMTREELISTTIP*>(hdr)->item;
      }
      if (item != nullptr) {
        n.hNew = item->hItem;
        n.stateNew = item->state;
        // The control passes a column number in cChildren, so this is no count of children.
        n.columnNew = item->cChildren;
      } else if (hdr->code != TVN_KEYDOWN) {
        // The remaining codes carry the full record with old and new item. TVN_KEYDOWN is left out
        // above because its record is shorter and has no items to read.
        auto* tv = reinterpret_cast<NMTREEVIEWW*>(hdr);
        n.action = tv->action;
        n.hOld = tv->itemOld.hItem;
        n.hNew = tv->itemNew.hItem;
        n.stateOld = tv->itemOld.state;
        n.stateNew = tv->itemNew.state;
        n.columnNew = tv->itemNew.cChildren;
        n.pt = tv->ptDrag;
      }
    } else if (hdr->code >= HDN_TRACKW && hdr->code <= HDN_ITEMCHANGEDW) {
      // HDN_TRACKW (-328) is the lowest and HDN_ITEMCHANGEDW (-321) the highest code of this
      // range, which covers clicks, tracking and divider double clicks.
      n.headerItem = reinterpret_cast<NMHEADERW*>(hdr)->iItem;
    }
    // Logged before the handler runs, so the notice is already in the list when the handler causes
    // further ones, and the order of arrival is kept.
    notices.push_back(n);
    events.push_back("notify:" + std::to_string(static_cast<int>(hdr->code)));
    auto it = answer.find(hdr->code);
    return it != answer.end() ? it->second(hdr) : 0;
  });
}

// Qt hands a key to the parent when the child ignores it, so an entry here means that the control
// let the key through. Accepting it stops it from going further up.
void RecordingParent::keyPressEvent(QKeyEvent* e) {
  events.push_back("key:" + std::to_string(e->key()));
  e->accept();
}

std::vector<UINT> RecordingParent::Codes() const {
  std::vector<UINT> out;
  for (const Notice& n : notices) {
    out.push_back(n.code);
  }
  return out;
}

int RecordingParent::Count(UINT code) const {
  int n = 0;
  for (const Notice& x : notices) {
    n += x.code == code ? 1 : 0;
  }
  return n;
}

void RecordingParent::contextMenuEvent(QContextMenuEvent* e) {
  ++contextMenus;
  events.push_back("contextmenu");
  e->accept();
}

// May be called again within a test to get a control with another style. The old control's lock
// check comes first, since resetting the parent destroys that control and leaves the tree pointer
// invalid until the new one is made.
void TreeListTest::Make(UINT style, int w, int h) {
  if (parent) {
    EXPECT_EQ(tree->LockViolations(), 0);
  }
  parent.reset();
  parent = std::make_unique<RecordingParent>();
  tree = new TreeListWnd(parent.get(), style, kId);
  Resize(w, h);
}

void TreeListTest::TearDown() {
  EXPECT_EQ(tree->LockViolations(), 0);
  parent.reset();
}

HTREEITEM TreeListTest::Insert(HTREEITEM parentItem, HTREEITEM after, const std::u16string& text,
                               LPARAM lParam, UINT extraMask, UINT state) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parentItem;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | extraMask;
  ins.item.pszText = const_cast<LPWSTR>(text.c_str());
  ins.item.lParam = lParam;
  ins.item.state = state;
  // The state doubles as its own mask, so only the bits given are set. They take effect only if
  // the caller adds TVIF_STATE through extraMask.
  ins.item.stateMask = state;
  return static_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

int TreeListTest::AddColumn(UINT index, int width, int minWidth, int fmt,
                            const std::u16string& text) {
  // As the hosts' wrapper describes a column: a negative width -s is a variable share s.
  tagTreeListColumn col{};
  // The record wants a writable pointer, so it gets a copy, which lives until the message has
  // returned.
  std::u16string copy = text;
  if (!text.empty()) {
    col.mask |= TLCF_TEXT;
    col.pszText = copy.data();
    col.cchTextMax = 256;
  }
  if (fmt >= 0) {
    col.mask |= TLCF_FMT | TLCF_MARK;
    col.fmt = fmt;
  }
  // 0x8000 stands for no minimum. A test on the sign would not do, as negative minimums have a
  // meaning of their own.
  if (minWidth != 0x8000) {
    col.mask |= TLCF_MINWIDTH;
    col.cxMin = minWidth;
  }
  if (width >= 0) {
    col.mask |= TLCF_WIDTH;
    col.cx = width;
  } else {
    col.mask |= TLCF_VWIDTH;
    // A width of -2 is sent as a share of 2; 0 counts as a fixed width.
    col.cx = -width;
  }
  return static_cast<int>(Send(TLM_INSERTCOLUMN, index, reinterpret_cast<LPARAM>(&col)));
}

bool SetCellTextOf(TreeListWnd* tree, HTREEITEM h, UINT column, const std::u16string& text) {
  TVITEMW it{};
  it.mask = TLIF_COLUMN | TVIF_TEXT;
  it.hItem = h;
  it.cChildren = static_cast<int>(column);
  it.pszText = const_cast<LPWSTR>(text.c_str());
  it.cchTextMax = 256;
  return tree->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)) != 0;
}

bool TreeListTest::SetCellText(HTREEITEM h, UINT column, const std::u16string& text) {
  return SetCellTextOf(tree, h, column, text);
}

std::u16string TreeListTest::Text(HTREEITEM h, UINT column) {
  TVITEMW it{};
  it.mask = TLIF_TEXTPTR | TLIF_COLUMN | TVIF_TEXT;
  it.hItem = h;
  it.cChildren = static_cast<int>(column);
  if (Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) == 0 || it.pszText == nullptr) {
    return u"<none>";
  }
  return it.pszText;
}

std::vector<HTREEITEM> TreeListTest::Children(HTREEITEM parentItem) {
  std::vector<HTREEITEM> out;
  // Follows the sibling links from the first child, so the result is in display order and is empty
  // for an item without children.
  for (auto h = static_cast<HTREEITEM>(Next(TVGN_CHILD, parentItem)); h != 0;
       h = static_cast<HTREEITEM>(Next(TVGN_NEXT, h))) {
    out.push_back(h);
  }
  return out;
}

std::vector<HTREEITEM> TreeListTest::Rows() {
  std::vector<HTREEITEM> out;
  auto n = static_cast<UINT>(Send(TLM_GETROWCOUNT));
  for (UINT r = 0; r < n; ++r) {
    out.push_back(static_cast<HTREEITEM>(Send(TLM_GETITEMOFROW, 0, r)));
  }
  return out;
}

HTREEITEM InsertText(TreeListWnd* tree, HTREEITEM parentItem, const std::u16string& text) {
  TVINSERTSTRUCTW ins{};
  ins.hParent = parentItem;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<LPWSTR>(text.c_str());
  return static_cast<HTREEITEM>(
      tree->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
}

// Returns false if the window is not exposed or activated in time; callers must then not send
// events. The window handle is fetched only after show, because the native window does not exist
// earlier.
bool ShownTreeList::Show(UINT style, UINT id, QSize hostSize, QRect geometry) {
  host = std::make_unique<RecordingParent>();
  host->resize(hostSize);
  tree = new TreeListWnd(host.get(), style, id);
  tree->setGeometry(geometry);
  host->show();
  if (!QTest::qWaitForWindowExposed(host.get())) {
    return false;
  }
  host->activateWindow();
  window = host->windowHandle();
  if (!QTest::qWaitForWindowActive(host.get()) || window == nullptr) {
    return false;
  }
  // The application drops a move to where the mouse already is, which may be where an earlier
  // test left it; the mouse starts in a corner no test uses.
  QTest::mouseMove(window, QPoint(hostSize.width() - 1, hostSize.height() - 1));
  // Two different points, so at least one of the moves is a real change wherever the mouse was
  // before.
  QTest::mouseMove(window, QPoint(0, hostSize.height() - 1));
  return true;
}

void ShownTreeList::AddColumns(std::initializer_list<int> widths) {
  for (int w : widths) {
    tagTreeListColumn col{};
    col.mask = TLCF_WIDTH;
    col.cx = w;
    // Index 99 is past the end and appends, so the columns keep the order of the list.
    Send(TLM_INSERTCOLUMN, 99, reinterpret_cast<LPARAM>(&col));
  }
}

void ShownTreeList::SetCell(HTREEITEM h, UINT column, const std::u16string& text) {
  SetCellTextOf(tree, h, column, text);
}
