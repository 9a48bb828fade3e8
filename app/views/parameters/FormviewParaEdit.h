#pragma once
// The parameter editing view: every parameter of the bound drive in one tree-list, a row per
// group with its codes below. Values are edited in place and committed through the commit
// service; the first column marks codes for the selected-parameters view; F5 and the context
// menu read a group or every group. What a row shows comes from the model (para_edit_rows.h);
// a value update rewrites only the value cells it names.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/view_services.h"
#include "app/views/parameters/value_editor.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <string>
#include <unordered_map>
#include <vector>

struct tagParaGroupRow;

class CFormviewParaEdit : public WinMessageHost<QWidget>, public IFormviewParaEdit {
  Q_OBJECT

 public:
  static constexpr int IDD = 323;
  static constexpr UINT kListId = 123;
  static constexpr int kMenuId = 373;
  // Command ids of the context menu.
  static constexpr int kCommandRefreshGroup = 32818;
  static constexpr int kCommandReadAll = 32819;
  static constexpr int kCommandCollapseAll = 32794;
  static constexpr int kCommandExpandAll = 32796;
  static constexpr int kCommandSelectGroup = 32846;
  static constexpr int kCommandClearSelection = 32851;
  static constexpr int kCommandRadix = 32842;
  static constexpr int kCommandHelp = 32892;

  explicit CFormviewParaEdit(QWidget* parent = nullptr);
  ~CFormviewParaEdit() override;

  // ---- Entry points ----
  void FillParamTree(CMachine* drive, bool force) override;
  void UpdateParamValues(LPARAM lParam) override;
  void RefreshAllRows() override;
  void OnExpandAll() override;
  void OnHelp() override;
  void MarkValueModified(int group, int index) override;
  void MarkCode(int group, int index) override;
  void UnmarkCode(int group, int index) override;

  // ---- Commands ----
  void OnCollapseAll();
  void OnRefreshGroup();
  void OnReadAll();
  void OnSelectGroup();
  void OnClearSelection();
  void OnRadixDialog();
  // The function-code search of the find dialog: the next row matching the keyword becomes the
  // caret row; 0 after a search (found or not), -1 when the keyword is refused. What is not
  // found is said in a message box.
  int FindParamCode(const std::string& keyword, bool up);
  const std::string& LastSearchKey() const { return m_strSearchKey; }
  // Whether the command is enabled now (the menu asks before it shows).
  bool IsCommandEnabled(int command);

  // Builds the list and its columns (the first show does it when it has not been done).
  void OnInitialUpdate();
  CMachine* GetMachine() const { return m_pMachine; }
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  // The row of a group and of code (group, index); 0 when the view has none.
  HTREEITEM GroupItem(int group) const;
  HTREEITEM CodeItem(int group, int index) const;
  // The context menu last shown (it deletes itself when it closes).
  QMenu* LastContextMenu() const { return m_pLastMenu; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct tagRowCode {
    int group = -1;
    int index = -1;  // -1 for a group row
  };

  LRESULT OnClickTree(NMHDR* hdr);
  LRESULT OnSelChanged(NMHDR* hdr);
  LRESULT OnDblClickTree(NMHDR* hdr);
  LRESULT OnEndLabelEdit(NMHDR* hdr);
  LRESULT OnRClickTree(NMHDR* hdr);
  LRESULT OnItemExpanded(NMHDR* hdr);
  // F5: the group of the last clicked row is read; false when the key is not for the view.
  bool OnRefreshKey();

  int ColumnWidth(int column) const;
  void InsertGroup(const tagParaGroupRow& row);
  void ClearRows();
  tagRowCode CodeOf(HTREEITEM item) const;
  bool IsMarked(HTREEITEM item);
  void SetMark(HTREEITEM item, const tagRowCode& code, bool marked);
  void PrepareValueEdit(const tagRowCode& code);
  void ExpandGroups(UINT code);
  void ShowContextMenu();
  void OpenRadixDialog(const tagRowCode& code, HTREEITEM item);
  std::string CellText(HTREEITEM item, int column);

  CTreeListCtrl* m_TreeList = nullptr;
  CMachine* m_pMachine = nullptr;
  int m_nGroup = -1;
  int m_nIndex = -1;
  int m_nColumn = -1;
  HTREEITEM m_hItem = 0;
  std::string m_strCodeText;
  std::string m_strSearchKey;  // the keyword of the last search that found a row; kept across fills
  // Rows by group: [g][0] the group's row, [g][k + 1] the row of code k; sized by the tables.
  std::vector<std::vector<HTREEITEM>> m_items;
  std::unordered_map<HTREEITEM, tagRowCode> m_codes;
  CValueEditor m_editor;
  QPointer<QMenu> m_pLastMenu;
  bool m_bWidthsSet = false;
};
