#pragma once
// The in-place editor of the value column that the parameter lists share: the editor a clicked
// code gets, switching it off when the caret moves, and the text an end of edit hands over.
#include "app/controls/TreeListCtrl.h"
#include "app/model/model_tables.h"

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
