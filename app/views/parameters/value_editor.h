#pragma once
// The in-place editor of the value column that the parameter lists share: the editor a clicked
// code gets, switching it off when the caret moves, and the text an end of edit hands over.
#include "app/controls/TreeListCtrl.h"
#include "app/model/model_tables.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CValueEditor {
 public:
  // Sets the value column's editor for the code; false, and no editor, for a code that is not
  // edited in place (read-only, or not in the tables).
  bool Prepare(CTreeListCtrl& list, const tagFunCode* code, int column);

 private:
  // The option texts the drop-down shows and the null-terminated list pointing at them; they
  // live until the next code is prepared.
  std::vector<std::u16string> m_texts;
  std::vector<const char16_t*> m_list;
};

// TVN_SELCHANGEDW: the column of the new caret cell, whose editor is switched off; -1 for none.
int SwitchEditorOff(CTreeListCtrl& list, NMHDR* hdr, int columns);

// TVN_ENDLABELEDITW: the typed text when the user changed the text of column.
std::optional<std::string> EditedText(NMHDR* hdr, int column);

class CMachine;
class QMenu;
class QWidget;

// One command of a parameter list's context menu.
struct tagViewCommand {
  int command;
  const char* key;  // the language key of its caption
  bool enabled;
  std::function<void()> run;
};
// Pops up the menu of the commands at the cursor without blocking; it deletes itself on close.
QMenu* PopupCommandMenu(QWidget* owner, int menuId, const std::vector<tagViewCommand>& commands);

// The radix dialog for code (group, index) of drive and the commit of its answer; the new value
// text when it was committed. The dialog is modal: shownText then gives the text of the code's
// cell, or nothing when the caller no longer shows that drive's code.
std::optional<std::string> RunRadixCommit(CMachine* drive, int group, int index,
                                          const std::function<std::optional<std::string>()>& shownText);
