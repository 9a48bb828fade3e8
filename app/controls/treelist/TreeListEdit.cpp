// In-place editing of cells: the columns' edit modes, the edit request to the parent, the
// editor over a cell (one line edit and one combo box, reused) and its closing with
// TVN_ENDLABELEDITW.
#include "app/controls/treelist/TreeListData.h"
#include "app/controls/treelist/TreeListWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace {

// With TLIF_COLUMN in the mask, the cChildren field of an item carries the column number instead
// of a child count. The notifications and item updates below all pass the column that way.
constexpr UINT kEditMask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT | TLIF_COLUMN;
// Stays below the 2051 characters that TreeListEndEdit reads back, so nothing typed is cut on
// commit.
constexpr int kTextLimit = 2048;

// Modes 6 and 7 change the cell's state image. Mode 6 steps on every accepted trigger, mode 7 only
// on a click on the box and otherwise opens an editor. Column 0 refuses both.
bool IsCheckMode(UINT mode) { return mode == 6 || mode == 7; }

// The entries of a column's or an edit request's option list.
std::vector<std::u16string> OptionTexts(const void* options, bool bPointers, UINT separator,
                                        UINT count, size_t maxLength) {
  // The list comes in one of three forms: an array of string pointers, zero-terminated strings
  // laid end to end, or one string cut at a separator. Every entry is copied and cut to maxLength,
  // so the result outlives the caller's memory.
  std::vector<std::u16string> out;
  if (options == nullptr) {
    return out;
  }
  // A count of 0 means that none was given; the list then runs to its own end, with 1024 entries
  // as the upper bound.
  if (count == 0) {
    count = 1024;
  }
  auto add = [&](std::u16string s) { out.push_back(s.substr(0, maxLength)); };
  if (bPointers) {
    const auto* const* list = static_cast<const WCHAR* const*>(options);
    // A null pointer ends the array before count is reached.
    for (UINT i = 0; i < count && list[i] != nullptr; ++i) {
      add(list[i]);
    }
    return out;
  }
  const auto* text = static_cast<const WCHAR*>(options);
  if (separator == 0) {
    // Each entry ends with a zero character; an empty entry ends the list.
    while (*text != 0 && out.size() < count) {
      std::u16string s(text);
      text += s.size() + 1;
      add(s);
    }
    return out;
  }
  // With ';' as the separator, "a;;b" gives "a", "" and "b", while "a;b;" gives only "a" and "b":
  // an empty piece counts between separators but not after the last one.
  std::u16string all(text);
  size_t start = 0;
  while (out.size() < count && start <= all.size()) {
    size_t end = all.find(static_cast<WCHAR>(separator), start);
    if (end == std::u16string::npos) {
      if (start < all.size()) {
        add(all.substr(start));
      }
      break;
    }
    add(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<std::u16string> ColumnOptions(const tagTreeListData* pData, UINT column,
                                          size_t maxLength) {
  // The strings are read anew from pOptions on each call, so the memory the parent handed over
  // must stay valid and keep its form for as long as the column has it set. Flag 0x08 says that it
  // is an array of pointers.
  const tagTreeListColumnData& col = pData->columns[column];
  return OptionTexts(col.pOptions, (col.nEditFlags & 0x08) != 0, col.chSeparator,
                     col.nOptionCount, maxLength);
}

// Compares exactly, including case. In the list "a", "b", "a" the text "a" is found at 0, or at 2
// with bLast; a text that is not listed gives -1.
int IndexOf(const std::vector<std::u16string>& options, const std::u16string& text, bool bLast) {
  int found = -1;
  for (size_t i = 0; i < options.size(); ++i) {
    if (options[i] == text) {
      found = static_cast<int>(i);
      if (!bLast) {
        break;
      }
    }
  }
  return found;
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// What the editor widgets report to the control: keys that commit, cancel or step out, text
// changes and the loss of the focus.
class EditFilter : public QObject {
 public:
  // The control is the QObject parent and deletes the filter with itself. The focusChanged signal
  // covers the whole application, so OnFocusChanged has to sort out the moves that do not concern
  // the editor.
  explicit EditFilter(tagTreeListData* pData) : QObject(pData->hWnd), m_data(pData) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Packs the report as Windows does for WM_COMMAND: the notification code in the high word and
  // the control's id in the low word.
  void Command(UINT code) {
    m_data->hWnd->SendMessage(WM_COMMAND, static_cast<WPARAM>((code << 16) | TL_EDIT_ID), 0);
  }
  // Children count as well, because an editable combo box has its line edit as a child widget.
  bool InEditor(QWidget* w) const {
    QWidget* editor = m_data->hEdit;
    return w != nullptr && editor != nullptr && (w == editor || editor->isAncestorOf(w));
  }
  void OnFocusChanged(QWidget* old, QWidget* now);
  bool StepOut(QKeyEvent* k);

  tagTreeListData* m_data;
};

void EditFilter::OnFocusChanged(QWidget* old, QWidget* now) {
  // Only a focus that leaves an open edit counts. TreeListBeginEdit and TreeListEndEdit set
  // hEditItem to 0 before they hide the editor, so the focus loss they cause themselves ends here.
  if (m_data->hEditItem == 0 || !InEditor(old) || InEditor(now)) {
    return;
  }
  // Opening the drop-down moves the focus into its popup; the edit goes on.
  if (auto* combo = qobject_cast<QComboBox*>(m_data->hEdit);
      combo != nullptr && now != nullptr && combo->view() != nullptr &&
      (now == combo->view() || combo->view()->window()->isAncestorOf(now) ||
       now == combo->view()->window())) {
    return;
  }
  Command(m_data->nEditKind == 0 ? EN_KILLFOCUS : CBN_KILLFOCUS);
}

// Lets an arrow key that has nothing left to do in the editor commit the edit and then act on the
// tree. Returns true if the key was used up that way; Shift is left to the editor for selecting.
bool EditFilter::StepOut(QKeyEvent* k) {
  if (!(m_data->dwExStyle & TVS_EX_STEPOUT) || (k->modifiers() & Qt::ShiftModifier)) {
    return false;
  }
  QLineEdit* line = qobject_cast<QLineEdit*>(m_data->hEdit);
  auto* combo = qobject_cast<QComboBox*>(m_data->hEdit);
  if (line == nullptr && combo != nullptr) {
    line = combo->lineEdit();
  }
  UINT vk = 0;
  // Up and Down step out of a plain line edit only, since a combo box uses them for its list. Left
  // needs the caret at position 0 and Right needs it behind the last character, both without a
  // selection. A combo box without a line edit has no caret, so Left and Right stay with it too.
  switch (k->key()) {
    case Qt::Key_Up:
      vk = combo == nullptr ? VK_UP : 0;
      break;
    case Qt::Key_Down:
      vk = combo == nullptr ? VK_DOWN : 0;
      break;
    case Qt::Key_Left:
      vk = (line != nullptr && line->cursorPosition() == 0 && !line->hasSelectedText()) ? VK_LEFT
                                                                                          : 0;
      break;
    case Qt::Key_Right:
      vk = (line != nullptr && line->cursorPosition() == line->text().size() &&
            !line->hasSelectedText())
               ? VK_RIGHT
               : 0;
      break;
    default:
      break;
  }
  if (vk == 0) {
    return false;
  }
  TreeListWnd* wnd = m_data->hWnd;
  // The order matters: the commit is queued ahead of the arrow key, so that the edit is closed
  // when the control handles the movement.
  PostWinMessage(wnd, WM_COMMAND, (TL_EDIT_COMMIT << 16) | TL_EDIT_ID, 0);
  PostWinMessage(wnd, WM_KEYDOWN, vk, 0x500001);
  PostWinMessage(wnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0500001u));
  return true;
}

// Installed on the line edit, the combo box, its list and, when it has one, its inner line edit,
// so watched can be any of these. Returning true ends the event here.
bool EditFilter::eventFilter(QObject* watched, QEvent* e) {
  // Clipboard commands the control passes on to its editor.
  if (auto* m = dynamic_cast<WinMessageEvent*>(e)) {
    QLineEdit* line = qobject_cast<QLineEdit*>(watched);
    if (auto* combo = qobject_cast<QComboBox*>(watched)) {
      line = combo->lineEdit();
    }
    if (line != nullptr) {
      switch (m->msg()) {
        case WM_CUT:
          line->cut();
          break;
        case WM_COPY:
          line->copy();
          break;
        case WM_PASTE:
          line->paste();
          break;
        case WM_CLEAR:
          line->del();
          break;
        default:
          return false;
      }
    }
    // A clipboard command that was carried out ends here. So does a message to a combo box without
    // a line edit, which has no text to work on.
    return true;
  }
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    bool bEnter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    bool bEscape = k->key() == Qt::Key_Escape;
    // Qt asks with ShortcutOverride before it delivers a key. Accepting makes the key arrive as a
    // normal KeyPress, which the code below then handles; other keys keep their shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
      if (bEnter || bEscape) {
        e->accept();  // ours, not a dialog's default button or its Escape
        return true;
      }
      return false;
    }
    if (bEnter || bEscape) {
      // Without an open edit the key is still swallowed, but no command is sent.
      if (m_data->hEditItem != 0) {
        Command(bEnter ? TL_EDIT_COMMIT : TL_EDIT_CANCEL);
      }
      return true;
    }
    if (StepOut(k)) {
      return true;
    }
    auto* combo = qobject_cast<QComboBox*>(m_data->hEdit);
    // Keys for the drop-down list take their normal way, so that the list can move its own
    // selection.
    if (combo != nullptr && watched == combo->view()) {
      return false;
    }
    // With the list closed, Down opens it instead of switching to the next entry.
    if (combo != nullptr && k->key() == Qt::Key_Down && !combo->view()->isVisible()) {
      combo->showPopup();
      return true;
    }
    // The editor keeps every key: one it does not use must not reach the control or the
    // dialog around it.
    watched->event(e);  // straight to the editor, past the propagation to its parents
    e->accept();
    // True stops Qt from delivering the key a second time. The direct call above also bypasses the
    // event filters, so this method is not entered again for the same key.
    return true;
  }
  return QObject::eventFilter(watched, e);
}

EditFilter* FilterOf(tagTreeListData* pData) {
  // One filter is created on first use and shared by both editors; a second one would report each
  // key and focus change twice.
  if (pData->hEditFilter == nullptr) {
    pData->hEditFilter = new EditFilter(pData);
  }
  return static_cast<EditFilter*>(pData->hEditFilter);
}

// The two editors are made once and reused.
QWidget* EditorOf(tagTreeListData* pData, UINT kind) {
  EditFilter* filter = FilterOf(pData);
  // The editors are children of the viewport, so their geometry is in the same coordinates as the
  // cell rectangles.
  QWidget* parent = pData->hWnd->viewport();
  if (kind == 0) {
    if (pData->hLineEdit == nullptr) {
      auto* line = new QLineEdit(parent);
      line->hide();
      line->installEventFilter(filter);
      // The textEdited signal comes from user input only, not from setText, so filling the editor
      // in does not report EN_CHANGE.
      QObject::connect(line, &QLineEdit::textEdited, pData->hWnd, [pData] {
        pData->hWnd->SendMessage(WM_COMMAND, (EN_CHANGE << 16) | TL_EDIT_ID, 0);
      });
      pData->hLineEdit = line;
    }
    pData->hLineEdit->setMaxLength(kTextLimit);
    return pData->hLineEdit;
  }
  if (pData->hComboBox == nullptr) {
    auto* combo = new QComboBox(parent);
    combo->hide();
    combo->installEventFilter(filter);
    combo->view()->installEventFilter(filter);
    // The activated signal is likewise sent for a choice by the user and not for setCurrentIndex,
    // so preselecting an entry stays silent.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), pData->hWnd, [pData] {
      pData->hWnd->SendMessage(WM_COMMAND, (CBN_SELCHANGE << 16) | TL_EDIT_ID, 0);
    });
    pData->hComboBox = combo;
  }
  QComboBox* combo = pData->hComboBox;
  bool bEditable = kind == 2;
  // Qt creates the inner line edit when a combo box becomes editable and deletes it when that
  // ends. The filter, the length limit and the connection therefore have to be attached anew after
  // each such switch.
  if (combo->isEditable() != bEditable) {
    combo->setEditable(bEditable);
    if (bEditable) {
      combo->lineEdit()->installEventFilter(filter);
      combo->lineEdit()->setMaxLength(kTextLimit);
      QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, pData->hWnd, [pData] {
        pData->hWnd->SendMessage(WM_COMMAND, (CBN_EDITCHANGE << 16) | TL_EDIT_ID, 0);
      });
    }
  }
  return combo;
}

