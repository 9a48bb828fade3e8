// The selected-parameters view against drivesim over a serial link: ticked codes are read every
// 1500 ms and their cells follow the values the simulated drive holds; a batch stays read while
// one of its codes is marked, and removing its last mark stops its reads.
#include "tests/app/model/links/links_fixture.h"
#include "tests/app/views/view_test_app.h"
#include "tests/app/model/read_batch.h"

#include "app/model/select_para_rows.h"
#include "app/views/parameters/FormViewSelectPara.h"

#include <QString>

#include <algorithm>

namespace links_test {
namespace {

class SelectParaOnDrive : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    view = std::make_unique<CFormViewSelectPara>();
    view->resize(1200, 400);
  }
  void TearDown() override {
    view->SetMachine(nullptr);
    view.reset();
    LinkTest::TearDown();
  }
  static int Reads(const std::vector<Frame>& frames, int first) {
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [first](const Frame& f) {
      return f.function == 3 && f.reg == first && f.result == 0;
    }));
  }
  // Waits for a read of the batch that brought the value of register reg and for the drive's
  // message of it, then hands the parameter messages to the view as the main frame would.
  bool WaitReadValue(int first, int reg, int value) {
    const bool read = recorder->WaitFrames(
        [&](const std::vector<Frame>& frames) {
          return std::any_of(frames.begin(), frames.end(), [&](const Frame& f) {
            const auto at = static_cast<std::size_t>(reg - first);
            return f.function == 3 && f.reg == first && f.result == 0 && at < f.data.size() && f.data[at] == value;
          });
        },
        10000);
    if (!read) return false;
    const int mark = drive->FindParaByAddress(reg);
    const bool posted = WaitMessages([&](const std::vector<platform::PostedMessage>& messages) {
      return std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(delivered), messages.end(),
                         [&](const platform::PostedMessage& m) {
                           return m.msg == WM_DRIVE_PARAM && ReadCoversMark(*drive, m.lParam, mark);
                         });
    });
    for (; delivered < seen.size(); ++delivered)
      if (seen[delivered].msg == WM_DRIVE_PARAM) view->UpdateValues(seen[delivered].lParam);
    return posted;
  }
  std::string ValueCell(int group, int index) {
    const LPCWSTR text = view->TreeList()->GetItemText(view->RowItem(group, index), kSelectParaValueColumn);
    return text ? QString::fromUtf16(text).toStdString() : std::string();
  }
  void SetSim(int reg, int value) {
    ASSERT_EQ(sim.Control("1 set " + std::to_string(reg) + " " + std::to_string(value)), "ok");
  }

  std::unique_ptr<CFormViewSelectPara> view;
  CMachine* drive = nullptr;
  std::size_t delivered = 0;
};

TEST_F(SelectParaOnDrive, TickedCodesAreReadPeriodicallyUntilTheLastMarkOfTheirBatchGoes) {
  ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
  drive = AddDrive("ZQ150", kLinkSerial, 1);
  ASSERT_TRUE(Connect(*drive, kLinkSerial));
  ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  view->SetMachine(drive);
  const int jog = drive->GetParaAddress(3, 5);  // P03.05, scale 10
  const int batchJog = ReadBatchOf(*drive, 3, 5);
  const int batchMax = ReadBatchOf(*drive, 0, 3);
  ASSERT_GE(batchJog, 0);
  ASSERT_EQ(ReadBatchOf(*drive, 3, 6), batchJog);
  ASSERT_NE(batchMax, batchJog);
  ASSERT_NO_FATAL_FAILURE(SetSim(jog, 111));

  view->AddSelectedParam(3, 5);
  view->AddSelectedParam(3, 6);
  view->AddSelectedParam(0, 3);
  ASSERT_TRUE(WaitReadValue(batchJog, jog, 111)) << Describe(recorder->Frames());
  EXPECT_EQ(ValueCell(3, 5), "11.1");
  // The drive's value changes: the next periodic read brings it into the cell.
  ASSERT_NO_FATAL_FAILURE(SetSim(jog, 222));
  ASSERT_TRUE(WaitReadValue(batchJog, jog, 222)) << Describe(recorder->Frames());
  EXPECT_EQ(ValueCell(3, 5), "22.2");

  // P03.06 is still marked: its batch goes on being read.
  view->RemoveSelectedParam(3, 5);
  ASSERT_NO_FATAL_FAILURE(SetSim(jog, 333));
  recorder->Clear();
  ASSERT_TRUE(WaitReadValue(batchJog, jog, 333)) << Describe(recorder->Frames());

  // The batch's last mark goes: a read already under way may still land, none after it, while
  // the other watched batch is read on.
  view->RemoveSelectedParam(3, 6);
  recorder->Clear();
  ASSERT_TRUE(recorder->WaitFrames([&](const auto& frames) { return Reads(frames, batchMax) >= 1; }, 10000));
  recorder->Clear();
  ASSERT_TRUE(recorder->WaitFrames([&](const auto& frames) { return Reads(frames, batchMax) >= 2; }, 10000));
  EXPECT_EQ(Reads(recorder->Frames(), batchJog), 0) << Describe(recorder->Frames());
  EXPECT_EQ(StoredMarks(*drive->m_pRecordStore.load()), std::vector<int>{MarkOfCode(0, 3)});
}

}  // namespace
}  // namespace links_test
