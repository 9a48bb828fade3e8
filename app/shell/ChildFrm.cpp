/*
 * Refuses each close request until CloseByFrame has set m_bClosing, which it must do before
 * close(), as that delivers closeEvent at once.
 */
#include "app/shell/ChildFrm.h"

#include <QCloseEvent>
#include <QMdiArea>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
  setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
  setSystemMenu(nullptr);
}

void CChildFrame::ActivateFrame(Qt::WindowState state) {
  QMdiArea* area = mdiArea();
  QList<QMdiSubWindow*> frames = area ? area->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
  // Stacking order runs from bottom to top, so last() is the topmost child; a frame without an
  // area counts as top.
  bool top = frames.isEmpty() || frames.last() == this;
  if (top) {
    showMaximized();
    return;
  }
  setWindowState(state);
  show();
}

void CChildFrame::CloseByFrame() {
  m_bClosing = true;
  close();
}

void CChildFrame::closeEvent(QCloseEvent* e) {
  if (!m_bClosing) {
    e->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(e);
}
