/*
 * Puts the tree on the panel colour and raises visible tooltip windows, after the base class has
 * handled the tooltip event and may have shown one.
 */
#include "app/controls/ViewTree.h"

#include "app/controls/panel_background.h"

#include <QApplication>
#include <QEvent>

CViewTree::CViewTree(QWidget* parent, UINT style, UINT id) : CTreeCtrl(parent, style, id) {
  SetPanelBackground(this);
}

CViewTree::~CViewTree() = default;

bool CViewTree::viewportEvent(QEvent* e) {
  const bool result = CTreeCtrl::viewportEvent(e);
  if (e->type() == QEvent::ToolTip) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowType() == Qt::ToolTip && w->isVisible()) w->raise();
    }
  }
  return result;
}