// The text, state and font an edit starts from.
struct EditSource {
  std::u16string text;
  UINT state = 0;
  // Points at one of the control's own fonts in pData and is not owned here.
  const QFont* font = nullptr;
  // Set when the text comes from the parent by callback. TreeListEndEdit then hands the new text
  // to the parent instead of storing it.
  bool bCallback = false;
};

// Column 0 is described by the item itself, the others by a cell record that may not exist; a
// missing one counts as neither callback nor bold. Returns false if the item is not there.
bool ReadSource(tagTreeListData* pData, HTREEITEM h, UINT column, EditSource* out) {
  const tagTreeListItem* p = pData->Item(h);
  if (p == nullptr) {
    return false;
  }
  out->state = TreeListCellState(pData, h, column);
  bool bBold;
  if (column == 0) {
    out->bCallback = (p->bCallback & TCB_TEXT) != 0;
    bBold = (p->state & TVIS_BOLD) != 0;
  } else {
    const tagTreeListCell* cell = pData->Cell(h, column);
    out->bCallback = cell != nullptr && (cell->bCallback & TCB_TEXT);
    bBold = cell != nullptr && (cell->state & TVIS_BOLD);
  }
  out->font = bBold ? &pData->hBoldFont : &pData->hFont;
  out->text = TreeListDisplayText(pData, h, column);
  // Fetching the text can call the parent, which may delete the item meanwhile, so the item is
  // looked up again and p is no longer used.
  return pData->Item(h) != nullptr;
}

