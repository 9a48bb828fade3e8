#pragma once
// Rows of the result dialogs' lists: root items of text cells.
#include "app/controls/TreeListCtrl.h"

#include <string>
#include <vector>

// One root row: cells[0] is the item's own text, cells[i] column i; the new item, 0 on failure.
HTREEITEM AddResultRow(CTreeListCtrl* list, const std::vector<std::string>& cells);
