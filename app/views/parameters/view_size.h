#pragma once
// The shared size handling of the list views: the list covers the view's whole client area.
class QWidget;

// Moves list over the whole of view, once both exist.
void FitListToView(QWidget* view, QWidget* list);