// Bits 18 and 19 of v choose how the lower 18 bits are read: 0 selects the whole text, 1 is a
// pixel offset, 2 a caret index and 3 a start and end pair. Indexes are limited to the text's
// length.
void ApplySelection(tagTreeListData* pData, QWidget* editor, UINT v, const std::u16string& text,
                    const QFont& font) {
  QLineEdit* line = qobject_cast<QLineEdit*>(editor);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    line = combo->lineEdit();
    if (line == nullptr) {
      pData->dwEditSel = 0;
      return;
    }
  }
  int n = static_cast<int>(text.size());
  int start = 0, end = n;
  switch (v >> 18) {
    // Puts the caret at the character boundary nearest to the click. With characters 8 pixels
    // wide, a click at 24 becomes 20 after the margin of 4; boundaries 16 and 24 are equally near,
    // and the strict comparison keeps the first, index 2. A click to the right of the text leaves
    // it all selected.
    case 1: {
      int offset = static_cast<int>(v & 0x3FFFF);
      if (offset > 4) {
        offset -= 4;
      }
      QFontMetrics fm(font);
      QString s = Q(text);
      if (offset <= fm.horizontalAdvance(s)) {
        int best = 0;
        for (int i = 0; i <= n; ++i) {
          if (std::abs(fm.horizontalAdvance(s.left(i)) - offset) <
              std::abs(fm.horizontalAdvance(s.left(best)) - offset)) {
            best = i;
          }
        }
        start = end = best;
      }
      break;
    }
    case 2:
      start = end = std::min(static_cast<int>(v & 0x3FFFF), n);
      break;
    // Start and end take nine bits each, so they reach up to 511. With start 2 and end 5 the
    // characters at 2, 3 and 4 are selected.
    case 3:
      start = std::min(static_cast<int>(v & 0x1FF), n);
      end = std::min(static_cast<int>((v >> 9) & 0x1FF), n);
      break;
    default:
      break;
  }
  line->setSelection(start, end - start);
  if (start == end) {
    line->setCursorPosition(start);
  }
  // Kept with the start in the low and the end in the high 16 bits, for RestoreSelection to apply
  // after the list has been filled.
  pData->dwEditSel = static_cast<UINT>(start) | (static_cast<UINT>(end) << 16);
}

// Filling the list resets an editable combo's text; the edit's selection is put back.
void RestoreSelection(const tagTreeListData* pData, QComboBox* combo) {
  if (QLineEdit* line = combo->lineEdit()) {
    int start = static_cast<int>(pData->dwEditSel & 0xFFFF);
    int end = static_cast<int>(pData->dwEditSel >> 16);
    line->setSelection(start, end - start);
  }
}

void AddOptions(QComboBox* combo, const std::vector<std::u16string>& options) {
  for (const auto& o : options) {
    combo->addItem(Q(o));
  }
}

