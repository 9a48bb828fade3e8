// The project tree pane: the fixed nodes per model, the group nodes with the hidden group only
// in hidden mode, opening nodes, removing drives, and the drive captions.
#include "app/controls/ViewTree.h"
#include "app/model/model_tables.h"
#include "app/shell/ProjectView.h"
#include "filebase/ConverterFile.h"
#include "main_frame_fixture.h"

#include <QTreeWidget>

namespace {

constexpr int kHiddenGroup = 49;
constexpr int kStatusRegister = 0x3000;

// Keeps its own drive list instead of the global one and hands its address to the view. A test
// defines models, adds drives, calls Show and then looks up nodes by drive position and slot.
class ProjectTreeTest : public MainFrameTest {
 protected:
  // The order matters: the view goes first because it was given the address of the drive list,
  // then the drives, then the stores they point to. The hidden mode is a global and would
  // otherwise carry over into the next test.
  void TearDown() override {
    view.reset();
    for (CMachine* d : drives) delete d;
    drives.clear();
    stores.clear();
    g_bHiddenMode = false;
    MainFrameTest::TearDown();
  }
  // A model with groups 0, 7 and the hidden group, and one status row.
  void DefineModel(int slot, const std::string& model) {
    auto* item = new tagMachineListItem;
    item->model = model;
    item->hiddenGroup = kHiddenGroup;
    item->stateTextFamily = 1;
    SetMachineListItem(slot, item);
    // The tables are looked up by model and an empty version, the same pair AddDrive passes to its
    // drives, and are filled in place.
    tagModelTables* tables = GetModelTables(model, "");
    for (int g : {0, 7, kHiddenGroup}) {
      tables->groups[g].count = 1;
      tables->groups[g].name = "Group" + std::to_string(g);
    }
    tables->status = new tagStatusTable;
    tables->status->count = 1;
    tables->status->rows[0].comRegister = kStatusRegister;
  }
  // This only appends to the fixture's list. The tree shows the drive after Show or
  // AddMachineNode.
  CMachine* AddDrive(const std::string& model, const std::string& name) {
    tagConverterInfo entry;
    entry.model = model;
    entry.name = name;
    entry.linkKind = 0;
    std::filesystem::create_directories(dir / "project");
    auto store = std::make_unique<CConverterFile>();
    EXPECT_EQ(store->Open((dir / "project").string(), &entry), EM_SUCCESS);
    auto* drive = new CMachine(model, "", false);
    // The drive gets the plain pointer before the unique_ptr is moved into stores; the store stays
    // at the same address.
    drive->m_pRecordStore = store.get();
    stores.push_back(std::move(store));
    drives.push_back(drive);
    return drive;
  }
  // The view is made on first use, so a test can set up models and drives beforehand.
  CProjectView& View() {
    if (!view) view = std::make_unique<CProjectView>("Project");
    return *view;
  }
  void Show() {
    // ShowProject ignores a list it already shows, and the tests pass the same address each time,
    // so the tree must be cleared first.
    View().ClearTree();
    View().ShowProject(&drives, "Plant");
  }
  static std::vector<std::string> Children(QTreeWidgetItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0).toStdString());
    return texts;
  }
  // Lists the slots that have a node, in rising order. An empty slot is a null pointer, so the
  // result shows both what was made and what was left out.
  std::vector<int> Slots(int drive) {
    std::vector<int> made;
    for (int s = 0; s < kTreeSlotCount; ++s)
      if (View().Nodes()[static_cast<std::size_t>(drive)].item[static_cast<std::size_t>(s)]) made.push_back(s);
    return made;
  }
  // Returns null for a slot without a node. The drive position isn't checked and must be below the
  // size of Nodes().
  QTreeWidgetItem* Node(int drive, int slot) {
    return View().Nodes()[static_cast<std::size_t>(drive)].item[static_cast<std::size_t>(slot)];
  }

  std::vector<CMachine*> drives;
  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::unique_ptr<CProjectView> view;
};

