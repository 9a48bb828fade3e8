#pragma once
// The bottom status pane: a docking pane holding the tab view of the seven status tabs. Each
// tab's visibility is kept in section "Window" of setting.ini (pane_0 .. pane_6, "true" shows
// the tab), and the last activated tab under pane_active.
#include <QDockWidget>
#include <QTabWidget>

#include <array>
#include <functional>
#include <string>

inline constexpr int kStatusTabCount = 7;

class CFormViewPane : public QTabWidget {
  Q_OBJECT

 public:
  explicit CFormViewPane(QWidget* parent = nullptr);
  ~CFormViewPane() override;

  // Tab numbers of 7 or more are ignored by the three operations below.
  void ShowStatusTab(int tab);      // shown, not activated; pane_<tab> = "true"
  void HideStatusTab(int tab);      // hidden; pane_<tab> = "false"
  void ActivateStatusTab(int tab);  // shown and made current; pane_<tab> = "true", pane_active = tab
  // Every tab from its recorded value (missing counts as "true"); pane_active is read again.
  void RestoreStatusTabs();
  // Hides all seven tabs without recording anything.
  void HideAllStatusTabs();

  bool IsStatusTabVisible(int tab) const;
  bool AnyStatusTabVisible() const;
  // The recorded pane_active, as read at creation and at the last restore.
  int RecordedActiveTab() const { return m_recordedActive; }

  // Puts a drive view into a tab in place of its placeholder (the page takes ownership).
  void SetTabView(int tab, QWidget* view);
  QWidget* TabView(int tab) const { return m_pages[static_cast<std::size_t>(tab)]; }

 private:
  static std::string TabKey(int tab);
  void ShowTab(int tab, bool shown);

  std::array<QWidget*, kStatusTabCount> m_pages{};
  int m_recordedActive = 0;
};

// The view of a tab that a library above the shell provides (the selected-parameters view in
// tab 1): every status pane made from then on puts one in place of the tab's placeholder. An
// empty factory takes it back.
using StatusTabViewFactory = std::function<QWidget*()>;
void SetStatusTabViewFactory(int tab, StatusTabViewFactory factory);

// The tab view, published when it is made; null while it does not exist.
extern CFormViewPane* g_pFormViewPane;

class CFormViewPaneBack : public QDockWidget {
  Q_OBJECT

 public:
  explicit CFormViewPaneBack(const QString& caption, QWidget* parent = nullptr);
  CFormViewPane* View() const { return m_pView; }

 private:
  CFormViewPane* m_pView;
};