void DropDown(tagTreeListData* pData, QComboBox* combo, int width) {
  // Without a given width the list is fitted to its widest entry, plus the scroll bar and 8
  // pixels. An entry of 90 pixels and a scroll bar of 16 give 114.
  if (width <= 0) {
    QFontMetrics fm(combo->font());
    for (int i = 0; i < combo->count(); ++i) {
      width = std::max(width, fm.horizontalAdvance(combo->itemText(i)));
    }
    width += combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
  }
  combo->view()->setMinimumWidth(width);
  TreeListOutsideCall(pData, [&] { combo->showPopup(); });
}

// Passes on the character that opened the edit, so that it is not lost. It goes to the combo's
// inner line edit when there is one, because that is where text is inserted.
void SendChar(QWidget* editor, UINT ch) {
  QWidget* target = editor;
  if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit()) {
    target = combo->lineEdit();
  }
  QString text(QChar(static_cast<char16_t>(ch)));
  // The key code is 0 and only the text is set: the line edit inserts the text, and the filter
  // takes the event for none of its special keys.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
}

}  // namespace

// ---------------------------------------------------------------- column edit modes

LRESULT TreeListSetColumnEditMode(tagTreeListData* pData, WPARAM word, LPARAM options) {
  // The word packs flags in bits 0 to 7, mode in 8 to 10, column in 11 to 16, separator in 17 to
  // 24 and option count in 25 to 31. For example 0x761300 means mode 3 for column 2 with separator
  // 0x3B, which is ';', no flags and no count.
  UINT flags = static_cast<UINT>(word & 0xFF);
  UINT mode = static_cast<UINT>((word >> 8) & 0x7);
  UINT column = static_cast<UINT>((word >> 11) & 0x3F);
  UINT separator = static_cast<UINT>((word >> 17) & 0xFF);
  UINT count = static_cast<UINT>((word >> 25) & 0x7F);
  if (column >= pData->nColumns || column >= TL_MAX_COLUMNS) {
    return 0;
  }
  if (column == 0 && IsCheckMode(mode)) {
    return 0;
  }
  if (mode == 0) {
    flags = separator = count = 0;
  }
  TreeListLockGuard lock(pData);
  tagTreeListColumnData& col = pData->columns[column];
  // The old mode and flag have to be read before they are overwritten; the refresh at the end
  // compares them with the new ones.
  bool bOldCheck = IsCheckMode(col.nEditMode);
  bool bNewCheck = IsCheckMode(mode);
  bool bOldLock = (col.nEditFlags & 0x20) != 0;
  col.nEditMode = static_cast<std::uint8_t>(mode);
  col.nEditFlags = static_cast<std::uint8_t>(flags);
  col.chSeparator = static_cast<std::uint8_t>(separator);
  col.nOptionCount = static_cast<std::uint8_t>(count);
  // Only the pointer is kept, not a copy of the options.
  col.pOptions = reinterpret_cast<const void*>(options);
  // Setting a mode drops the image base, so TreeListSetColumnEditImage has to be called after this
  // function.
  col.nEditImage = -1;
  // The first check column creates the check images. Row height is computed after that and the
  // scroll bar after the row height, since each step builds on the one before.
  if (bNewCheck && pData->hCellCheckImages == nullptr) {
    TreeListMakeCheckBoxes(pData, true);
    TreeListCalcRowHeight(pData);
    TreeListUpdateVScroll(pData);
  }
  // Redraws only if the column gains or loses its check boxes, or if it has them and flag 0x20
  // changes, as that flag alters how the state bits are read.
  if ((bOldCheck || bNewCheck) && (bOldCheck != bNewCheck || bOldLock != ((flags & 0x20) != 0))) {
    TreeListRefreshColumn(pData, column);
  }
  return 1;
}

LRESULT TreeListSetColumnEditImage(tagTreeListData* pData, UINT column, int image) {
  if (column >= pData->nColumns || column >= TL_MAX_COLUMNS ||
      pData->columns[column].nEditMode == 0) {
    return 0;
  }
  TreeListLockGuard lock(pData);
  // The image for the first option; option i gets this number plus i. A column in mode 0 has no
  // edit and is refused above.
  pData->columns[column].nEditImage = image;
  return 1;
}

// ---------------------------------------------------------------- opening the editor

