#pragma once
// The live alarm view (bottom tab 0): the current drive's last event, active fault, fault-record
// values and explanations. What each row shows is decided by CAlarmRows
// (app/model/alarm_rows.h); this view keeps the list's rows in step with it, writing only the
// cells that changed.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/alarm_rows.h"
#include "app/model/view_services.h"

#include <QWidget>

class QMenu;

class CFormviewAlarm : public WinMessageHost<QWidget>, public IFormviewAlarm {
  Q_OBJECT

 public:
  static constexpr int IDD = 328;
  static constexpr UINT kListId = 123;
  static constexpr int kCommandHelp = 32896;

  explicit CFormviewAlarm(QWidget* parent = nullptr);
  ~CFormviewAlarm() override;

  void SetMachine(CMachine* drive) override;
  void UpdateFaults() override;
  void UpdateLinkState(int state) override;
  void OnHelp() override;

  // Builds the list and its columns (the first show does it when it has not been done).
  void OnInitialUpdate();
  CMachine* GetMachine() const { return m_rows.GetMachine(); }
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  // The pop-up menu of the last right click (null before the first).
  QMenu* ContextMenu() const { return m_pMenu; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct tagShownSlot {
    HTREEITEM item = 0;
    std::array<std::string, kAlarmColumns> text;
  };
  // Deletes the rows of slots that went, inserts the new ones in slot order and rewrites the
  // cells that differ.
  void ShowRows();
  void ShowContextMenu();

  CTreeListCtrl* m_TreeList = nullptr;
  CAlarmRows m_rows;
  std::array<tagShownSlot, kAlarmSlots> m_hRowItem{};
  QMenu* m_pMenu = nullptr;
};
