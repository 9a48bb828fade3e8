#pragma once
// The run pane: a docking pane holding the run-parameter view. It offers no context menu.
#include <QDockWidget>

class CPaneRunParam : public QDockWidget {
  Q_OBJECT

 public:
  explicit CPaneRunParam(const QString& caption, QWidget* parent = nullptr);
  // Puts the run-parameter view in place of the placeholder (the pane takes ownership).
  void SetView(QWidget* view);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};