QWidget* TreeListBeginEdit(tagTreeListData* pData, HTREEITEM hItem, UINT word) {
  // The word holds the column in bits 0 to 7, the selection for ApplySelection in 8 to 27, the
  // editor kind in 29 and 30 and the whole-cell flag in bit 31. Kind 0 is the line edit, 1 a fixed
  // combo box and 2 an editable one. Each failure returns null.
  UINT column = word & 0xFF;
  // A control without columns still has column 0 to edit, hence the minimum of 1.
  if (column >= std::max<UINT>(pData->nColumns, 1) || pData->Item(hItem) == nullptr) {
    return nullptr;
  }
  if (hItem != pData->hCaret || column != pData->nCaretColumn) {
    TreeListSelectCaret(pData, hItem, column, 0);
  }
  TreeListEnsureVisible(pData, hItem, column, false);
  // Moving the caret and scrolling come first, so the item is looked up again in case it is gone
  // by now.
  if (pData->Item(hItem) == nullptr) {
    return nullptr;
  }
  UINT kind = (word >> 29) & 3;
  if (kind == 3) {
    kind = 0;
  }
  bool bWhole = (word & 0x80000000u) != 0;
  // A previous edit ends uncommitted: its editor's focus loss must not store it.
  pData->hEditItem = 0;
  pData->nEditColumn = 0;
  if (pData->hEdit != nullptr) {
    QWidget* previous = pData->hEdit;
    TreeListOutsideCall(pData, [&] { previous->hide(); });
  }
  QWidget* editor = EditorOf(pData, kind);
  pData->hEdit = editor;
  pData->nEditKind = kind;
  pData->bEditCallback = 0;
  auto* combo = qobject_cast<QComboBox*>(editor);
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (combo != nullptr) {
    // Removes the entries of the previous edit. The callers fill the list after this function has
    // returned.
    combo->clear();
  }
  EditSource src;
  if (!ReadSource(pData, hItem, column, &src)) {
    return nullptr;
  }
  pData->bEditCallback = src.bCallback ? 1 : 0;
  // The cell's rectangle: its text part, or the whole cell.
  RECT r{};
  // The rectangle call takes the item handle in r.left and overwrites it with the result. The
  // column goes into bits 24 and up of the other argument, and its lowest bit asks for the text
  // part only.
  r.left = static_cast<LONG>(hItem);
  WPARAM how = column == 0 ? 1 : ((static_cast<WPARAM>(column) << 24) | 0x80 | (bWhole ? 0 : 1));
  if (column == 0 && pData->nColumns == 0) {
    how = 1;
  }
  TreeListGetItemRect(pData, how, &r);
  const tagTreeListItem* p = pData->Item(hItem);
  int cellRight = pData->nColumns > 0 ? pData->xColumnEdges[column + 1] - pData->xScroll
                                      : static_cast<int>(pData->cxClient);
  // An editor over the whole cell starts to the right of the check box or image, which stays
  // visible.
  if (column > 0 && bWhole) {
    const tagTreeListCell* cell = pData->Cell(hItem, column);
    if (IsCheckMode(pData->columns[column].nEditMode)) {
      r.left += pData->cxCellCheck;
    } else if (cell != nullptr && (cell->flags & TIX_HASIMAGE)) {
      r.left += pData->cxCellImage;
    }
  }
  int textWidth = TreeListTextWidth(*src.font, src.text);
  int minWidth = kind == 0 ? 48 : 60;
  int width;
  UINT align = column < pData->nColumns ? pData->columns[column].nAlign : 0;
  if (bWhole) {
    int right = column == 0 ? cellRight : r.right;
    width = right - r.left - 2;
  } else {
    // The box is a little wider than the text, with one more pixel per character. A text of 60
    // pixels and 8 characters in a line edit gives max(70, 48) + 8 = 78. A combo box also needs
    // room for its button.
    width = std::max(textWidth + 10, minWidth) + static_cast<int>(src.text.size());
    if (kind != 0) {
      width += editor->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
  }
  width = std::max(width, minWidth);
  int x = r.left + 2;
  // Centred and right-aligned columns place the box to match. In a cell from 100 to 200 with a
  // width of 60, centring gives x = 120 and right alignment x = 140.
  if (!bWhole && column > 0 && align == 1) {
    x = (r.left + cellRight - width) / 2;
  } else if (!bWhole && column > 0 && align == 2) {
    x = cellRight - width;
  }
  NMTVDISPINFOW nm{};
  // The notification gets its own copy, so src.text still fills the editor if the handler writes
  // into the buffer.
  std::u16string copy = src.text;
  nm.item.mask = kEditMask;
  nm.item.hItem = hItem;
  nm.item.state = src.state;
  nm.item.stateMask = 0xFFFFFFFF;
  nm.item.pszText = copy.data();
  nm.item.cchTextMax = static_cast<int>(copy.size());
  nm.item.cChildren = static_cast<int>(column);
  nm.item.lParam = p->lParam;
  // A non-zero answer refuses the edit. The handler may also have deleted the item; in both cases
  // hEditItem is still 0, so there is no open edit to undo.
  if (TreeListNotify(pData, &nm.hdr, TVN_BEGINLABELEDITW) != 0 ||
      pData->Item(hItem) == nullptr) {
    return nullptr;
  }
  TreeListHideToolTip(pData);
  if (line != nullptr) {
    line->setAlignment(!bWhole || align == 0 ? Qt::AlignLeft
                       : align == 1          ? Qt::AlignHCenter
                                             : Qt::AlignRight);
  }
  int height = kind == 0 ? pData->nFontHeight + 4 : 20;
  editor->setGeometry(x, r.top + (kind == 0 ? 1 : 0), width, height);
  editor->setFont(*src.font);
  // The changed flag is saved and put back around the filling, so that the initial text does not
  // count as a change by the user.
  std::uint8_t changed = pData->bEditChanged;
  if (line != nullptr) {
    line->setText(Q(src.text));
  } else if (combo->isEditable()) {
    combo->setEditText(Q(src.text));
  }
  pData->bEditChanged = changed;
  TreeListOutsideCall(pData, [&] {
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
  });
  // Comes after the text has been set, because setting it resets the selection and the caret.
  ApplySelection(pData, editor, (word >> 8) & 0xFFFFF, src.text, *src.font);
  editor->update();
  // Set last on purpose: while it is 0, the filter sends no commit, cancel or focus report, so
  // nothing can close the edit before it is ready.
  pData->hEditItem = hItem;
  pData->nEditColumn = column;
  return editor;
}

LRESULT TreeListEditLabel(tagTreeListData* pData, WPARAM word, HTREEITEM hItem) {
  // This marker in the upper bits sends the call through the edit request, as if Enter had been
  // pressed, and the result is 1 or 0. Any other word opens the editor without TLN_EDITREQUEST and
  // returns the widget.
  if ((word & 0xFFFFFF00u) == 0xF5A5A500u) {
    return TreeListEditRequest(pData, hItem, static_cast<UINT>(word & 0xFF), TLE_ENTER,
                               POINT{0, 0});
  }
  pData->bEditChanged = 0;
  return reinterpret_cast<LRESULT>(TreeListBeginEdit(pData, hItem, static_cast<UINT>(word)));
}

// ---------------------------------------------------------------- the edit request

namespace {

UINT ClickSelection(tagTreeListData* pData, HTREEITEM h, UINT column, POINT pt) {
  RECT r{};
  r.left = static_cast<LONG>(h);
  WPARAM how = column == 0 ? 1 : ((static_cast<WPARAM>(column) << 24) | 0x81);
  TreeListGetItemRect(pData, how, &r);
  // A click at x = 130 on text that starts at 100 gives offset 30 and the result 0x4001E. The
  // limit of 18 bits keeps a large offset out of the bits that choose the form.
  int offset = std::max(0, static_cast<int>(pt.x - r.left));
  return (1u << 18) | static_cast<UINT>(std::min(offset, 0x3FFFF));
}

}  // namespace

// Asks the parent through TLN_EDITREQUEST whether and how to edit, then opens and fills the editor
// from the answer. The trigger is either a character, below 0x10000 or marked with
// TLE_REQUESTCHAR, or a code for another action. Returns 1 if an editor was opened.
int TreeListEditRequest(tagTreeListData* pData, HTREEITEM hItem, UINT column, UINT trigger,
                        POINT pt) {
  if (!(pData->dwStyle & TVS_EDITLABELS) || pData->Item(hItem) == nullptr ||
      column >= std::max<UINT>(pData->nColumns, 1)) {
    return 0;
  }
  if (trigger < 32 && trigger != TLE_ENTER) {
    return 0;
  }
  UINT ch = trigger & ~TLE_REQUESTCHAR;
  bool bChar = (trigger & TLE_REQUESTCHAR) || trigger < 0x10000;
  // A character typed with Ctrl or Alt held is a command, not text, and opens nothing.
  if (bChar && trigger != TLE_ENTER && ch >= 32 && ch <= 0xFFFF &&
      (pData->hWnd->KeyHeld(VK_CONTROL) || pData->hWnd->KeyHeld(VK_MENU))) {
    return 0;
  }
  std::u16string text = TreeListDisplayText(pData, hItem, column);
  if (pData->Item(hItem) == nullptr) {
    return 0;  // the parent deleted it while its text was asked
  }
  NMTREELISTEDIT nm{};
  TreeListDescribeCell(pData, &nm.item, hItem, column, text);
  nm.uAction = trigger;
  // Defaults that the parent may change. Further down uSize limits the number of entries read, and
  // uMaxEntries serves as the width of the drop-down list in pixels.
  nm.uMaxEntries = 0;
  nm.uSize = 255;
  nm.ptAction = pt;
  LRESULT answer = TreeListNotify(pData, &nm.hdr, TLN_EDITREQUEST);
  if (answer == 0 || pData->Item(hItem) == nullptr) {
    return 0;
  }
  // With TLNRET_FREETEXT the control takes over pTextEntries and frees it with std::free, so the
  // parent must have allocated it with malloc. It has to run on both ways out from here, and only
  // after OptionTexts has copied the entries.
  auto freeText = [&] {
    if (answer & TLNRET_FREETEXT) {
      std::free(const_cast<WCHAR*>(nm.pTextEntries));
      nm.pTextEntries = nullptr;
    }
  };
  // The parent has already seen the original trigger in uAction; from here on Enter takes the path
  // of a double click.
  if (trigger == TLE_ENTER) {
    trigger = TLE_DBLCLICK;
  }
  UINT sel = 0;
  // A second click on the cell puts the caret where the mouse is. In other cases sel stays 0,
  // which selects the whole text.
  if (trigger == TLE_CLICKAGAIN && !(pData->dwExStyle & TVS_EX_NOCURSORSET)) {
    sel = ClickSelection(pData, hItem, column, pt);
  }
  UINT kind = 0;
  if (answer & TLNRET_COMBO) {
    kind = (answer & TLNRET_EDITABLE) ? 2 : 1;
  }
  UINT word = column | (static_cast<UINT>(answer) & 0x80000000u) | (kind << 29) | (sel << 8);
  QWidget* editor = TreeListBeginEdit(pData, hItem, word);
  if (editor == nullptr) {
    freeText();
    return 0;
  }
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    std::vector<std::u16string> options =
        nm.pTextList != nullptr
            ? OptionTexts(nm.pTextList, true, 0, nm.uSize, 1023)
            : OptionTexts(nm.pTextEntries, false, static_cast<UINT>((answer >> 8) & 0xFF),
                          nm.uSize, 1023);
    AddOptions(combo, options);
    // A mouse or similar trigger preselects the entry equal to the cell's text; a typed character
    // starts with no entry chosen.
    if (trigger >= 0x10000 && !(trigger & TLE_REQUESTCHAR)) {
      combo->setCurrentIndex(IndexOf(options, text, false));
    } else {
      combo->setCurrentIndex(-1);
    }
    if (combo->isEditable()) {
      combo->setEditText(Q(text));
      RestoreSelection(pData, combo);
    }
    if (answer & TLNRET_DROPDOWN) {
      DropDown(pData, combo, static_cast<int>(nm.uMaxEntries));
    } else if (nm.uMaxEntries != 0) {
      combo->view()->setMinimumWidth(static_cast<int>(nm.uMaxEntries));
    }
  }
  freeText();
  // The character goes in last, when text and selection are in place, so it replaces the selected
  // text as normal typing would. Without a character the edit starts out as unchanged.
  if (trigger & TLE_REQUESTCHAR) {
    SendChar(editor, trigger & 0xFFFF);
  } else {
    pData->bEditChanged = 0;
  }
  return 1;
}

