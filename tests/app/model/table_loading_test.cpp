/*
 * Checks how start-up turns a folder of table files into loaded models, from the splitting of file
 * names up to complete LoadConfigTables runs. Each test writes small tables into a temporary
 * program folder, lets the reader go through the model list and then the files of each model, and
 * compares the return value, the reported texts and the global model lists. The user's answers
 * come from callbacks in tagLoadUi, which must be set before the run. The splash tests replace the
 * window with a message queue.
 */
#include "app/model/table_loading.h"
#include "app/model/window_messages.h"
#include "platform/message.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The smallest tables that load, for one model.
std::string FunCode() {
  // The option cell holds a line feed, so Row puts it in quotes and the loader reads it back as
  // one cell with two options.
  return Row({"Group", "P00", "Basic"}) + Row({"0", "0", "P00.00", "Mode", "0", "1", "0", "0", "0", "1", "-", "0:A\n1:B"});
}
std::string Status() { return Row({"0", "28672", "28672", "State", "-", "1", "66", "11", "1"}); }
std::string Alarm() { return Row({"1", "OC", "Overcurrent", "Ramp.", "Longer ramp."}); }
std::string Signal() {
  return Row({"1", "12832", "Frequency", "100", "0", "Hz", "8192", "0", "0", "-", "100", "1", "50.0", "0", "word"});
}

class LoadingTest : public TableTest {
 protected:
  // Writes the five files a model needs. Tests make a model fail by overwriting or removing one of
  // them afterwards, so this call has to come first.
  void WriteModel(const std::string& lang, const std::string& model) {
    Write("Database/" + lang + "_" + model + "_FUNCODE.db", FunCode());
    Write("Database/" + lang + "_" + model + "_STATUS.db", Status());
    Write("Database/" + lang + "_" + model + "_ALARM.db", Alarm());
    Write("Database/" + lang + "_" + model + "_ETHSIGNAL.db", Signal());
    Write("Database/" + lang + "_" + model + "_COMSIGNAL.db", Signal());
  }
  // The last cell of TLK195 names the languages it has no tables for. With EN in that list an
  // English run asks for none of its files.
  void WriteList() {
    Write("Database/MACHINE_LIST.db", Row({"ZQ150"}) + Row({"ZQ850"}) + Row({"TLK195", "", "", "", "", "", "", "", "",
                                                                              "", "", "", "", "", "", "EN,CN,"}));
  }
  std::string Db(const std::string& name) { return (dir / "Database" / name).string(); }
  std::string AppDir() { return g_strAppDir; }
};

// The language prefix is dropped, either path separator works, and the version keeps its own
// point, as in V2.10. MACHINE_LIST has no language prefix, so its first part is kept as the model.
TEST(TableFileNames, SplitAndVariants) {
  struct Split {
    const char* path;
    tagTableFileName expected;
  };
  for (const Split& c : std::vector<Split>{
           {"/x/Database/MACHINE_LIST.db", {"MACHINE", "LIST", ""}},
           {"/x/Database/EN_ZQ150_FUNCODE.db", {"ZQ150", "FUNCODE", ""}},
           {"C:\\kv\\Database\\DE_ZQ850_FUNCODE_V2.10.db", {"ZQ850", "FUNCODE", "V2.10"}},
           {"EN_ZQ5500_ETHSIGNAL.db", {"ZQ5500", "ETHSIGNAL", ""}},
           {"EN_X.db", {"X", "", ""}}, {"a.db", {"", "", ""}}}) {
    tagTableFileName t = SplitTableFileName(c.path);
    EXPECT_EQ(t.model, c.expected.model) << c.path;
    EXPECT_EQ(t.kind, c.expected.kind) << c.path;
    EXPECT_EQ(t.version, c.expected.version) << c.path;
  }
}

