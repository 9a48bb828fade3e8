#pragma once
// The power-unit view (bottom tab 6 for the ZQ5500, ZQ850 and ZQ850RECTIFIER): the bound drive's
// power units and their states. What the rows hold is decided by CUnitRows
// (app/model/unit_rows.h); this view rebuilds its columns or rows when the core says so and
// otherwise rewrites only the cells whose text changed.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/unit_rows.h"
#include "app/model/view_services.h"

#include <QWidget>

#include <vector>

class CFormviewUnit : public WinMessageHost<QWidget>, public IFormviewUnit {
  Q_OBJECT

 public:
  static constexpr int IDD = 328;
  static constexpr UINT kListId = 123;

  explicit CFormviewUnit(QWidget* parent = nullptr);
  ~CFormviewUnit() override;

  void SetMachine(CMachine* drive) override;
  void UpdateValues() override;
  void ResetShownState() override;
  void DeleteAllRows() override;

  void OnInitialUpdate();
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  const CUnitRows& Core() const { return m_rows; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Brings the list in line with the core.
  void Sync();
  void RebuildColumns();
  void RebuildRows();

  CTreeListCtrl* m_TreeList = nullptr;
  CUnitRows m_rows;
  int m_shownColumns = -1;
  int m_shownRows = -1;
  std::vector<HTREEITEM> m_hRows;
  std::vector<tagUnitRow> m_shown;  // the texts in the list's cells
};