// ---------------------------------------------------------------- the column's own edit

namespace {

// Changes the caret cell in place, without an editor: a check column switches its box, and a
// column with options moves to the next one. The parent is told after the change and cannot refuse
// it here.
int StepOption(tagTreeListData* pData, UINT column, UINT trigger, POINT pt) {
  HTREEITEM h = pData->hCaret;
  const tagTreeListColumnData& col = pData->columns[column];
  UINT mode = col.nEditMode;
  EditSource src;
  if (!ReadSource(pData, h, column, &src)) {
    return 0;
  }
  std::vector<std::u16string> options = ColumnOptions(pData, column, 256);
  bool bCheck = IsCheckMode(mode);
  if (!bCheck && options.empty()) {
    return 0;
  }
  UINT state = src.state;
  if (bCheck) {
    // With this style only the lowest bit of the state image flips, so image 2 becomes 3 and 3
    // becomes 2.
    if (pData->dwExStyle & TVS_EX_BITCHECKBOX) {
      state ^= 0x1000;
    } else {
      // Otherwise an odd image becomes 2 and an even one 1, so 0x1000 turns into 0x2000 and back.
      // With flag 0x20, bit 0x8000 is not part of the image number and is carried over unchanged.
      UINT image = (state >> 12) & ((col.nEditFlags & 0x20) ? 7u : 15u);
      UINT keep = (col.nEditFlags & 0x20) ? (state & 0x8000) : 0;
      state = (state & ~TVIS_STATEIMAGEMASK) | ((image & 1) ? 0x2000u : 0x1000u) | keep;
    }
  }
  std::u16string text = src.text;
  int index = -1;
  if (!options.empty()) {
    int at = IndexOf(options, src.text, false);
    // Steps round the list: with "low", "mid" and "high", "low" leads to "mid" and "high" back to
    // "low". A text that is not in the list also leads to the first entry.
    index = (at < 0 || at + 1 >= static_cast<int>(options.size())) ? 0 : at + 1;
    text = options[static_cast<size_t>(index)];
  }
  text = text.substr(0, 256);
  TVITEMW it{};
  it.mask = TVIF_TEXT | TLIF_COLUMN | (bCheck ? TVIF_STATE : 0);
  it.hItem = h;
  it.cChildren = static_cast<int>(column);
  it.pszText = text.data();
  it.cchTextMax = static_cast<int>(text.size());
  it.state = state;
  it.stateMask = TVIS_STATEIMAGEMASK;
  if (col.nEditImage >= 0 && index >= 0) {
    it.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.iImage = it.iSelectedImage = col.nEditImage + index;
  }
  int result = TreeListSetItem(pData, &it);
  // Storing the change may have cost the item its place in the tree, so it is looked up again
  // before it is described to the parent.
  const tagTreeListItem* p = pData->Item(h);
  if (p == nullptr) {
    return result;
  }
  NMTREEVIEWW nm{};
  nm.action = trigger;
  nm.itemNew.mask = 0x801D;
  nm.itemNew.hItem = h;
  nm.itemNew.state = TreeListCellState(pData, h, column);
  nm.itemNew.stateMask = 0xFFFFFFFF;
  nm.itemNew.pszText = text.data();
  nm.itemNew.cchTextMax = 256;
  nm.itemNew.cChildren = static_cast<int>(column);
  nm.itemNew.lParam = p->lParam;
  nm.ptDrag = pt;
  TreeListNotify(pData, &nm.hdr, bCheck ? TLN_CHECKCHANGED : TLN_OPTIONSTEPPED);
  return result;
}

}  // namespace

