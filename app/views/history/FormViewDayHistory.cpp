/*
 * Drives a day-history form from one CDaySelection: user input goes to m_days, which is handed
 * ShowDay as a callback, and SyncSelectors copies the resulting lists back into the combo boxes.
 * The combo boxes and buttons exist from construction, but the tree list only from
 * OnInitialUpdate, so shared code checks m_TreeList before using it. A derived view's ShowDay can
 * call RefuseSelectedDay before its query and FillRows after it.
 */
#include "app/views/history/FormViewDayHistory.h"

#include "app/controls/panel_background.h"
#include "app/controls/translate_dialog.h"
#include "app/model/day_layout.h"
#include "app/model/language_text.h"
#include "app/model/view_services.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QRect ToRect(const tagDayRect& r) { return {r.x, r.y, r.width, r.height}; }

void SetItems(QComboBox* box, const std::vector<std::string>& items, int current) {
  // Clearing and refilling would otherwise emit currentIndexChanged for intermediate states.
  const QSignalBlocker block(box);
  box->clear();
  for (const std::string& item : items) box->addItem(QString::fromStdString(item));
  box->setCurrentIndex(current);
}

}  // namespace

CFormViewDayHistory::CFormViewDayHistory(TreeListHost host, bool withPage, QWidget* parent)
    : WinMessageHost<QWidget>(parent), m_host(host), m_bWithPage(withPage) {
  SetPanelBackground(this);
  CreateControls();
}

CFormViewDayHistory::~CFormViewDayHistory() = default;

void CFormViewDayHistory::CreateControls() {
  auto list = [this](int id) {
    auto* box = new QComboBox(this);
    box->setProperty(kCtrlIdProperty, id);
    box->setMaxVisibleItems(12);
    return box;
  };
  auto button = [this](int id) {
    auto* b = new QPushButton(this);
    b->setProperty(kCtrlIdProperty, id);
    // Keeps Enter from pressing one of these buttons when the form sits in a QDialog.
    b->setAutoDefault(false);
    return b;
  };
  m_pYear = list(kDayYearList);
  m_pMonth = list(kDayMonthList);
  m_pDay = list(kDayDayList);
  m_pPage = list(kDayPageList);
  // The page list is created even when hidden, so LayoutControls and Control need no null check
  // for it.
  m_pPage->setVisible(m_bWithPage);
  m_pToday = button(kDayTodayButton);
  m_pPrevious = button(kDayPreviousButton);
  m_pNext = button(kDayNextButton);
  m_pShow = button(kDayShowButton);
  // activated fires for user choices only, so the refill in SyncSelectors cannot re-enter these
  // handlers.
  connect(m_pYear, &QComboBox::activated, this, &CFormViewDayHistory::OnYearList);
  connect(m_pMonth, &QComboBox::activated, this, &CFormViewDayHistory::OnMonthList);
  // A day choice changes no other list, so it is stored without a refill.
  connect(m_pDay, &QComboBox::activated, this, [this](int index) { m_days.OnDayChanged(index); });
  connect(m_pToday, &QPushButton::clicked, this, &CFormViewDayHistory::OnToday);
  connect(m_pPrevious, &QPushButton::clicked, this, [this] { OnStep(-1); });
  connect(m_pNext, &QPushButton::clicked, this, [this] { OnStep(1); });
  connect(m_pShow, &QPushButton::clicked, this, &CFormViewDayHistory::OnShowPicked);
}

void CFormViewDayHistory::OnInitialUpdate() {
  // The list doubles as the "already done" mark, since showEvent calls this on every showing.
  if (m_TreeList) return;
  TranslateDialog(this, IDD);
  m_TreeList = CreateHostTreeList(this, TreeListHostRow(m_host));
  FillSelectorsForToday();
  // Must follow the list's creation: an earlier layout pass skipped the missing list.
  LayoutControls();
}

QWidget* CFormViewDayHistory::Control(int id) const {
  switch (id) {
    case kDayYearList: return m_pYear;
    case kDayMonthList: return m_pMonth;
    case kDayDayList: return m_pDay;
    case kDayPageList: return m_pPage;
    case kDayTodayButton: return m_pToday;
    case kDayPreviousButton: return m_pPrevious;
    case kDayNextButton: return m_pNext;
    case kDayShowButton: return m_pShow;
    default: return nullptr;
  }
}