TEST_F(ProjectTreeTest, FixedNodesPerModel) {
  DefineModel(0, "ZQ5500");
  DefineModel(1, "ZQ850");
  DefineModel(2, "ZQ850RECTIFIER");
  DefineModel(3, "TLK150A");
  AddDrive("ZQ5500", "D1");
  AddDrive("ZQ850", "D2");
  AddDrive("ZQ850RECTIFIER", "D3");
  AddDrive("TLK150A", "D4");
  Show();
  ASSERT_NE(View().RootItem(), nullptr);
  EXPECT_EQ(View().RootItem()->text(0), "Plant");
  EXPECT_TRUE(View().RootItem()->font(0).bold());
  EXPECT_EQ(View().Tree()->GetDlgCtrlID(), 1029u);
  EXPECT_EQ(View().Tree()->GetImageList().size(), 15u);
  EXPECT_EQ(CTreeCtrl::GetItemImage(View().RootItem()), 0);
  EXPECT_EQ(Children(View().RootItem()), (std::vector<std::string>{"D1", "D2", "D3", "D4"}));
  ASSERT_EQ(View().Nodes().size(), 4u);

  const std::vector<std::string> common = {"IDS_CMainFrame_str10", "IDS_CMainFrame_str3", "IDS_CMainFrame_str8",
                                           "IDS_CProjectView_str3", "IDS_CMainFrame_str2", "IDS_CMainFrame_str4",
                                           "IDS_CMainFrame_str5",   "IDS_CMainFrame_str11"};
  // Copies the common captions and appends the extra ones, so the expected order has a model's own
  // nodes after the shared ones.
  auto with = [&common](std::initializer_list<const char*> extra) {
    std::vector<std::string> v = common;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  EXPECT_EQ(Children(Node(0, 0)), with({"IDS_CMainFrame_str6", "IDS_CMainFrame_str7"}));
  EXPECT_EQ(Children(Node(1, 0)), with({"IDS_CMainFrame_str7"}));
  EXPECT_EQ(Children(Node(2, 0)), with({"IDS_CMainFrame_str7"}));
  EXPECT_EQ(Children(Node(3, 0)), common);
  // Slot 13 is the first group slot, so group 0 sits in 13 and group 7 in 13 + 7 = 20. The hidden
  // group would be in 13 + 49 = 62 and is absent here. Slots 11 and 12 hold the nodes that depend
  // on the model: ZQ5500 has both, ZQ850 only 12 and TLK150A neither.
  EXPECT_EQ(Slots(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20}));
  EXPECT_EQ(Slots(1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 20}));
  EXPECT_EQ(Slots(3), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 20}));
  // The parameters node holds the two views and the groups, and stays collapsed.
  EXPECT_EQ(Children(Node(0, 1)),
            (std::vector<std::string>{"IDS_CProjectView_str1", "IDS_CProjectView_str2", "P00 Group0", "P07 Group7"}));
  EXPECT_FALSE(Node(0, 1)->isExpanded());
  EXPECT_TRUE(Node(0, 0)->isExpanded());
  // Images by node: drive 5, parameters 1, edit 2, modified 14, group 3, control panel 13.
  for (auto [slot, image] : {std::pair{0, 5}, {1, 1}, {2, 2}, {3, 14}, {13, 3}, {10, 13}, {11, 9}, {12, 6}})
    EXPECT_EQ(CTreeCtrl::GetItemImage(Node(0, slot)), image) << slot;
}

// Switches the mode on and off again with two drives listed, so that a rebuild which handles only
// the first drive, or only adds nodes, would fail.
TEST_F(ProjectTreeTest, HiddenGroupOnlyInHiddenMode) {
  DefineModel(0, "TLK150A");
  AddDrive("TLK150A", "D1");
  AddDrive("TLK150A", "D2");
  Show();
  EXPECT_EQ(Node(1, kTreeFirstGroupSlot + kHiddenGroup), nullptr);
  g_bHiddenMode = true;
  View().RebuildGroupNodes();
  for (int d : {0, 1}) {
    EXPECT_EQ(Children(Node(d, 1)), (std::vector<std::string>{"IDS_CProjectView_str1", "IDS_CProjectView_str2",
                                                              "P00 Group0", "P07 Group7", "P49 Group49"}));
    ASSERT_NE(Node(d, kTreeFirstGroupSlot + kHiddenGroup), nullptr);
  }
  g_bHiddenMode = false;
  View().RebuildGroupNodes();
  EXPECT_EQ(Node(0, kTreeFirstGroupSlot + kHiddenGroup), nullptr);
  // Four children remain: the two views and groups 0 and 7.
  EXPECT_EQ(Children(Node(0, 1)).size(), 4u);
}

