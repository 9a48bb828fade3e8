#pragma once
// The selected-parameters view (bottom tab 1): the codes the user marked for the bound drive,
// one row each in the order of the drive's mark.db, with value, limits, default and unit. The
// marks are read periodically by the drive; a value is edited in place (a key filter keeps the
// editor of a decimal code to what the code can hold) or through the radix and password
// dialogs, and committed through the commit service; a click on a row's check box removes the
// code. What a row shows and which marks are shown comes from the model (select_para_rows.h).
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/view_services.h"
#include "app/views/parameters/value_editor.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

struct tagSelectParaRow;

class CFormViewSelectPara : public WinMessageHost<QWidget>, public IFormViewSelectPara {
  Q_OBJECT

 public:
  static constexpr int IDD = 328;
  static constexpr UINT kListId = 123;
  static constexpr int kMenuId = 415;
  static constexpr int kCommandClearAll = 32851;
  static constexpr int kCommandHelp = 32898;

  explicit CFormViewSelectPara(QWidget* parent = nullptr);
  ~CFormViewSelectPara() override;

  // ---- Entry points ----
  void SetMachine(CMachine* drive) override;
  void UpdateValues(LPARAM lParam) override;
  void RefreshRows() override;
  void OnHelp() override;
  void MarkValueModified(int group, int index) override;
  // An add of a code already listed is ignored.
  void AddSelectedParam(int group, int index) override;
  void RemoveSelectedParam(int group, int index) override;

  // ---- Commands ----
  void OnClearAll();
  bool IsCommandEnabled(int command) const;
  // The help context of the focused row: 10000 + the code's group, 60000 without a code.
  int GetHelpContext();

  void OnInitialUpdate();
  CMachine* GetMachine() const { return m_pMachine; }
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  // The marks of the rows, top to bottom, and the row of a mark (0 when it has none).
  std::vector<int> RowMarks() const;
  HTREEITEM RowItem(int group, int index) const;
  bool IsEditing() const { return m_bEditing; }
  QMenu* LastContextMenu() const { return m_pLastMenu; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct tagRowEntry {
    int mark = 0;
    HTREEITEM item = 0;
  };

  LRESULT OnNMClickTree(NMHDR* hdr);
  LRESULT OnNMDblclkTree(NMHDR* hdr);
  LRESULT OnTvnSelchangedTree(NMHDR* hdr);
  LRESULT OnTvnEndlabeleditTree(NMHDR* hdr);
  LRESULT OnNMRClickTree(NMHDR* hdr);

  int ColumnWidth(int column) const;
  void ClearRows();
  void AppendRow(const tagSelectParaRow& row);
  void WriteRowTexts(HTREEITEM item, const tagSelectParaRow& row);
  void SetCellIfChanged(HTREEITEM item, int column, const std::string& text);
  int RowOf(HTREEITEM item) const;
  int RowOfMark(int mark) const;
  bool OnCheckBox(const NMHDR* hdr) const;
  // Takes the code of row k out of the view, the store, the drive's watch and the other views.
  void RemoveRowCode(int k);
  // Deletes row k and its entry; the mark's record and its watch go when forget is set.
  void DeleteRow(int k, bool forget);
  void OpenRadixDialog(int mark, HTREEITEM item);
  void WatchEditor();
  std::string CellText(HTREEITEM item, int column);
  void ShowContextMenu();

  CTreeListCtrl* m_TreeList = nullptr;
  CMachine* m_pMachine = nullptr;
  std::vector<tagRowEntry> m_RowList;  // row k of the list shows entry k
  std::string m_strOldText;
  std::string m_strCodeText;
  std::string m_strNewText;
  int m_nGroup = -1;
  int m_nIndex = -1;
  bool m_bEditing = false;
  // A click on a check box removed its row: the double click of the same press, which hits the
  // row that moved up, removes nothing more.
  bool m_bClickRemoved = false;
  HTREEITEM m_hEditItem = 0;
  int m_nEditColumn = -1;
  CValueEditor m_editor;
  QPointer<QWidget> m_pWatchedEditor;
  QPointer<QMenu> m_pLastMenu;
  bool m_bWidthsSet = false;
};
