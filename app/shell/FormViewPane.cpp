/*
 * Builds the tabs of the status pane and keeps their visibility and the last activated tab in the
 * settings file. The constructor creates a plain page per tab, swaps in the built-in views, then
 * those of registered factories, and last restores the saved visibility. Showing, hiding or
 * activating a single tab changes the tab bar and writes the setting together. Other code reaches
 * the pane through g_pFormViewPane, which the constructor sets.
 */
#include "app/shell/FormViewPane.h"

#include "app/model/language_text.h"
#include "app/model/settings.h"
#include "app/shell/dock_pane.h"
#include "app/views/history/FormViewHistoryStatus.h"
#include "app/views/history/FormviewAlarmHandle.h"
#include "app/views/status/FormviewAlarm.h"
#include "app/views/status/FormviewStatus.h"
#include "app/views/status/FormviewUnit.h"
#include "platform/profile.h"

#include <QTabBar>

#include <cstdlib>

CFormViewPane* g_pFormViewPane = nullptr;

namespace {

// Captions of the tabs, the same keys as the project tree's nodes of those tabs.
constexpr const char* kTabCaptionKeys[kStatusTabCount] = {
    "IDS_CMainFrame_str2", "IDS_CMainFrame_str3", "IDS_CProjectView_str3", "IDS_CMainFrame_str4",
    "IDS_CMainFrame_str5", "IDS_CMainFrame_str6", "IDS_CMainFrame_str7",
};

// Indexes into kTabCaptionKeys. Tabs 1 and 4 get no built-in view here and keep the plain page
// unless a factory or a later SetTabView() replaces it.
constexpr int kAlarmTab = 0;
constexpr int kStatusTab = 2;
constexpr int kStatusHistoryTab = 3;
constexpr int kAlarmHandleTab = 5;
constexpr int kUnitTab = 6;

bool ValidTab(int tab) { return tab >= 0 && tab < kStatusTabCount; }

std::array<StatusTabViewFactory, kStatusTabCount>& TabViewFactories() {
  // Built on the first call, so a factory can be registered even while other globals are still
  // being initialised.
  static std::array<StatusTabViewFactory, kStatusTabCount> factories;
  return factories;
}

void WriteWindow(const std::string& key, const std::string& value) {
  platform::WriteProfileString(g_strSettingFile, WINDOW_SECTION, key, value);
}

}  // namespace

void SetStatusTabViewFactory(int tab, StatusTabViewFactory factory) {
  // The factories are read in the pane's constructor, so setting one does not change a pane that
  // exists.
  if (ValidTab(tab)) TabViewFactories()[static_cast<std::size_t>(tab)] = std::move(factory);
}

CFormViewPane::CFormViewPane(QWidget* parent) : QTabWidget(parent) {
  g_pFormViewPane = this;
  setObjectName("FormViewPane");
  setTabPosition(QTabWidget::South);
  for (int t = 0; t < kStatusTabCount; ++t) {
    auto* page = new QWidget(this);
    page->setObjectName(QString("StatusTab%1").arg(t));
    m_pages[static_cast<std::size_t>(t)] = page;
    addTab(page, QString::fromStdString(GetLangText(kTabCaptionKeys[t])));
  }
  SetTabView(kAlarmTab, new CFormviewAlarm);
  SetTabView(kStatusTab, new CFormviewStatus);
  SetTabView(kStatusHistoryTab, new CFormViewHistoryStatus);
  SetTabView(kAlarmHandleTab, new CFormviewAlarmHandle);
  SetTabView(kUnitTab, new CFormviewUnit);
  // Runs after the built-in views, so that a factory's view replaces and deletes the built-in one.
  for (int t = 0; t < kStatusTabCount; ++t)
    if (const StatusTabViewFactory& make = TabViewFactories()[static_cast<std::size_t>(t)]) SetTabView(t, make());
  RestoreStatusTabs();
}

CFormViewPane::~CFormViewPane() {
  // The test keeps the pointer to a newer pane when an older one is destroyed after it was made.
  if (g_pFormViewPane == this) g_pFormViewPane = nullptr;
}

std::string CFormViewPane::TabKey(int tab) { return "pane_" + std::to_string(tab); }

void CFormViewPane::ShowTab(int tab, bool shown) {
  // Hiding the current tab must not activate another one by choice of ours; Qt moves the
  // current index itself, which is only what the tab bar shows.
  setTabVisible(tab, shown);
}

void CFormViewPane::ShowStatusTab(int tab) {
  if (!ValidTab(tab)) return;
  ShowTab(tab, true);
  WriteWindow(TabKey(tab), "true");
}

void CFormViewPane::HideStatusTab(int tab) {
  if (!ValidTab(tab)) return;
  ShowTab(tab, false);
  WriteWindow(TabKey(tab), "false");
}

void CFormViewPane::ActivateStatusTab(int tab) {
  if (!ValidTab(tab)) return;
  ShowTab(tab, true);
  setCurrentIndex(tab);
  WriteWindow(TabKey(tab), "true");
  WriteWindow("pane_active", std::to_string(tab));
  m_recordedActive = tab;
}

void CFormViewPane::RestoreStatusTabs() {
  // A tab without a saved value is shown. The saved active tab is only noted in m_recordedActive,
  // not made current.
  for (int t = 0; t < kStatusTabCount; ++t) ShowTab(t, ReadWindowSetting(TabKey(t), "true") == "true");
  m_recordedActive = std::atoi(ReadWindowSetting("pane_active", "0").c_str());
}

void CFormViewPane::HideAllStatusTabs() {
  // Writes no setting, so RestoreStatusTabs() can bring back the saved tabs.
  for (int t = 0; t < kStatusTabCount; ++t) ShowTab(t, false);
}

bool CFormViewPane::IsStatusTabVisible(int tab) const { return ValidTab(tab) && isTabVisible(tab); }

bool CFormViewPane::AnyStatusTabVisible() const {
  for (int t = 0; t < kStatusTabCount; ++t)
    if (isTabVisible(t)) return true;
  return false;
}

void CFormViewPane::SetTabView(int tab, QWidget* view) {
  if (!ValidTab(tab) || !view) return;
  QWidget* old = m_pages[static_cast<std::size_t>(tab)];
  // Visibility, caption and current index are read first, because removeTab() drops the tab and
  // can move the current index.
  const bool shown = isTabVisible(tab);
  const QString caption = tabText(tab);
  const int current = currentIndex();
  removeTab(tab);
  insertTab(tab, view, caption);
  setTabVisible(tab, shown);
  setCurrentIndex(current);
  m_pages[static_cast<std::size_t>(tab)] = view;
  // removeTab() does not delete the page, so it is done here; view must therefore not be the page
  // already in the tab.
  delete old;
}

CFormViewPaneBack::CFormViewPaneBack(const QString& caption, QWidget* parent)
    : QDockWidget(caption, parent), m_pView(new CFormViewPane(this)) {
  SetupDockPane(this, "StatusPane");
  g_pFormViewPane = m_pView;
  setWidget(m_pView);
}
