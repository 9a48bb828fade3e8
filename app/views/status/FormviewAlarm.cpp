/*
 * Keeps an alarm list in step with the fixed slots of CAlarmRows. Each model change, whether a new
 * drive, new faults or a link state, is followed by ShowRows, which compares the slots with
 * m_hRowItem, the record of what the list shows, and touches only what differs. The list is
 * created on the first show or the first update, whichever comes first.
 */
#include "app/views/status/FormviewAlarm.h"

#include "app/model/language_text.h"
#include "app/views/parameters/view_help.h"
#include "app/views/parameters/view_size.h"
#include "app/views/status/view_columns.h"

#include <QCursor>
#include <QMenu>

namespace {

// The column order must match the text index of a slot, since ShowRows uses one counter for both.
constexpr tagViewColumn kAlarmColumnsOfView[kAlarmColumns] = {
    {"IDS_CDownloadDlg_str3", 180, 2},
    {"IDS_CDownloadDlg_str4", -1, 0},
    {"IDS_CDownloadDlg_str6", -1, 0},
};

}  // namespace

CFormviewAlarm::CFormviewAlarm(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CFormviewAlarm");
  g_pFormviewAlarm = this;
  OnNotify(kListId, NM_RCLICK, [this](NMHDR*) {
    ShowContextMenu();
    return LRESULT{0};
  });
}

CFormviewAlarm::~CFormviewAlarm() {
  // The global pointer may already belong to a newer view, which must stay registered.
  if (g_pFormviewAlarm == this) g_pFormviewAlarm = nullptr;
}

void CFormviewAlarm::OnInitialUpdate() {
  if (m_TreeList) return;
  m_TreeList = CreateViewList(this, TreeListHost::FormviewAlarm, kAlarmColumnsOfView, kAlarmColumns);
}

void CFormviewAlarm::showEvent(QShowEvent* e) {
  OnInitialUpdate();
  WinMessageHost<QWidget>::showEvent(e);
}

void CFormviewAlarm::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  FitListToView(this, m_TreeList);
}

void CFormviewAlarm::SetMachine(CMachine* drive) {
  m_rows.SetMachine(drive);
  ShowRows();
}

void CFormviewAlarm::UpdateFaults() {
  m_rows.UpdateFaults();
  ShowRows();
}

void CFormviewAlarm::UpdateLinkState(int state) {
  m_rows.UpdateLinkState(state);
  ShowRows();
}

void CFormviewAlarm::OnHelp() {
  if (CMachine* drive = m_rows.GetMachine()) OpenDriveHelp(drive);
}

// Walks the slots in order with previous as the last item present. If slots 0 and 2 are shown and
// slot 1 appears, previous is the item of slot 0 when slot 1 is inserted, so the new row lands
// between them.
void CFormviewAlarm::ShowRows() {
  OnInitialUpdate();
  HTREEITEM previous = TVI_FIRST;
  for (std::size_t s = 0; s < m_hRowItem.size(); ++s) {
    const tagAlarmSlot& slot = m_rows.Slots()[s];
    tagShownSlot& shown = m_hRowItem[s];
    if (!slot.exists) {
      if (shown.item) m_TreeList->DeleteItem(shown.item);
      // Clearing the cached texts along with the handle matters: a slot that returns gets a new
      // item, and stale texts would make its cells look already written.
      shown = {};
      continue;
    }
    if (!shown.item) shown.item = m_TreeList->InsertItem(TVI_ROOT, previous, -1);
    // The handle stays null after a failed insert, so the next ShowRows tries again.
    if (!shown.item) continue;
    previous = shown.item;
    for (int c = 0; c < kAlarmColumns; ++c) {
      if (shown.text[c] == slot.text[c]) continue;
      m_TreeList->SetItemText(shown.item, c, slot.text[c]);
      shown.text[c] = slot.text[c];
    }
  }
}

void CFormviewAlarm::ShowContextMenu() {
  if (m_pMenu) m_pMenu->deleteLater();
  m_pMenu = new QMenu(this);
  QAction* help = m_pMenu->addAction(QString::fromStdString(GetLangText("IDS_CHM")));
  help->setData(kCommandHelp);
  // The entry is shown but disabled without a drive; OnHelp checks again, since the drive can
  // change while the menu is open.
  help->setEnabled(m_rows.GetMachine() != nullptr);
  connect(help, &QAction::triggered, this, [this] { OnHelp(); });
  m_pMenu->popup(QCursor::pos());
}