// Edits the caret cell by the column's own mode, without asking TLN_EDITREQUEST. Returns 0 if the
// mode, the flags or an edit already open rule it out.
int TreeListAutoEdit(tagTreeListData* pData, UINT column, UINT trigger, POINT pt) {
  if (pData->hEditItem != 0 || column >= pData->nColumns || column >= TL_MAX_COLUMNS ||
      !(pData->dwStyle & TVS_EDITLABELS) || pData->Item(pData->hCaret) == nullptr) {
    return 0;
  }
  const tagTreeListColumnData& col = pData->columns[column];
  UINT mode = col.nEditMode;
  if (mode == 0) {
    return 0;
  }
  // With flag 0x20, bit 0x8000 of the cell's state locks this one cell against editing.
  if ((col.nEditFlags & 0x20) && (TreeListCellState(pData, pData->hCaret, column) & 0x8000)) {
    return 0;
  }
  bool bChar = trigger < 0x10000 && trigger != TLE_ENTER;
  if (bChar) {
    // Typing starts an edit only in these modes and not with flag 0x10. The space and control
    // characters do not start one.
    if (!(mode == 1 || mode == 2 || mode == 5 || mode == 7) || (col.nEditFlags & 0x10) ||
        trigger <= 32) {
      return 0;
    }
    // An edit begun by typing counts as changed from the start.
    pData->bEditChanged = 1;
  } else {
    pData->bEditChanged = 0;
  }
  // Modes 4 and 6 only step. Modes 5 and 7 step on a click on the box and open the line edit for
  // other triggers.
  if (mode == 4 || mode == 6 || ((mode == 5 || mode == 7) && trigger == TLE_BOXCLICK)) {
    return StepOption(pData, column, trigger, pt);
  }
  HTREEITEM h = pData->hCaret;
  UINT kind = (mode == 2 || mode == 3) ? mode - 1 : 0;
  UINT sel = 0;
  if (trigger == TLE_CLICKAGAIN && !(pData->dwExStyle & TVS_EX_NOCURSORSET)) {
    sel = ClickSelection(pData, h, column, pt);
  }
  UINT word = column | (kind << 29) | ((col.nEditFlags & 0x04) ? 0x80000000u : 0) | (sel << 8);
  std::u16string current = TreeListDisplayText(pData, h, column);
  QWidget* editor = TreeListBeginEdit(pData, h, word);
  if (editor == nullptr) {
    return 0;
  }
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    std::vector<std::u16string> options = ColumnOptions(pData, column, 255);
    AddOptions(combo, options);
    int at = IndexOf(options, current, false);
    if (at < 0 && mode == 3 && !options.empty()) {
      at = 0;
    }
    combo->setCurrentIndex(at);
    // Filling the list and choosing an entry overwrite the text of an editable combo box, so the
    // cell's text and the selection are put back.
    if (combo->isEditable()) {
      combo->setEditText(Q(current));
      RestoreSelection(pData, combo);
    }
    if (col.nEditFlags & 0x80) {
      DropDown(pData, combo, 0);
    }
  }
  if (bChar && (mode == 1 || mode == 2 || mode == 5 || mode == 7)) {
    SendChar(editor, trigger);
  }
  return 1;
}

