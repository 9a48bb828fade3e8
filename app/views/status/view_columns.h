#pragma once
// The list of a status view: the host's tree-list over the whole view, with its columns.
#include "app/controls/tree_list_hosts.h"

class QWidget;

struct tagViewColumn {
  const char* key;  // the caption's language key
  int width;        // pixels, or -1: one share of the free width
  int format;       // 0 left, 2 centred
};

CTreeListCtrl* CreateViewList(QWidget* view, TreeListHost host, const tagViewColumn* columns, int count);
