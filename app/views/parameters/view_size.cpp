/*
 * Uses the view's own coordinates, so list must be its direct child; a null pointer does nothing.
 */
#include "app/views/parameters/view_size.h"

#include <QWidget>

void FitListToView(QWidget* view, QWidget* list) {
  if (view && list) list->setGeometry(view->rect());
}