// ---------------------------------------------------------------- closing

int TreeListEndEdit(tagTreeListData* pData, int how) {
  // Closes the edit: how is 0 to cancel, 2 to commit and step on, and any other value to commit.
  // Returns 1 only if the new text was accepted.
  HTREEITEM h = pData->hEditItem;
  UINT column = pData->nEditColumn;
  bool bCallback = pData->bEditCallback != 0;
  // The open edit is forgotten before the editor is hidden. Hiding takes the focus away, and with
  // hEditItem still set that would report a focus loss and close the edit again.
  pData->hEditItem = 0;
  pData->nEditColumn = 0;
  pData->bEditCallback = 0;
  QWidget* editor = pData->hEdit;
  const tagTreeListItem* p = pData->Item(h);
  if (h == 0 || editor == nullptr) {
    return 0;
  }
  if (p == nullptr) {
    TreeListOutsideCall(pData, [&] { editor->hide(); });
    return 0;
  }
  auto* combo = qobject_cast<QComboBox*>(editor);
  auto* line = qobject_cast<QLineEdit*>(editor);
  std::u16string text;
  int comboIndex = -1;
  if (how != 0) {
    QString t = line != nullptr ? line->text() : combo->currentText();
    text = t.left(2051).toStdU16String();
    comboIndex = combo != nullptr ? combo->currentIndex() : -1;
  }
  NMTVDISPINFOW nm{};
  nm.item.hItem = h;
  nm.item.state = TreeListCellState(pData, h, column);
  nm.item.stateMask = 0xFFFFFFFF;
  nm.item.cChildren = static_cast<int>(column);
  nm.item.lParam = p->lParam;
  // The parent gets a separate buffer, so what it writes there does not alter the text stored
  // below.
  std::u16string copy = text;
  if (how != 0) {
    // Two extra bits tell the parent whether the user changed the text and whether the commit came
    // with how equal to 2.
    nm.item.mask = kEditMask | (pData->bEditChanged ? 0x20000000u : 0) |
                   (how == 2 ? 0x10000000u : 0);
    copy.resize(2052, 0);  // room for 2051 characters and the end mark
    nm.item.pszText = copy.data();
    nm.item.cchTextMax = 2051;
  } else {
    // A cancelled edit is announced too, but without text: pszText stays null.
    nm.item.mask = 0x0100801C;
  }
  TreeListOutsideCall(pData, [&] { editor->hide(); });
  // A non-zero answer means that the control does not store the text. The handler may also have
  // deleted the item or removed columns, which is why both are checked again.
  LRESULT answer = TreeListNotify(pData, &nm.hdr, TVN_ENDLABELEDITW);
  if (answer != 0 || how == 0 || pData->Item(h) == nullptr) {
    return 0;
  }
  if (column >= std::max<UINT>(pData->nColumns, 1)) {
    return 0;
  }
  // The control holds no text of its own for a callback cell, so the parent is asked to store it,
  // and neither the image nor the caret is touched.
  if (bCallback) {
    NMTVDISPINFOW set{};
    set.item.mask = 0x801D;
    set.item.hItem = h;
    set.item.stateMask = 0xFFFFFF1D;
    set.item.state = TreeListCellState(pData, h, column);
    set.item.pszText = text.data();
    set.item.cchTextMax = static_cast<int>(text.size());
    set.item.cChildren = static_cast<int>(column);
    set.item.lParam = pData->Item(h)->lParam;
    TreeListNotify(pData, &set.hdr, TVN_SETDISPINFOW);
    return 1;
  }
  const tagTreeListColumnData& col = column < pData->nColumns ? pData->columns[column]
                                                               : tagTreeListColumnData{};
  bool bStepOn = (col.nEditFlags & 0x01) && how == 2 && col.nEditMode != 0 &&
                 col.nEditMode != 4;
  if (bStepOn && !pData->bEditChanged && text == TreeListDisplayText(pData, h, column)) {
    return 1;
  }
  TVITEMW it{};
  it.mask = TVIF_TEXT | TLIF_COLUMN;
  it.hItem = h;
  it.cChildren = static_cast<int>(column);
  it.pszText = text.data();
  it.cchTextMax = static_cast<int>(text.size());
  if (col.nEditImage >= 0 && col.nEditMode != 0) {
    int index = -1;
    // With a list the chosen position counts rather than the text, so two entries with the same
    // text can have different images. With an image base of 10, the entry at index 2 gets image
    // 12.
    if ((col.nEditMode == 2 || col.nEditMode == 3) && comboIndex >= 0) {
      index = comboIndex;
    } else {
      bool bPointers = (col.nEditFlags & 0x08) != 0;
      index = IndexOf(ColumnOptions(pData, column, 2051), text, bPointers);
    }
    // A text outside the options keeps the cell's image as it is.
    if (index >= 0) {
      it.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      it.iImage = it.iSelectedImage = col.nEditImage + index;
    }
  }
  TreeListSetItem(pData, &it);
  if (bStepOn) {
    const tagTreeListItem* q = pData->Item(h);
    // Row numbers start at 1 while pRowItems starts at 0, so pRowItems[nRow] is already the row
    // below. An item in row 3 sits at index 2, and index 3 holds row 4. On the last row the caret
    // stays where it is.
    if (q != nullptr && q->nRow != 0 && q->nRow < pData->nRowCount) {
      TreeListSelectCaret(pData, pData->pRowItems[q->nRow], pData->nCaretColumn, 0x8002);
    }
  }
  return 1;
}