TEST_F(LoadingTest, VariantFileRule) {
  WriteList();
  // The model list has to be parsed first, because the rule looks the model up there: ZQ999 is
  // refused just for being unlisted, while ZQ850 with the same kind and version passes.
  ASSERT_TRUE(LoadPath(Db("MACHINE_LIST.db")));
  ASSERT_EQ(ParseMachineList(loader, 0), 0);
  EXPECT_TRUE(IsVariantFunCodeFile("/d/EN_ZQ850_FUNCODE_V2.db", "EN"));
  EXPECT_TRUE(IsVariantFunCodeFile("/d/EN_TLK195_FUNCODE_V1.db", "EN"));  // the exclusion is not tested here
  EXPECT_FALSE(IsVariantFunCodeFile("/d/CN_ZQ850_FUNCODE_V2.db", "EN"));
  EXPECT_FALSE(IsVariantFunCodeFile("/d/EN_ZQ850_FUNCODE.db", "EN"));
  EXPECT_FALSE(IsVariantFunCodeFile("/d/EN_ZQ850_FUNCODE_.db", "EN"));
  EXPECT_FALSE(IsVariantFunCodeFile("/d/EN_ZQ999_FUNCODE_V2.db", "EN"));
  EXPECT_FALSE(IsVariantFunCodeFile("/d/EN_ZQ850_STATUS_V2.db", "EN"));
}

TEST_F(LoadingTest, LoadsEveryModelAndDropsTheIncompleteOnesOnContinue) {
  WriteList();
  WriteModel("EN", "ZQ150");
  WriteModel("EN", "ZQ850");
  // This replaces the good STATUS file written above. A zero in column 1 of row 1 is the one error
  // in the run, which the offered message must name.
  Write("Database/EN_ZQ850_STATUS.db", Row({"0", "0", "28672", "State", "-", "1"}));  // Ethernet register 0
  // The variant has one parameter more than its base, so a count of 2 in group 0 shows that its
  // own file was read and not the base's.
  Write("Database/EN_ZQ150_FUNCODE_V2.db", FunCode() + Row({"1", "1", "P00.01", "Extra", "0", "1", "0", "1", "0", "9", "-", "x"}));
  Write("Database/EN_ZQ850_FUNCODE_V2.db", FunCode());  // its base fails: no block
  Write("Database/DE_ZQ150_FUNCODE_V3.db", FunCode());  // another language: not added

  std::vector<tagLoadResult> offered;
  tagLoadUi ui;
  // Returning true drops the models with failures and keeps the rest; the copy lets the test
  // inspect the failures after the run.
  ui.chooseContinue = [&](const std::vector<tagLoadResult>& failed) {
    offered = failed;
    return true;
  };
  CReadExcelConfigure reader;
  ASSERT_EQ(reader.LoadConfigTables(AppDir(), "EN", ui), 0);

  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].path, Db("EN_ZQ850_STATUS.db"));
  EXPECT_EQ(offered[0].message, Expected("IDS_CReadExcelConfigure_str28", 1, 1));
  // The files were taken in order: ZQ150's five, ZQ850's five, then the variants (TLK195 has no tables in EN).
  CKVLoadData& l = reader.GetLoader();
  // Five files for each of two models plus two variants make 12. The German variant would make it
  // 13 if the language were not checked.
  ASSERT_EQ(l.getFileCount(), 12);
  EXPECT_EQ(l.getResult(0).path, Db("EN_ZQ150_FUNCODE.db"));
  EXPECT_EQ(l.getResult(4).path, Db("EN_ZQ150_STATUS.db"));
  EXPECT_EQ(l.getResult(10).path, Db("EN_ZQ150_FUNCODE_V2.db"));
  EXPECT_EQ(l.getResult(0).message, GetLangText("IDS_KVLoadData_str1"));  // keys become texts

  // A variant gets a block of its own for the parameters but points to the base block's other
  // tables, so comparing pointers is enough here.
  tagModelTables* base = FindModelTables("ZQ150", "");
  tagModelTables* variant = FindModelTables("ZQ150", "V2");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(variant, nullptr);
  EXPECT_TRUE(base->loaded && variant->loaded);
  EXPECT_EQ(variant->groups[0].count, 2);
  EXPECT_EQ(variant->status, base->status);  // shared, owned by the base block
  EXPECT_EQ(variant->alarms, base->alarms);
  EXPECT_EQ(variant->ethSignals, base->ethSignals);
  EXPECT_EQ(variant->comSignals, base->comSignals);
  EXPECT_EQ(base->status->count, 1);
  EXPECT_EQ(FindModelTables("ZQ850", ""), nullptr);
  EXPECT_EQ(FindModelTables("ZQ850", "V2"), nullptr);
  EXPECT_EQ(FindModelTables("TLK195", ""), nullptr);
  EXPECT_EQ(FindModelTables("ZQ150", "V3"), nullptr);
  // The two entries are ZQ150 and its V2 variant, as each loaded block counts separately.
  EXPECT_EQ(g_MachineConfigList.size(), 2u);
}

