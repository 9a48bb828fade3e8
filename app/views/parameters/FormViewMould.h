#pragma once
// A function-code group page: a heading with the group's number and name, a flat tree-list of
// the group's codes with a check box per row (ticked = in the selected-parameters view), a
// legend of the code images and an information list for the clicked code. Values are edited in
// place and committed through the commit service; what the page shows comes from the model
// (para_pages.h).
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/view_services.h"
#include "app/views/parameters/value_editor.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QTreeWidget;

class CFormViewMould : public WinMessageHost<QWidget>, public IFormViewMould {
  Q_OBJECT

 public:
  static constexpr int IDD = 329;
  static constexpr UINT kListId = 125;
  static constexpr int kMenuId = 410;
  static constexpr int kCommandRefreshGroup = 32822;
  static constexpr int kCommandSelectGroup = 32846;
  static constexpr int kCommandClearGroup = 32848;
  static constexpr int kCommandRadix = 32842;
  static constexpr int kCommandHelp = 32894;

  explicit CFormViewMould(QWidget* parent = nullptr);

  // ---- Entry points ----
  void SetGroup(int group) { m_nGroup = group; }
  int GetGroup() const { return m_nGroup; }
  // Binds the page (null unbinds it and empties its rows on the next fill).
  void SetMachine(CMachine* drive) { m_pMachine = drive; }
  CMachine* GetMachine() const { return m_pMachine; }
  void FillPage();
  void RefreshAllRows();
  void UpdateValues(int groupIndex, int count) override;
  void ShowCodeInfo() override;
  void OnHelp() override;
  void ApplyValueText(const tagValueCommit& commit) override;
  void MarkValueModified(int index) override;
  void CheckCode(int index) override;
  void UncheckCode(int index) override;

  // ---- Commands ----
  void OnRefreshGroup();
  void OnSelectGroup();
  void OnClearGroup();
  void OnRadixDialog();
  bool IsCommandEnabled(int command);

  void OnInitialUpdate();
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  HTREEITEM CodeItem(int index) const;
  bool IsChecked(int index);
  QLabel* Heading() const { return m_pHeading; }
  QTreeWidget* Legend() const { return m_pLegend; }
  QListWidget* InfoList() const { return m_pInfo; }
  QMenu* LastContextMenu() const { return m_pLastMenu; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  LRESULT OnClickTree(NMHDR* hdr);
  LRESULT OnSelChanged(NMHDR* hdr);
  LRESULT OnDblClickTree(NMHDR* hdr);
  LRESULT OnEndLabelEdit(NMHDR* hdr);
  LRESULT OnRClickTree(NMHDR* hdr);
  LRESULT OnCheckChanged(NMHDR* hdr);

  void Layout();
  int IndexOf(HTREEITEM item) const;
  void SetChecked(HTREEITEM item, bool checked);
  // A check box the user switched: the selected-parameters view and the editing view follow.
  void MarkCodeSelected(int index, bool selected);
  void PrepareValueEdit(int index);
  void FillInfo(int index);
  void ShowContextMenu();
  void OpenRadixDialog(int index);
  std::string CellText(HTREEITEM item, int column);
  void SetValueCell(int index, const std::string& text);

  QLabel* m_pHeading = nullptr;
  QTreeWidget* m_pLegend = nullptr;
  QListWidget* m_pInfo = nullptr;
  CTreeListCtrl* m_TreeList = nullptr;
  std::array<HTREEITEM, 256> m_items{};
  CMachine* m_pMachine = nullptr;
  HTREEITEM m_hItem = 0;
  int m_nColumn = -1;
  int m_nGroup = -1;
  int m_nIndex = 0;
  int m_nShownIndex = -1;
  int m_nRows = 0;
  CValueEditor m_editor;
  QPointer<QMenu> m_pLastMenu;
  bool m_bWidthsSet = false;
};
