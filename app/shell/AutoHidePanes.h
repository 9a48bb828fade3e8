#pragma once
// Panes that can be pinned away: an auto-hidden pane leaves its place to a tab in a strip at
// the frame's edge on its side; a click on the tab slides the pane in, and it slides out again
// when the focus goes elsewhere or the tab is clicked once more. Each pane gets a title bar
// with its caption, the pin button and the close button.
#include <QObject>
#include <QStringList>

#include <map>

class QDockWidget;
class QMainWindow;
class QToolBar;
class QToolButton;
class QWidget;

class CAutoHidePanes : public QObject {
  Q_OBJECT

 public:
  explicit CAutoHidePanes(QMainWindow* frame);

  // Gives the pane its title bar with the pin button.
  void AddPane(QDockWidget* pane);
  // Pins the pane away to its edge (on) or back into its place (off).
  void SetAutoHide(QDockWidget* pane, bool on);
  bool IsAutoHidden(const QDockWidget* pane) const;
  // Shows an auto-hidden pane until the focus leaves it; a pinned-in pane is just shown.
  void SlideIn(QDockWidget* pane);
  bool IsSlidIn(const QDockWidget* pane) const { return pane && pane == m_pSliding; }
  // The tab of an auto-hidden pane (null otherwise).
  QToolButton* TabOf(const QDockWidget* pane) const;

  // The object names of the auto-hidden panes, for the workspace, and their restoring.
  QStringList AutoHiddenNames() const;
  void RestoreAutoHidden(const QStringList& names);

 private:
  struct tagPane {
    bool autoHidden = false;
    QToolButton* tab = nullptr;
    QToolButton* pin = nullptr;
  };
  QToolBar* StripFor(QDockWidget* pane);
  void SlideOut();
  void OnFocusChanged(QWidget* now);
  void UpdatePin(QDockWidget* pane);

  QMainWindow* m_pFrame;
  std::map<QDockWidget*, tagPane> m_panes;
  std::map<int, QToolBar*> m_strips;  // by dock area
  QDockWidget* m_pSliding = nullptr;
};