void CFormViewDayHistory::FillSelectorsForToday() {
  m_days.FillForToday();
  SyncSelectors();
}

// Copies years, months and days with their selected indexes; the page list is left alone.
void CFormViewDayHistory::SyncSelectors() {
  const tagDaySelectors& s = m_days.Selectors();
  SetItems(m_pYear, s.years, s.year);
  SetItems(m_pMonth, s.months, s.month);
  SetItems(m_pDay, s.days, s.day);
}

bool CFormViewDayHistory::RefuseSelectedDay(bool haveDrive) {
  // A null key means the day is accepted; otherwise the text is posted and the caller should stop
  // its query.
  const char* key = DayRefusalKey(m_days.Check(haveDrive));
  if (!key) return false;
  PostMessageBoxText(GetLangText(key));
  return true;
}

// Reusing rows avoids rebuilding the list for each day. With 5 rows and a count of 3, the top row
// is deleted twice and the remaining three are rewritten; a count of 0 empties the list.
void CFormViewDayHistory::FillRows(int count, const std::function<void(HTREEITEM, int)>& fill,
                                   bool ensureLastVisible) {
  if (!m_TreeList) return;
  while (m_TreeList->GetRowCount() > count) {
    // Stops when a deletion fails, as the row count would never fall and the loop would not end.
    if (!m_TreeList->DeleteItem(m_TreeList->GetItemOfRow(0))) break;
  }
  while (m_TreeList->GetRowCount() < count) {
    if (!m_TreeList->InsertItem(TVI_ROOT, TVI_LAST, 0)) break;
  }
  const int rows = m_TreeList->GetRowCount();
  // Both bounds matter: a failed insertion leaves fewer rows than count, a failed deletion more.
  for (int k = 0; k < rows && k < count; ++k) fill(m_TreeList->GetItemOfRow(k), k);
  if (ensureLastVisible && rows > 0) m_TreeList->EnsureVisible(m_TreeList->GetItemOfRow(rows - 1));
}

// A new year can change the months and days on offer, so all three lists are refilled.
void CFormViewDayHistory::OnYearList(int index) {
  m_days.OnYearChanged(index);
  SyncSelectors();
}

void CFormViewDayHistory::OnMonthList(int index) {
  m_days.OnMonthChanged(index);
  SyncSelectors();
}

void CFormViewDayHistory::OnToday() {
  // The selectors are refilled afterwards whether or not ShowDay succeeded.
  m_days.OnToday([this] { return ShowDay(); });
  SyncSelectors();
}

void CFormViewDayHistory::OnStep(int days) {
  // Refilled only when the step is reported as taken; otherwise the boxes keep what they show.
  if (m_days.OnStep(days, [this] { return ShowDay(); })) SyncSelectors();
}

void CFormViewDayHistory::OnShowPicked() {
  // The reverse of OnStep: after success the boxes already hold the picked date, while a failure
  // copies the selection's state back into them.
  if (!m_days.OnShowPicked([this] { return ShowDay(); })) SyncSelectors();
}

void CFormViewDayHistory::showEvent(QShowEvent* e) {
  // Runs before the base handler so that the list exists and is placed by the time the form
  // appears.
  OnInitialUpdate();
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormViewDayHistory::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  LayoutControls();
}

void CFormViewDayHistory::LayoutControls() {
  // Also runs on resizes before the first showing, when only the buttons and combo boxes can be
  // placed.
  const tagDayLayout l = DayHistoryLayout(width(), 0, height(), m_bWithPage);
  if (m_TreeList) m_TreeList->setGeometry(ToRect(l.list));
  m_pToday->setGeometry(ToRect(l.today));
  m_pPrevious->setGeometry(ToRect(l.previous));
  m_pNext->setGeometry(ToRect(l.next));
  m_pShow->setGeometry(ToRect(l.show));
  m_pPage->setGeometry(ToRect(l.page));
  m_pYear->setGeometry(ToRect(l.year));
  m_pMonth->setGeometry(ToRect(l.month));
  m_pDay->setGeometry(ToRect(l.day));
  update();
}
