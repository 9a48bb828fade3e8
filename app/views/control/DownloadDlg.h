#pragma once
// The download selection dialog: the codes of a parameter file twice, grouped, on the left every
// candidate with its check image, on the right the codes chosen so far. A click on a candidate's
// check image chooses or clears it, context menus choose or clear a group or everything. On OK
// the choice becomes the records' download flags; the caller then saves the file. The choice
// itself is the model's (download_choice.h); the dialog only maps it onto the two lists.
#include "app/controls/WinMessageEvent.h"
#include "app/controls/treelist/TreeListTypes.h"
#include "app/model/download_choice.h"

#include <QDialog>

#include <map>
#include <memory>
#include <utility>

class CMachine;
class CTreeListCtrl;
class QLabel;
class QMenu;
class QPushButton;

class CDownloadDlg : public WinMessageHost<QDialog> {
  Q_OBJECT

 public:
  static constexpr int IDD = 428;
  static constexpr UINT kCandidatesId = 123;
  static constexpr UINT kChosenId = 1234;
  static constexpr int kNoteId = 1202;
  static constexpr int kMenuCandidates = 429;
  static constexpr int kMenuChosen = 430;
  static constexpr int kChooseGroup = 32861;
  static constexpr int kClearGroup = 32862;
  static constexpr int kChooseAll = 32863;
  static constexpr int kClearAll = 32864;
  static constexpr int kClearChosenGroup = 32867;
  static constexpr int kClearAllChosen = 32868;

  explicit CDownloadDlg(QWidget* parent = nullptr);
  ~CDownloadDlg() override;

  // Set by the caller before the dialog runs.
  CMachine* m_pMachine = nullptr;
  CValueList* m_pValueList = nullptr;

  // Builds the lists when they are not built yet, then runs the dialog.
  int exec() override;
  void OnInitDialog();
  void accept() override { OnOK(); }
  void OnOK();

  void AddCode(int group, int index);
  void RemoveCode(int group, int index);
  // A command of the context menus, for the group of the last right click (m_nMenuKey).
  void OnCommand(int command);
  // group << 16 | index + 1 of the row under the last right click (index + 1 is 0 on a group
  // node), -1 off the rows.
  int m_nMenuKey = -1;

  CTreeListCtrl* Candidates() const { return m_TreeCandidates; }
  CTreeListCtrl* Chosen() const { return m_TreeChosen; }
  // The rows of a code (index -1: its group node); 0 when the list has none.
  HTREEITEM CandidateItem(int group, int index) const;
  HTREEITEM ChosenItem(int group, int index) const;
  const CDownloadChoice* Choice() const { return m_choice.get(); }
  QMenu* LastContextMenu() const { return m_pLastMenu; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  using Key = std::pair<int, int>;  // group, index (-1 for the group node)
  struct Rows {
    std::map<Key, HTREEITEM> items;
    std::map<HTREEITEM, Key> keys;
  };

  void FillLists();
  HTREEITEM AppendGroup(CTreeListCtrl* list, Rows& rows, const tagDownloadGroup& group, HTREEITEM after);
  HTREEITEM InsertCodeRow(CTreeListCtrl* list, Rows& rows, HTREEITEM parent, HTREEITEM after,
                          const tagDownloadCode& code, int image);
  void ShowChosen(int group, int index);
  void HideChosen(int group, int index);
  void ShowCandidateImage(int group, int index);
  LRESULT OnClick(NMHDR* hdr, bool candidates);
  LRESULT OnItemExpanded(NMHDR* hdr, bool candidates);
  LRESULT OnRClick(NMHDR* hdr, bool candidates);
  void Layout();

  CTreeListCtrl* m_TreeCandidates = nullptr;
  CTreeListCtrl* m_TreeChosen = nullptr;
  QLabel* m_pNote = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
  Rows m_candidates;
  Rows m_chosen;
  std::unique_ptr<CDownloadChoice> m_choice;
  QMenu* m_pLastMenu = nullptr;
};
