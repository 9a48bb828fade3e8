#pragma once
// The project tree pane: the open project as a tree of its drives, and under each drive a
// fixed set of nodes and one node per parameter group. A double-click asks the main frame to
// open what the node stands for. The drive nodes show the link or run state after the name.
#include <QDockWidget>

#include "app/model/drive_list.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CMachine;
class CViewTree;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr int kTreeSlotCount = 63;
inline constexpr int kTreeFirstGroupSlot = 13;

// One drive's nodes by slot; null where a node does not exist.
struct tagMachineTreeitem {
  std::array<QTreeWidgetItem*, kTreeSlotCount> item{};
};

class CProjectView : public QDockWidget, public IProjectTreeNodes {
  Q_OBJECT

 public:
  explicit CProjectView(const QString& caption, QWidget* parent = nullptr);
  ~CProjectView() override;

  // Called with (slot, drive position) for the node opened by a double-click.
  using OpenNodeHandler = std::function<void(int slot, int driveIndex)>;
  void SetOpenNodeHandler(OpenNodeHandler handler) { m_openNode = std::move(handler); }

  // Empties the node list and the tree and forgets the shown list.
  void ClearTree();
  // Shows the project named projectName with its drives; null shows nothing. Nothing happens
  // when the list is the one already shown.
  void ShowProject(const std::vector<CMachine*>* drives, const std::string& projectName);
  // Appends one drive's nodes; nothing without a shown project or for a null drive.
  void AddMachineNode(CMachine* drive) override;
  // Removes the drive's nodes and record; the drive must still be in the shown list.
  void RemoveMachineNode(CMachine* drive) override;
  // Drive caption: name(online), name(connecting) or name(offline) by the link state.
  void SetMachineLinkState(CMachine* drive, int state);
  // Drive caption with the running state, when the status read began at status row 0.
  void UpdateMachineStateText(CMachine* drive, int firstRegister);
  // Makes every drive's group nodes again (a change of hidden mode adds or removes one).
  void RebuildGroupNodes();
  // Selects the first shown node captioned as the parameter-edit node and focuses the tree.
  void SelectParameterListNode();
  // Opens the selected node through the open-node handler.
  void OpenSelectedNode();

  CViewTree* Tree() const { return m_pTree; }
  const std::vector<tagMachineTreeitem>& Nodes() const { return m_nodes; }
  QTreeWidgetItem* RootItem() const { return m_pRoot; }

  // The drive's name in its project entry (empty without a record store).
  static std::string MachineName(const CMachine* drive);

 protected:
  void focusInEvent(QFocusEvent* e) override;

 private:
  int PositionOf(const CMachine* drive) const;
  void AddGroupNodes(CMachine* drive, tagMachineTreeitem& record);
  QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const std::string& caption, int image);

  const std::vector<CMachine*>* m_pDriveList = nullptr;
  QTreeWidgetItem* m_pRoot = nullptr;
  CViewTree* m_pTree = nullptr;
  std::vector<tagMachineTreeitem> m_nodes;
  OpenNodeHandler m_openNode;
};

// The one project tree pane; null while it does not exist.
extern CProjectView* g_pProjectView;
