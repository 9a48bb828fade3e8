#pragma once
// The drive status view (bottom tab 2): every drive of the project with its link or run state
// and fault texts. What each row shows is decided by CStatusRows (app/model/status_rows.h);
// this view keeps the list's rows in step with it, writing only the cells that changed.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/status_rows.h"
#include "app/model/view_services.h"

#include <QWidget>

#include <map>

class CFormviewStatus : public WinMessageHost<QWidget>, public IFormviewStatus {
  Q_OBJECT

 public:
  static constexpr int IDD = 328;
  static constexpr UINT kListId = 123;

  explicit CFormviewStatus(QWidget* parent = nullptr);
  ~CFormviewStatus() override;

  void SetMachineList(const std::vector<CMachine*>* drives) override;
  void AddMachine(CMachine* drive) override;
  void UpdateLinkState(CMachine* drive, int state) override;
  void UpdateRunState(CMachine* drive) override;
  void UpdateFaults(CMachine* drive) override;

  // Builds the list and its columns (the first show does it when it has not been done).
  void OnInitialUpdate();
  CTreeListCtrl* TreeList() const { return m_TreeList; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct tagShownRow {
    HTREEITEM item = 0;
    std::array<std::string, kStatusColumns> text;
    COLORREF stateBk = kStatusNoColor;
  };
  // Deletes the rows that went, inserts the new ones and rewrites the cells that differ.
  void ShowRows();

  CTreeListCtrl* m_TreeList = nullptr;
  CStatusRows m_rows;
  std::map<int, tagShownRow> m_shown;  // by row id
};
