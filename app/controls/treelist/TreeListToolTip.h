#pragma once
// The tracking tooltip of a tree-list: a borderless window laid exactly over a cut-off text.
// It asks the control for its text (TTN_GETDISPINFOW) when it is shown, and hands every mouse
// action on it to the control, so that the tip never stands between the user and the row.
#include "app/controls/treelist/TreeListTypes.h"

#include <QWidget>

class TreeListWnd;

class TreeListToolTipWnd : public QWidget {
  Q_OBJECT

 public:
  explicit TreeListToolTipWnd(TreeListWnd* control);

  // Shows the tip with its text's top-left corner at a screen point; the line is as high as
  // a row of the control.
  void TrackActivate(QPoint screenPos, int lineHeight);
  void Deactivate() { hide(); }
  QString Text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Forward(QMouseEvent* e, UINT leftMsg, UINT rightMsg);

  TreeListWnd* m_control;
  QString m_text;
};
