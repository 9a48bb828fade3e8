#pragma once
// What every docking pane of the main frame shares: closable and movable, never floating, and
// an object name under which the workspace keeps its place.
#include <QDockWidget>

void SetupDockPane(QDockWidget* pane, const char* name);