TEST_F(LoadingTest, ExitEndsStartUpAndAMissingFileIsAFailure) {
  WriteList();
  WriteModel("EN", "ZQ150");
  std::filesystem::remove(dir / "Database" / "EN_ZQ150_ALARM.db");
  tagLoadUi ui;
  int asked = 0;
  // Returning false ends the run with -1. The counter shows that the question comes once for all
  // failures together and not once per file.
  ui.chooseContinue = [&](const std::vector<tagLoadResult>& failed) {
    ++asked;
    EXPECT_EQ(failed.size(), 6u);  // ZQ150's missing ALARM, and ZQ850's five
    EXPECT_EQ(failed[0].message, GetLangText("IDS_KVLoadData_str2"));
    return false;
  };
  CReadExcelConfigure reader;
  EXPECT_EQ(reader.LoadConfigTables(AppDir(), "EN", ui), -1);
  EXPECT_EQ(asked, 1);
}

// A model list that cannot give a model ends start-up with a message that names the file and,
// set apart from it, the reason.
TEST_F(LoadingTest, ModelListFailureEndsWithItsMessage) {
  struct Case {
    const char* name;
    const char* list;  // null: no file
    std::string reason;
  } cases[] = {
      {"missing", nullptr, GetLangText("IDS_KVLoadData_str2")},  // the loader's reason
      {"model name with a slash", "ZQ/150\n", Expected("IDS_CReadExcelConfigure_str30", 1, 0)},
      {"empty", "", GetLangText("IDS_CReadExcelConfigure_str35")},
      {"headings only", "# model\tregister\n\n# none yet\n", GetLangText("IDS_CReadExcelConfigure_str35")},
      {"register beyond the int range", "ZQ150\t1\t2\nZQ850\t1\t99999999999\n",
       Expected("IDS_CReadExcelConfigure_str34", 2, 2)},
      {"hidden group below the int range", "ZQ150\t1\t2\t3\t4\t5\t-99999999999999999999\n",
       Expected("IDS_CReadExcelConfigure_str34", 1, 6)},
  };
  for (const Case& c : cases) {
    // Removing the file first makes the case without a list a true missing file and keeps one
    // case's list from reaching the next.
    std::filesystem::remove(dir / "Database/MACHINE_LIST.db");
    if (c.list) Write("Database/MACHINE_LIST.db", c.list);
    std::vector<std::string> shown;
    tagLoadUi ui;
    ui.showError = [&](const std::string& text) { shown.push_back(text); };
    CReadExcelConfigure reader;
    EXPECT_EQ(reader.LoadConfigTables(AppDir(), "EN", ui), -1) << c.name;
    // The whole vector is compared, so exactly one message may appear, made of the quoted file
    // name, a colon and the reason.
    EXPECT_EQ(shown, std::vector<std::string>{"\"MACHINE_LIST.db\": " + c.reason}) << c.name;
    FreeAllModelTables();
  }
  // The largest numbers an int holds are no overflow.
  Write("Database/MACHINE_LIST.db", Row({"ZQ150", "2147483647", "-2147483648"}));
  ASSERT_TRUE(LoadPath(Db("MACHINE_LIST.db")));
  EXPECT_EQ(ParseMachineList(loader, 0), 0);
  ASSERT_NE(FindMachineListItem("ZQ150"), nullptr);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int, so a plain
  // minus sign in front of it would not give an int constant.
  EXPECT_EQ(FindMachineListItem("ZQ150")->comModelIdRegister, -2147483647 - 1);
}