TEST_F(ProjectTreeTest, OpeningNodesAndRemovingADrive) {
  DefineModel(0, "TLK150A");
  CMachine* first = AddDrive("TLK150A", "D1");
  CMachine* second = AddDrive("TLK150A", "D2");
  AddDrive("TLK150A", "D3");
  Show();
  // Each pair is slot first, then drive position, the order in which the handler receives them.
  std::vector<std::pair<int, int>> opened;
  View().SetOpenNodeHandler([&opened](int slot, int drive) { opened.emplace_back(slot, drive); });
  auto open = [this](QTreeWidgetItem* item) {
    View().Tree()->setCurrentItem(item);
    View().OpenSelectedNode();
  };
  // The project node belongs to no drive, so opening it must not reach the handler.
  open(View().RootItem());
  EXPECT_TRUE(opened.empty());
  open(Node(1, 0));
  open(Node(0, kTreeFirstGroupSlot + 7));
  open(Node(2, 10));
  // Group 7 of the first drive is reported as slot 13 + 7 = 20, not as group number 7.
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, 1}, {20, 0}, {10, 2}}));

  // The second of three goes; the third drive's nodes then open position 1.
  View().RemoveMachineNode(second);
  drives.erase(drives.begin() + 1);
  delete second;
  ASSERT_EQ(View().Nodes().size(), 2u);
  EXPECT_EQ(Children(View().RootItem()), (std::vector<std::string>{"D1", "D3"}));
  opened.clear();
  // D3 was at position 2 and is now at 1. The handler must report the new position, because
  // callers use it as an index into the shortened list.
  open(Node(1, 8));
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{8, 1}}));
  // A drive not in the list changes nothing.
  CMachine stranger("TLK150A", "", false);
  View().RemoveMachineNode(&stranger);
  EXPECT_EQ(View().Nodes().size(), 2u);
  // Adding appends a record in list order.
  View().AddMachineNode(AddDrive("TLK150A", "D4"));
  EXPECT_EQ(Children(View().RootItem()), (std::vector<std::string>{"D1", "D3", "D4"}));
  (void)first;
}

TEST_F(ProjectTreeTest, DriveCaptionsShowLinkAndRunState) {
  DefineModel(0, "ZQ5500");
  CMachine* drive = AddDrive("ZQ5500", "D1");
  Show();
  // States 1 and -1 share one caption, while 0 and 2 each have their own.
  struct Case {
    int state;
    const char* caption;
  } cases[] = {{0, "D1(IDS_CFormviewStatus_str3)"}, {2, "D1(IDS_CFormviewAlarm_str6)"},
               {1, "D1(IDS_CFormviewStatus_str2)"}, {-1, "D1(IDS_CFormviewStatus_str2)"}};
  for (const Case& c : cases) {
    View().SetMachineLinkState(drive, c.state);
    EXPECT_EQ(Node(0, 0)->text(0), c.caption) << c.state;
  }
  // The loop ended with state -1, so the caption is still that of str2. The new value alone must
  // not change it: an update for a register other than the one in status row 0 is ignored, and
  // only the matching register brings in the run state.
  drive->m_statusValue[0] = 1;
  View().UpdateMachineStateText(drive, kStatusRegister + 1);  // not status row 0
  EXPECT_EQ(Node(0, 0)->text(0), "D1(IDS_CFormviewStatus_str2)");
  View().UpdateMachineStateText(drive, kStatusRegister);
  EXPECT_EQ(Node(0, 0)->text(0), "D1(IDS_CMachine_str9)");
}

TEST_F(ProjectTreeTest, ShowingAndSelectingTheParameterListNode) {
  DefineModel(0, "TLK150A");
  AddDrive("TLK150A", "D1");
  Show();
  QTreeWidgetItem* root = View().RootItem();
  // The list address is the same as before, so even the new name is ignored: the root item and its
  // caption stay.
  View().ShowProject(&drives, "Other");  // the list already shown: nothing happens
  EXPECT_EQ(View().RootItem(), root);
  EXPECT_EQ(root->text(0), "Plant");

  // The edit node is not shown while the parameters node is collapsed.
  View().Tree()->setCurrentItem(nullptr);
  View().SelectParameterListNode();
  EXPECT_EQ(View().Tree()->currentItem(), nullptr);
  // Once its parent is open, the same call selects slot 2, the edit node.
  Node(0, 1)->setExpanded(true);
  View().SelectParameterListNode();
  EXPECT_EQ(View().Tree()->currentItem(), Node(0, 2));

  View().ClearTree();
  EXPECT_EQ(View().Tree()->topLevelItemCount(), 0);
  EXPECT_TRUE(View().Nodes().empty());
  // A null list is allowed and leaves the tree without a root. Adding a drive in that state must
  // do nothing, since there is no root to hang it on.
  View().ShowProject(nullptr, "none");
  EXPECT_EQ(View().RootItem(), nullptr);
  View().AddMachineNode(drives[0]);  // no project shown
  EXPECT_TRUE(View().Nodes().empty());
}

}  // namespace
