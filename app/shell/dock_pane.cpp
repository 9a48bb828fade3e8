/*
 * Prepares a dock pane; leaving DockWidgetFloatable out of the feature set prevents floating.
 */
#include "app/shell/dock_pane.h"

void SetupDockPane(QDockWidget* pane, const char* name) {
  pane->setObjectName(name);
  pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  pane->setAllowedAreas(Qt::AllDockWidgetAreas);
}
