#pragma once
// The run-parameter view in the run pane: the current drive's chosen run values. What each row
// shows is decided by CRunParamRows (app/model/run_param_rows.h); this view writes only the
// cells a read or a link state changed.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/run_param_rows.h"
#include "app/model/view_services.h"

#include <QWidget>

#include <vector>

class QMenu;

class CFormViewRunParam : public WinMessageHost<QWidget>, public IFormViewRunParam {
  Q_OBJECT

 public:
  static constexpr int IDD = 328;
  static constexpr UINT kListId = 123;
  static constexpr int kCommandHelp = 32896;

  explicit CFormViewRunParam(QWidget* parent = nullptr);
  ~CFormViewRunParam() override;

  void SetMachine(CMachine* drive) override;
  void UpdateValues(LPARAM lParam) override;
  void UpdateLinkState(int state) override;
  void OnHelp() override;

  void OnInitialUpdate();
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  QMenu* ContextMenu() const { return m_pMenu; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void WriteValues(const std::vector<int>& positions);
  void ShowContextMenu();
  bool IsZQ() const;

  CTreeListCtrl* m_TreeList = nullptr;
  CRunParamRows m_rows;
  std::vector<HTREEITEM> m_hRows;  // in display order
  QMenu* m_pMenu = nullptr;
};
