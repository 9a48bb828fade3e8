/*
 * Carries a value edit in a parameter list from click to commit. Prepare chooses the editor for
 * the clicked code, SwitchEditorOff removes it when the caret moves, and EditedText extracts what
 * was typed. The context menu and the radix dialog are the other way in; RunRadixCommit commits
 * the dialog's word itself and returns the text to show.
 */
#include "app/views/parameters/value_editor.h"

#include "app/controls/tree_list_hosts.h"
#include "app/model/para_edit_rows.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/para_edit_commands.h"

#include <QCursor>
#include <QMenu>
#include <QString>

namespace {
// The mask bit without which EditedText ignores the notification's text.
constexpr UINT kChangedText = 0x20000000;
}

// The list may keep pointing into m_texts and m_list, so this object has to outlive the edit.
bool CValueEditor::Prepare(CTreeListCtrl& list, const tagFunCode* code, int column) {
  const std::optional<WPARAM> word = code ? ParaEditModeWord(*code) : std::nullopt;
  if (!word) {
    list.SetColumnEditMode(EditModeWord(kEditNone, static_cast<UINT>(column)));
    return false;
  }
  m_texts.clear();
  m_list.clear();
  // Only codes of kind 0 get option texts; for others m_list stays empty and the list receives a
  // null pointer.
  if (code->kind == 0) {
    for (const tagFunOption* o = code->options; o; o = o->next)
      m_texts.push_back(QString::fromStdString(o->text).toStdU16String());
    // Pointers are taken only after all texts are stored, because a growing vector moves its
    // strings and would leave earlier c_str() results dangling.
    for (const std::u16string& t : m_texts) m_list.push_back(t.c_str());
    m_list.push_back(nullptr);
  }
  list.SetColumnEditMode(*word, m_list.empty() ? nullptr : m_list.data());
  return true;
}

int SwitchEditorOff(CTreeListCtrl& list, NMHDR* hdr, int columns) {
  const auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  if (!nm->itemNew.hItem) return -1;
  // cChildren carries the column number here, not a count of child rows; EditedText reads it the
  // same way.
  const int column = nm->itemNew.cChildren;
  if (column >= 0 && column < columns) list.SetColumnEditMode(EditModeWord(kEditNone, static_cast<UINT>(column)));
  return column;
}

// A cleared cell gives an empty string, which differs from nullopt, the answer when there is
// nothing to take over.
std::optional<std::string> EditedText(NMHDR* hdr, int column) {
  const auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
  if (!(di->item.mask & kChangedText) || !di->item.pszText || di->item.cChildren != column) return std::nullopt;
  return QString::fromUtf16(di->item.pszText).toStdString();
}

// The returned pointer dangles once the menu closes, so a caller that keeps it needs a QPointer.
// With owner as the connection's context, no command runs after the owner is gone.
QMenu* PopupCommandMenu(QWidget* owner, int menuId, const std::vector<tagViewCommand>& commands) {
  auto* menu = new QMenu(owner);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setProperty("menuId", menuId);
  for (const tagViewCommand& c : commands) {
    QAction* action = menu->addAction(QString::fromStdString(GetLangText(c.key)));
    action->setData(c.command);
    action->setEnabled(c.enabled);
    QObject::connect(action, &QAction::triggered, owner, c.run);
  }
  menu->popup(QCursor::pos());
  return menu;
}

std::optional<std::string> RunRadixCommit(CMachine* drive, int group, int index,
                                          const std::function<std::optional<std::string>()>& shownText) {
  // A negative index means a group row, which has no value to edit.
  if (!g_pParaValueDialogs || !drive || index < 0) return std::nullopt;
  std::uint16_t raw = 0;
  if (!g_pParaValueDialogs->RunRadixDialog(*drive, group, index, drive->m_paraValue[group][index], raw))
    return std::nullopt;
  // Asked only after the modal dialog has closed, since the view may have changed meanwhile; drive
  // is not touched again until this has answered.
  const std::optional<std::string> oldText = shownText();
  if (!oldText) return std::nullopt;
  if (CommitRawValue(drive, group, index, raw, *oldText).result != enCommitResult::Committed) return std::nullopt;
  // Formatted anew from the drive after the commit, so the cell shows the value in the list's own
  // form.
  return ParaEditValueText(*drive, group, index);
}
