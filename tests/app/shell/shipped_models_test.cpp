// Every model of the shipped model list can be added: the add-drive dialog offers each with a
// version of its own in both languages, and one drive of every model goes into a project that
// opens again with all of them.
#include "app/model/drive_list.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_choice.h"
#include "app/shell/NewMachineDlg.h"
#include "dialog_controls.h"
#include "filebase/ProjectAllFile.h"
#include "search_fakes.h"
#include "shipped_tables.h"

#include <algorithm>
#include <set>

namespace {

// A table entry can exist without being loaded, so finding it is not enough; an unknown model or
// version gives false as well.
bool TablesLoaded(const std::string& model, const std::string& version) {
  const tagModelTables* tables = FindModelTables(model, version);
  return tables && tables->loaded;
}

class ShippedModelsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    port.refuseManager = true;  // the drives stay offline: no link opens
    SetDriveLinkPort(&port);
  }
  // The project is closed while the fake port is still installed, and only then is the port taken
  // away. The dialog test opens no project, so the pointer may be null here, which delete accepts.
  void TearDown() override {
    CloseProjectFile();
    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    SetDriveLinkPort(nullptr);
    ShellTest::TearDown();
  }
  static std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }
  // The list may hold null rows, which are skipped; the order of the rest is kept, and the project
  // test adds its drives in that order.
  static std::vector<std::string> ListedModels() {
    std::vector<std::string> out;
    for (const tagMachineListItem* row : g_MachineList)
      if (row) out.push_back(row->model);
    return out;
  }

  search_test::FakeSearchPort port;
};

TEST_F(ShippedModelsTest, TheAddDriveDialogOffersEveryListedModelInEveryLanguage) {
  for (const char* language : {"EN", "DE"}) {
    // The tables are global, so those of the previous language are dropped before the next
    // language is loaded.
    FreeAllModelTables();
    LoadShippedTables(dir, language);
    const std::vector<std::string> models = ListedModels();
    ASSERT_FALSE(models.empty());
    std::vector<std::string> expected;
    for (const std::string& m : models) expected.push_back(ModelDisplayText(m));
    // The dialog lists its models sorted by display text, not in the order of the model list, so
    // the expectation is sorted the same way.
    std::sort(expected.begin(), expected.end());

    CNewMachineDlg dlg;
    QComboBox* modelList = Ctrl<QComboBox>(&dlg, 1089);
    QComboBox* versionList = Ctrl<QComboBox>(&dlg, 1093);
    ASSERT_TRUE(modelList && versionList);
    EXPECT_EQ(Items(modelList), expected) << language;
    for (const std::string& m : models) {
      modelList->setCurrentIndex(modelList->findText(QString::fromStdString(ModelDisplayText(m))));
      // The handler is called directly, so the version list belongs to the model just selected
      // before it is read.
      dlg.OnModelChanged();
      // Without this check an empty version list would pass, because the loop below would have
      // nothing to test.
      ASSERT_GT(versionList->count(), 0) << language << " " << m;
      for (const std::string& v : Items(versionList)) EXPECT_TRUE(TablesLoaded(m, v)) << language << " " << m << " " << v;
      // What a search names a found drive of the model with.
      EXPECT_TRUE(TablesLoaded(m, GetLatestVersion(m))) << language << " " << m;
    }
  }
}

// Takes each model through the real dialog, then closes the project and opens it again, so the
// final comparison is against what was stored in the file and not against drives left in memory.
TEST_F(ShippedModelsTest, OneDriveOfEveryModelIsAddedAndOpensAgain) {
  LoadShippedTables(dir, "EN");
  const std::vector<std::string> models = ListedModels();
  g_pProjectFile = new CProjectAllFile();
  std::vector<tagConverterInfo> added;
  for (std::size_t i = 0; i < models.size(); ++i) {
    CNewMachineDlg dlg;
    QComboBox* modelList = Ctrl<QComboBox>(&dlg, 1089);
    modelList->setCurrentIndex(modelList->findText(QString::fromStdString(ModelDisplayText(models[i]))));
    dlg.OnModelChanged();
    Ctrl<QLineEdit>(&dlg, 1162)->setText(QString::number(i + 1));  // a station of its own
    dlg.OnBnClickedOk();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << models[i];
    ASSERT_EQ(dlg.GetRecordCount(), 1);
    // A copy, because the dialog that holds the records is destroyed at the end of this round.
    const tagConverterInfo record = dlg.GetRecords()[0];
    EXPECT_EQ(record.model, models[i]);
    // The first record creates the project, which needs a first drive; each later one is added to
    // the project now open.
    const bool ok = i == 0 ? CreateNewProject(dir.string(), "P", &record) : AddMachine(&record);
    ASSERT_TRUE(ok) << record.model << " " << record.version;
    added.push_back(record);
  }
  // A message box would mean that some model was accepted only with a warning or an error.
  EXPECT_TRUE(MessageTexts().empty());

  CloseProjectFile();
  ASSERT_TRUE(OpenProjectFile((dir / "P" / "P.zek").string()));
  // Equal sizes are required before the loop indexes both lists side by side.
  ASSERT_EQ(g_DriveList.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(g_DriveList[i]->GetModelName(), added[i].model);
    EXPECT_EQ(g_DriveList[i]->GetVersion(), added[i].version);
  }
}

}  // namespace
