/*
 * Builds the run pane around an empty placeholder widget that SetView later swaps for the real
 * view.
 */
#include "app/shell/PaneRunParam.h"

#include "app/shell/dock_pane.h"

#include <QContextMenuEvent>

CPaneRunParam::CPaneRunParam(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
  SetupDockPane(this, "RunPane");
  auto* placeholder = new QWidget(this);
  placeholder->setObjectName("RunParamView");
  setWidget(placeholder);
}

void CPaneRunParam::SetView(QWidget* view) {
  if (!view) return;
  // Kept because setWidget does not delete the widget it replaces.
  QWidget* old = widget();
  setWidget(view);
  delete old;
}

void CPaneRunParam::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }
