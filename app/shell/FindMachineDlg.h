#pragma once
// The search result: one row per drive a search found, with a check box, for the user to rename
// (the name cell), to give another parameter-table version (the version cell) and to choose.
// Identified drives are ticked; a drive whose model was not identified cannot be added. Names
// stay unique among the rows and against the open project's drives. OK gives the ticked drives
// in row order, or none after the user confirmed adding none.
//
// Also the search's progress: the progress dialog a search runs while it probes.
#include "app/controls/WinMessageEvent.h"
#include "app/controls/treelist/TreeListTypes.h"
#include "app/model/drive_search.h"
#include "filebase/ConverterInfo.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class CDlgProgress;
class CTreeListCtrl;

namespace Ui {
class CFindMachineDlg;
}

// A search's progress as the progress dialog (no parent, cancellable with Esc). Its steps come
// from the link manager's thread; the dialog posts them to itself.
class CFindMachineProgress final : public IFindProgress {
 public:
  CFindMachineProgress();
  ~CFindMachineProgress() override;
  void Begin(int total, const std::string& caption) override;
  void Wait() override;
  void AddProgress(int steps) override;
  void SetCaption(const std::string& text) override;
  CDlgProgress* Dialog() const { return m_pDlg.get(); }

 private:
  std::unique_ptr<CDlgProgress> m_pDlg;
};

class CFindMachineDlg : public WinMessageHost<QDialog> {
  Q_OBJECT

 public:
  static constexpr int IDD = 425;
  static constexpr int IDC_LIST = 12555;
  static constexpr int kMaxRows = CFindMachine::kMaxFound;
  static constexpr int kMaxVersions = 127;  // what the list's edit-mode word can carry

  explicit CFindMachineDlg(QWidget* parent = nullptr);
  ~CFindMachineDlg() override;

  // Before the dialog runs: the drives found (at most 256 are taken).
  void SetFoundDrives(const tagConverterInfo* records, int n);
  // After IDOK: the chosen drives in row order (possibly none).
  const std::vector<tagConverterInfo>& GetChosenDrives() const { return m_out; }
  int GetCount() const { return m_count; }

  // Fills the list; runs once, when the dialog is first shown.
  void OnInitDialog();
  // OK: the ticked rows are checked; closes with IDOK when they may be added.
  void accept() override;

  LRESULT OnClickList(NMTREEVIEWW* nm);
  LRESULT OnSelChangedList(NMTREEVIEWW* nm);
  LRESULT OnEndLabelEditList(NMTVDISPINFOW* di);
  // The versions offered for the model (its display text), greatest first; their number.
  int GetModelVersions(const std::string& model);

  CTreeListCtrl* List() const { return m_list; }
  const tagConverterInfo& Record(int row) const { return m_in[static_cast<std::size_t>(row)]; }
  bool IsTicked(int row) const;
  void SetTicked(int row, bool on);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void AddColumns();
  void AddRow(int row);
  void PlaceControls();
  std::string CellText(HTREEITEM item, int column) const;
  // True when another row or a drive of the project already has the name.
  bool IsNameTaken(const std::string& name, int row) const;

  std::unique_ptr<Ui::CFindMachineDlg> ui;
  CTreeListCtrl* m_list = nullptr;
  std::vector<tagConverterInfo> m_in;
  std::vector<tagConverterInfo> m_out;
  int m_count = 0;
  std::string m_editText;
  std::vector<std::u16string> m_versionTexts;
  std::vector<const WCHAR*> m_versionPointers;
  bool m_bInitDone = false;
};
