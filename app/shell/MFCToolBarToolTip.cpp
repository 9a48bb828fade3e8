/*
 * Fills a toolbar from a stored layout by matching its command ids to the frame's actions, and can
 * read the result back as ids. The whole layout is kept, hidden and unmatched commands included,
 * so saving it later loses nothing.
 */
#include "app/shell/MFCToolBarToolTip.h"

#include "app/shell/command_ids.h"

#include <QAction>

CMFCToolBarToolTip::CMFCToolBarToolTip(const QString& title, int windowId, QWidget* parent)
    : QToolBar(title, parent), m_nWindowId(windowId) {
  // QMainWindow's saveState and restoreState identify toolbars by object name, so it comes from
  // the fixed window id, not the title.
  setObjectName(QString("ToolBar%1").arg(windowId));
  setIconSize(QSize(20, 20));
  setMovable(true);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CMFCToolBarToolTip::SetLayout(const tagToolbarLayout& layout, const std::map<int, QAction*>& actions,
                                   QAction* customise) {
  m_layout = layout;
  clear();
  bool lastWasSeparator = true;  // no separator at the start, none doubled
  for (const tagToolbarButton& b : m_layout.buttons) {
    if (!b.shown) continue;
    if (b.id == ID_SEPARATOR) {
      if (!lastWasSeparator) addSeparator();
      lastWasSeparator = true;
      continue;
    }
    auto it = actions.find(b.id);
    if (it == actions.end()) continue;
    addAction(it->second);
    lastWasSeparator = false;
  }
  if (customise) {
    if (!lastWasSeparator) addSeparator();
    addAction(customise);
  }
}

std::vector<int> CMFCToolBarToolTip::ShownButtons() const {
  std::vector<int> ids;
  for (QAction* a : actions()) {
    if (a->isSeparator()) {
      ids.push_back(ID_SEPARATOR);
      continue;
    }
    bool ok = false;
    // The id comes from the action's data; an action whose data is not an integer is skipped.
    const int id = a->data().toInt(&ok);
    if (ok) ids.push_back(id);
  }
  return ids;
}