// Start-up goes on when no model is left, but says why no drive can be added.
TEST_F(LoadingTest, NoModelLoadedIsReportedWithItsReason) {
  std::vector<std::string> shown;
  tagLoadUi ui;
  ui.showError = [&](const std::string& text) { shown.push_back(text); };
  ui.chooseContinue = [](const std::vector<tagLoadResult>&) { return true; };

  Write("Database/MACHINE_LIST.db", Row({"TLK195", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "EN,CN,"}));
  // The tables of TLK195 exist, but the list excludes EN, so the report names the language as the
  // reason and the run still returns 0.
  WriteModel("EN", "TLK195");
  CReadExcelConfigure reader;
  EXPECT_EQ(reader.LoadConfigTables(AppDir(), "EN", ui), 0);
  EXPECT_EQ(shown, std::vector<std::string>{FormatLangText("IDS_CReadExcelConfigure_str36", "EN")});
  EXPECT_TRUE(g_MachineConfigList.empty());
  FreeAllModelTables();

  shown.clear();
  // Here the files are missing and the user goes on, which leads to another text than the
  // exclusion by language above.
  WriteList();  // ZQ150 and ZQ850, neither with tables
  CReadExcelConfigure again;
  EXPECT_EQ(again.LoadConfigTables(AppDir(), "EN", ui), 0);
  EXPECT_EQ(shown, std::vector<std::string>{GetLangText("IDS_CReadExcelConfigure_str37")});
  EXPECT_TRUE(g_MachineConfigList.empty());

  // One model that loads: nothing to say.
  FreeAllModelTables();
  shown.clear();
  // ZQ850 still has no tables, but one usable model is enough to keep showError silent.
  WriteModel("EN", "ZQ150");
  CReadExcelConfigure third;
  EXPECT_EQ(third.LoadConfigTables(AppDir(), "EN", ui), 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(g_MachineConfigList.size(), 1u);
}

// A splash whose "window" is a message queue: the completion may arrive before it runs.
class QueueSplash : public CLoadSplash {
 public:
  // m_sink is declared before m_hwnd and so is initialised first. Swapping the two members would
  // register an empty pointer.
  QueueSplash() : m_sink(std::make_shared<platform::QueueSink>()), m_hwnd(platform::RegisterMessageSink(m_sink)) {}
  ~QueueSplash() override { platform::UnregisterMessageSink(m_hwnd); }
  HWND GetSafeHwnd() const override { return m_hwnd; }
  // SetProgress and Progress share the mutex, so the list can be filled on one thread while
  // another takes a copy.
  void SetProgress(int percent) override {
    std::lock_guard lock(m_mutex);
    progress.push_back(percent);
  }
  // Takes a single message. A timeout after 20 seconds, or another message than WM_PROGRESS_DONE,
  // leaves closedByDone false, so a lost completion fails the test instead of hanging it.
  void RunModal() override {
    auto m = m_sink->WaitPop(std::chrono::seconds(20));
    closedByDone = m && m->msg == WM_PROGRESS_DONE;
  }
  std::vector<int> Progress() {
    std::lock_guard lock(m_mutex);
    return progress;
  }
  bool closedByDone = false;

 private:
  std::shared_ptr<platform::QueueSink> m_sink;
  HWND m_hwnd;
  std::mutex m_mutex;
  std::vector<int> progress;
};

// Keeps what the splash saw, since the reader deletes it when the run is over.
struct KeptSplash : CLoadSplash {
  QueueSplash inner;
  std::vector<int>* progress = nullptr;
  bool* closed = nullptr;
  HWND GetSafeHwnd() const override { return inner.GetSafeHwnd(); }
  void SetProgress(int p) override { inner.SetProgress(p); }
  // Copies the results out while the splash is still alive. Both pointers are used without a
  // check, so createSplash must set them.
  void RunModal() override {
    inner.RunModal();
    *closed = inner.closedByDone;
    *progress = inner.Progress();
  }
};

TEST_F(LoadingTest, SplashShowsProgressAndClosesOnCompletion) {
  WriteList();
  WriteModel("EN", "ZQ150");
  WriteModel("EN", "ZQ850");
  std::vector<int> progress;
  bool closed = false;
  tagLoadUi ui;
  ui.createSplash = [&]() {
    auto k = std::make_unique<KeptSplash>();
    k->progress = &progress;
    k->closed = &closed;
    return std::unique_ptr<CLoadSplash>(std::move(k));
  };
  // The pending total is global. It starts from zero here so that work announced by earlier runs
  // does not distort the percentages.
  g_nPendingLoadTotal = 0;
  CReadExcelConfigure reader;
  ASSERT_EQ(reader.LoadConfigTables(AppDir(), "EN", ui), 0);
  EXPECT_TRUE(closed);
  // Two models with five files each give ten steps; TLK195 adds none because it is excluded in EN.
  ASSERT_EQ(progress.size(), 10u);  // one step per file of the second run
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The model list's work was announced before the splash existed and counts in the total.
  EXPECT_GT(progress.back(), 80);
  EXPECT_LT(progress.back(), 100);
}

}  // namespace
