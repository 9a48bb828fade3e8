/*
 * Creates the host's list at the view's current size, adds the captioned columns in array order,
 * and fits the list last, once every column exists.
 */
#include "app/views/status/view_columns.h"

#include "app/model/language_text.h"
#include "app/views/parameters/view_size.h"

#include <QWidget>

CTreeListCtrl* CreateViewList(QWidget* view, TreeListHost host, const tagViewColumn* columns, int count) {
  CTreeListCtrl* list = CreateHostTreeList(view, TreeListHostRow(host), 0, nullptr, view->rect());
  for (int c = 0; c < count; ++c) list->InsertColumn(c, GetLangText(columns[c].key), columns[c].width, columns[c].format);
  FitListToView(view, list);
  return list;
}
