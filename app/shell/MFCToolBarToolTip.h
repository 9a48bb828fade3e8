#pragma once
// A toolbar whose buttons take their tooltips and status-bar prompts from the language texts
// by command id, with a customise button at its end. It serves the main toolbar, the user
// toolbars and the oscilloscope's toolbar. Its buttons are laid out from a toolbar layout: the
// commands in order, each shown or hidden, ID_SEPARATOR for a separator.
#include "app/shell/toolbar_layout.h"

#include <QToolBar>

#include <functional>
#include <map>

class QAction;

class CMFCToolBarToolTip : public QToolBar {
  Q_OBJECT

 public:
  // actions: the frame's action of each command id; customise: the customise command's action.
  CMFCToolBarToolTip(const QString& title, int windowId, QWidget* parent = nullptr);

  int WindowId() const { return m_nWindowId; }
  // Lays the buttons out anew; commands without an action are left out.
  void SetLayout(const tagToolbarLayout& layout, const std::map<int, QAction*>& actions, QAction* customise);
  const tagToolbarLayout& Layout() const { return m_layout; }
  // The command ids of the shown buttons in order, ID_SEPARATOR for each separator.
  std::vector<int> ShownButtons() const;

 private:
  int m_nWindowId;
  tagToolbarLayout m_layout;
};
