#pragma once
// The project tree control of the project tree pane: a tree control on the panel colour whose
// tooltips are kept above the floating panes.
#include "app/controls/TreeCtrl.h"

class CViewTree : public CTreeCtrl {
  Q_OBJECT

 public:
  // style: the tree-view styles (the pane passes TVS_HASBUTTONS | TVS_HASLINES |
  // TVS_LINESATROOT | TVS_SHOWSELALWAYS); id: the control id (1029 in the pane).
  explicit CViewTree(QWidget* parent = nullptr, UINT style = 0, UINT id = 0);
  ~CViewTree() override;

 protected:
  // OnNotify: after the base handling, a tooltip that shows is moved to the top of the
  // z-order without moving, sizing or activating it.
  bool viewportEvent(QEvent* e) override;
};
