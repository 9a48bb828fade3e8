/*
 * Lets dock panes collapse to tabs in a strip at the frame's edge and slide in on demand. AddPane
 * must register a pane first, since SetAutoHide ignores unknown ones. Pin clicks switch a pane
 * between docked and auto-hidden, tab clicks slide it in or out, and focus moving elsewhere slides
 * it out. m_pSliding holds the one auto-hidden pane now shown, or null.
 */
#include "app/shell/AutoHidePanes.h"

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

Qt::ToolBarArea StripArea(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::LeftDockWidgetArea: return Qt::LeftToolBarArea;
    case Qt::RightDockWidgetArea: return Qt::RightToolBarArea;
    case Qt::TopDockWidgetArea: return Qt::TopToolBarArea;
    default: return Qt::BottomToolBarArea;
  }
}

}  // namespace

CAutoHidePanes::CAutoHidePanes(QMainWindow* frame) : QObject(frame), m_pFrame(frame) {
  // Watches focus for the whole application, because a slid-in pane must notice focus going to
  // widgets it does not contain.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

void CAutoHidePanes::AddPane(QDockWidget* pane) {
  auto* bar = new QWidget(pane);
  bar->setObjectName("PaneTitleBar");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(4, 1, 1, 1);
  layout->setSpacing(1);
  auto* caption = new QLabel(pane->windowTitle(), bar);
  connect(pane, &QDockWidget::windowTitleChanged, caption, &QLabel::setText);
  auto* pin = new QToolButton(bar);
  pin->setObjectName("PinButton");
  pin->setAutoRaise(true);
  pin->setCheckable(true);
  pin->setIcon(pane->style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  auto* close = new QToolButton(bar);
  close->setObjectName("CloseButton");
  close->setAutoRaise(true);
  close->setIcon(pane->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  layout->addWidget(caption, 1);
  layout->addWidget(pin);
  layout->addWidget(close);
  // The custom bar replaces the dock widget's own title bar, hence the caption and close button
  // built above.
  pane->setTitleBarWidget(bar);
  m_panes[pane].pin = pin;
  // A checkable button flips itself on a click; UpdatePin then sets it from the pane's real state.
  connect(pin, &QToolButton::clicked, this, [this, pane] { SetAutoHide(pane, !IsAutoHidden(pane)); });
  connect(close, &QToolButton::clicked, pane, [this, pane] {
    // Pins the pane first, which removes its tab; otherwise a closed pane would leave its tab in
    // the strip.
    if (IsAutoHidden(pane)) SetAutoHide(pane, false);
    pane->close();
  });
  UpdatePin(pane);
}

void CAutoHidePanes::UpdatePin(QDockWidget* pane) {
  tagPane& p = m_panes[pane];
  if (!p.pin) return;
  p.pin->setChecked(p.autoHidden);
  p.pin->setToolTip(p.autoHidden ? tr("Keep in place") : tr("Hide automatically"));
}

QToolBar* CAutoHidePanes::StripFor(QDockWidget* pane) {
  const Qt::DockWidgetArea area = m_pFrame->dockWidgetArea(pane);
  // A reference into the map, so the strip made below is remembered and shared by later panes of
  // the same area.
  QToolBar*& strip = m_strips[area];
  if (!strip) {
    strip = new QToolBar(m_pFrame);
    strip->setObjectName(QString("AutoHideStrip%1").arg(static_cast<int>(area)));
    strip->setMovable(false);
    strip->setFloatable(false);
    // Hides the strip's entry in the frame's toolbar menu, as its visibility is managed here.
    strip->toggleViewAction()->setVisible(false);
    m_pFrame->addToolBar(StripArea(area), strip);
  }
  return strip;
}

void CAutoHidePanes::SetAutoHide(QDockWidget* pane, bool on) {
  auto it = m_panes.find(pane);
  // Returning when nothing changes also prevents a second tab for a pane that is already hidden.
  if (it == m_panes.end() || it->second.autoHidden == on) return;
  tagPane& p = it->second;
  // The pane is no longer sliding in either direction, so a later focus change must not hide it.
  if (m_pSliding == pane) m_pSliding = nullptr;
  if (on) {
    QToolBar* strip = StripFor(pane);
    p.tab = new QToolButton(strip);
    p.tab->setObjectName("AutoHideTab");
    p.tab->setText(pane->windowTitle());
    p.tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The tab is the receiver, so deleting it also ends this connection.
    connect(pane, &QDockWidget::windowTitleChanged, p.tab, &QToolButton::setText);
    connect(p.tab, &QToolButton::clicked, this, [this, pane] {
      if (m_pSliding == pane) SlideOut();
      else SlideIn(pane);
    });
    strip->addWidget(p.tab);
    strip->show();
    p.autoHidden = true;
    pane->hide();
  } else {
    // The strip is found through the tab's parent, so this has to come before the tab is deleted.
    QToolBar* strip = p.tab ? qobject_cast<QToolBar*>(p.tab->parentWidget()) : nullptr;
    delete p.tab;
    p.tab = nullptr;
    p.autoHidden = false;
    if (strip && strip->actions().isEmpty()) strip->hide();
    pane->show();
  }
  UpdatePin(pane);
}

bool CAutoHidePanes::IsAutoHidden(const QDockWidget* pane) const {
  // The map is keyed by non-const pointers; the cast serves only the lookup.
  auto it = m_panes.find(const_cast<QDockWidget*>(pane));
  return it != m_panes.end() && it->second.autoHidden;
}

QToolButton* CAutoHidePanes::TabOf(const QDockWidget* pane) const {
  auto it = m_panes.find(const_cast<QDockWidget*>(pane));
  return it == m_panes.end() ? nullptr : it->second.tab;
}

void CAutoHidePanes::SlideIn(QDockWidget* pane) {
  if (!pane) return;
  // A pinned pane is just shown and never becomes m_pSliding, so focus changes do not hide it.
  if (!IsAutoHidden(pane)) {
    pane->show();
    return;
  }
  if (m_pSliding && m_pSliding != pane) SlideOut();
  // Set before the focus moves below, so that OnFocusChanged finds the new focus inside the
  // sliding pane and leaves it open.
  m_pSliding = pane;
  pane->show();
  pane->raise();
  if (QWidget* content = pane->widget()) content->setFocus(Qt::OtherFocusReason);
}

void CAutoHidePanes::SlideOut() {
  QDockWidget* pane = m_pSliding;
  // Cleared before hiding, because hide() can move the focus and call OnFocusChanged again, which
  // then returns at once.
  m_pSliding = nullptr;
  if (pane && IsAutoHidden(pane)) pane->hide();
}

void CAutoHidePanes::OnFocusChanged(QWidget* now) {
  // A null widget means that no widget of the application has focus, for example after switching
  // windows; the pane stays open.
  if (!m_pSliding || !now) return;
  if (m_pSliding->isAncestorOf(now) || now == m_pSliding) return;
  // A click on the pane's own tab toggles it there.
  if (TabOf(m_pSliding) == now) return;
  SlideOut();
}

QStringList CAutoHidePanes::AutoHiddenNames() const {
  QStringList names;
  for (const auto& [pane, p] : m_panes)
    if (p.autoHidden) names << pane->objectName();
  return names;
}

void CAutoHidePanes::RestoreAutoHidden(const QStringList& names) {
  // Goes over every registered pane, so those not listed are pinned again and unknown names have
  // no effect. SetAutoHide adds no map entries here, which keeps the loop valid.
  for (auto& [pane, p] : m_panes) SetAutoHide(pane, names.contains(pane->objectName()));
}
