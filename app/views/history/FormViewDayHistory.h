#pragma once
// The form the three day-history views share (template 375): their list of a day's records on
// the left, and on the right the today, previous-day, next-day and show buttons over the year,
// month and day lists. What the lists and buttons do is decided by CDaySelection; each view
// adds its columns, its query of the selected day (ShowDay) and its row texts.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/day_selection.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

class CFormViewDayHistory : public WinMessageHost<QWidget> {
  Q_OBJECT

 public:
  static constexpr int IDD = 375;

  // host names the view's tree-list set-up; withPage keeps the page list (run-status history).
  CFormViewDayHistory(TreeListHost host, bool withPage, QWidget* parent = nullptr);
  ~CFormViewDayHistory() override;

  // Creates the list, relabels the buttons and fills the date lists for today; the first
  // showing does it when it has not been done.
  void OnInitialUpdate();

  CTreeListCtrl* TreeList() const { return m_TreeList; }
  const CDaySelection& Days() const { return m_days; }
  // The form's controls by id (1089 year, 1092 month, 1020 day, 1022 page; 1118, 1014, 1119,
  // 1120 the buttons); null for another id.
  QWidget* Control(int id) const;

 protected:
  // The view's query of the selected date; true when the day was shown.
  virtual bool ShowDay() = 0;

  // The date lists refilled for today, today selected.
  void FillSelectorsForToday();
  // The validity check of a query: a refused day's message box is shown; true when refused.
  bool RefuseSelectedDay(bool haveDrive);
  // Rows reused for count records: rows go from the top or are appended at the end until there
  // are count, then row k is written by fill(item, k); with ensureLastVisible the last row is
  // scrolled into view.
  void FillRows(int count, const std::function<void(HTREEITEM, int)>& fill, bool ensureLastVisible = true);

  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  CDaySelection m_days;
  CTreeListCtrl* m_TreeList = nullptr;

 private:
  void CreateControls();
  void SyncSelectors();
  void LayoutControls();
  void OnYearList(int index);
  void OnMonthList(int index);
  void OnToday();
  void OnStep(int days);
  void OnShowPicked();

  TreeListHost m_host;
  bool m_bWithPage;
  QComboBox* m_pYear = nullptr;
  QComboBox* m_pMonth = nullptr;
  QComboBox* m_pDay = nullptr;
  QComboBox* m_pPage = nullptr;
  QPushButton* m_pToday = nullptr;
  QPushButton* m_pPrevious = nullptr;
  QPushButton* m_pNext = nullptr;
  QPushButton* m_pShow = nullptr;
};
