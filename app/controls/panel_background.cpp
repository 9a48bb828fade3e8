/*
 * Colours a widget through its palette instead of painting: both background roles get the colour
 * in all three colour groups, and auto-fill makes Qt erase with it.
 */
#include "app/controls/panel_background.h"

#include "app/controls/treelist/TreeListColor.h"

#include <QAbstractScrollArea>
#include <QPalette>
#include <QWidget>

namespace {

void FillWith(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Window, color);
    pal.setColor(group, QPalette::Base, color);
  }
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

}  // namespace

void SetBackgroundColor(QWidget* widget, COLORREF color) {
  if (widget == nullptr) return;
  const QColor c = ColorRefToQColor(color);
  FillWith(widget, c);
  // The viewport is a widget of its own that covers the scroll area's contents, so it needs the
  // colour too.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) FillWith(area->viewport(), c);
}

void SetPanelBackground(QWidget* widget) { SetBackgroundColor(widget, kPanelColor); }
