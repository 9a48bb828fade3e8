#pragma once
// The failed entries of one drive's last parameter transfer, one row per parameter. The caller
// collects the failures first and shows the dialog only when there is at least one. The dialog
// has no buttons: Esc or the close box ends it.
#include "app/model/machine.h"

#include <QDialog>

#include <vector>

class CTreeListCtrl;

class CDlgUpDownResult : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 434;

  explicit CDlgUpDownResult(QWidget* parent = nullptr);
  ~CDlgUpDownResult() override;

  // Copies the drive's failed transfer results (ok flag 0), in order; returns their number.
  int CollectFailures(CMachine* drive);
  void ClearResults();
  // Fills the list from the copies; exec() runs it when it was not run before.
  void OnInitDialog();
  int exec() override;

  CTreeListCtrl* List() const { return m_list; }
  const std::vector<tagDownResult>& Results() const { return m_results; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void AddResultRows(const tagDownResult& result);

  CTreeListCtrl* m_list = nullptr;
  CMachine* m_pMachine = nullptr;
  std::vector<tagDownResult> m_results;
};
