/*
 * CommitTest builds one online drive whose surroundings a test can read back: a real record store,
 * a fake link port and fake views. SetUp fills the tables of group 3, joins the drive to its store
 * and port, then publishes the fakes through the global view pointers. A test calls Commit, which
 * hands the typed text to CommitValueText, and then compares the drive's value, the store, the
 * queued tasks and the fakes. The globals outlive a single test, so TearDown clears them before it
 * destroys the drive they refer to.
 */
#pragma once
// A drive of the test model with a record store and the fake link manager, group 3 holding one
// code of each kind the commit treats apart, and fake views that record what the commit marks
// and which rows it adds to the modified-parameters view.
#include "tests/app/model/drive/drive_fixture.h"

#include "app/model/machine_list.h"
#include "app/model/modify_records.h"
#include "app/model/value_commit.h"

#include <deque>

namespace commit_test {

// Indices of the codes of group 3.
enum Code {
  // The numbers must follow the order of the AddCode calls in SetUp, because they index the
  // entries of the group; they are also the low byte of the registers given there, such as 0x0305
  // for kScale10.
  kScale100 = 0,   // 0.00 .. 100.00
  kSigned10 = 1,   // -100.0 .. 100.0, signed
  // Raw 2 lies within the limits 0 to 3 but has no option, which lets a test show a stored value
  // without a text.
  kOptions = 2,    // 0:Off, 1:Slow, 3:Fast
  kWhole = 3,      // scale 1, -10 .. 1000
  kHex = 4,        // hexadecimal, 0 .. 4096, read-only
  kScale10 = 5,    // 0.0 .. 1000.0
  kScale1000 = 6,  // 0.000 .. 10.000
  kOther = 7,      // kind 3, outside the batch reads
  kRefLimit = 8,   // 0.0 .. P03.05
};

// One object stands behind the group page and both parameter views, so their marks land in one
// list in call order. The prefix tells a page from a view, while the two views leave the same
// text.
class FakeMarks : public IFormViewMould, public IFormviewParaEdit, public IFormViewSelectPara {
 public:
  void UpdateValues(int, int) override {}
  void ShowCodeInfo() override {}
  void OnHelp() override {}
  void ApplyValueText(const tagValueCommit&) override {}
  void MarkValueModified(int index) override { marks.push_back("page " + std::to_string(index)); }
  void UpdateParamValues(LPARAM) override {}
  void MarkValueModified(int group, int index) override {
    marks.push_back("view " + std::to_string(group) + "." + std::to_string(index));
  }
  void SetMachine(CMachine*) override {}
  void UpdateValues(LPARAM) override {}
  void RefreshRows() override {}
  std::vector<std::string> marks;
};

class FakePane : public IAllParaTabPane {
 public:
  void SetMachine(CMachine*) override {}
  int GetPageTabIndex(int) override { return -1; }
  void UpdateGroupTabs() override {}
  IFormViewMould* GetGroupPage(int group) override { return group == 3 ? page : nullptr; }
  IFormViewMould* GetCurrentGroupPage() override { return page; }
  void SetCurrentGroupPage(IFormViewMould*) override {}
  IFormViewMould* page = nullptr;
};

// The rows of the modified-parameters view, newest first, for the drive it is bound to.
class FakeModifyView : public IFormviewModifyPara {
 public:
  void SetMachine(CMachine* drive) override {
    bound = drive;
    rows.clear();
    if (drive)
      for (const tagModifyRow& r : ModifyRowsOf(*drive)) rows.push_back(r.code + " " + r.newText + " " + r.time);
  }
  void OnHelp() override {}
  // The call is counted before the drive is compared, so calls also shows rows meant for a drive
  // the view is not bound to.
  void AddRecordRow(CMachine* drive, const tagModifyTexts& t, int dropped) override {
    ++calls;
    if (drive != bound) return;
    // The oldest rows are at the back. With 100 rows and dropped at 1, the loop leaves 99 and the
    // new row makes it 100 again.
    for (int k = 0; k < dropped && !rows.empty(); ++k) rows.pop_back();
    rows.push_front(t.code + " " + t.newText + " " + t.time);
  }
  CMachine* bound = nullptr;
  std::deque<std::string> rows;
  int calls = 0;
};

class CommitTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    tagModelTables* t = GetModelTables(kTestModel, "");
    tagFunGroup& g = t->groups[3];
    AddCode(g, 0x0300, "0.29", 100, 1, "0", "100");
    AddCode(g, 0x0301, "-1.5", -10, 1, "-100", "100");
    AddCode(g, 0x0302, "1", 1, 0, "0", "3");
    AddFunOption(g, kOptions, "0:Off", 0);
    AddFunOption(g, kOptions, "1:Slow", 1);
    AddFunOption(g, kOptions, "3:Fast", 3);
    AddCode(g, 0x0303, "4", 1, 1, "-10", "1000");
    AddCode(g, 0x0304, "26", 1, 2, "0", "4096");
    AddCode(g, 0x0305, "1.5", 10, 1, "0", "1000");
    AddCode(g, 0x0306, "1.5", 1000, 1, "0", "10");
    AddCode(g, 0x0307, "0", 1, 3, "0", "65535");
    AddCode(g, 0x0308, "1.0", 10, 1, "0", "P03.05");
    g.entries[kWhole].attribute = 1;
    g.entries[kHex].attribute = 2;
    g.entries[kOther].attribute = 2;
    store = OpenStore(kLinkSerial);
    drive = std::make_unique<CMachine>(kTestModel, "", false);
    drive->m_pRecordStore = store.get();
    drive->BindDataFile(kTestModel, "");
    port.Attach(*drive, manager);
    drive->SetConnState(kConnOnline);
    pane.page = &marks;
    g_pAllParaTabPane = &pane;
    g_pFormviewParaEdit = &marks;
    g_pFormViewSelectPara = &marks;
    g_pFormviewModifyPara = &view;
    view.SetMachine(drive.get());
    g_pCurMachine = drive.get();
    // Throws away the messages posted during the set-up, so a test that counts messages sees its
    // own.
    Drain();
  }
  void TearDown() override {
    g_pCurMachine = nullptr;
    g_pAllParaTabPane = nullptr;
    g_pFormviewParaEdit = nullptr;
    g_pFormViewSelectPara = nullptr;
    g_pFormviewModifyPara = nullptr;
    // The drive holds a plain pointer to the store, so it has to go first.
    drive.reset();
    store.reset();
    DriveTest::TearDown();
  }
  tagCommitOutcome Commit(int index, const std::string& text, const std::string& old) {
    return CommitValueText({drive.get(), 3, index, text, old});
  }
  // The single-register writes queued so far: register and value.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> Writes() {
    // Function 6 is the single-register write; reads in the queue are passed over. The queue is
    // not emptied, so a test with several commits clears it between them.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
    for (const tagTaskItem& t : port.Tasks())
      if (t.function == 6) out.emplace_back(t.reg, t.data[0]);
    return out;
  }

  FakeLinkPort::Manager manager;
  std::unique_ptr<CConverterFile> store;
  std::unique_ptr<CMachine> drive;
  FakeMarks marks;
  FakePane pane;
  FakeModifyView view;
};

}  // namespace commit_test
