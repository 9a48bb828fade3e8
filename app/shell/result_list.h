#pragma once
// The tree-list of the result dialogs: created with the styles every list of the shell shows,
// filled with root rows of text cells, and coloured in the panel colour once filled.
#include "app/controls/treelist/TreeListWnd.h"

#include <string>
#include <vector>

// The control id the result dialogs give their list.
inline constexpr UINT kResultListId = 125;

// A visible child list with buttons, lines, lines at root and full-row selection; grid lines,
// alternating rows, cell selection and the full-row caret; 256 bytes of user data.
TreeListWnd* CreateResultList(QWidget* parent);
// width >= 0: fixed in pixels; width < 0: variable with share -width. fmt: TLCFMT_*.
void InsertResultColumn(TreeListWnd* list, int index, const std::string& text, int width, int fmt);
// One root row: cells[0] is the item's own text, cells[i] column i.
HTREEITEM AddResultRow(TreeListWnd* list, const std::vector<std::string>& cells);
// Background and both alternating-row colours set to the panel colour.
void ColourResultList(TreeListWnd* list);
