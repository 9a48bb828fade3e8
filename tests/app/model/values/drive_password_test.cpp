// The drive password: the entries' check, the register of the model's password parameter
// (column 14 naming P07.00 or another code), and the write over the fake link manager: nothing
// stored, recorded or put back, the answer said only once the reply is in.
#include "app/model/drive_messages.h"
#include "app/model/drive_password.h"
#include "app/model/language_text.h"
#include "tests/app/model/paraedit/shipped_drive_fixture.h"

namespace {

TEST(DrivePassword, EntriesChecked) {
  struct Case {
    const char* entry;
    const char* confirm;
    enPasswordCheck check;
    std::uint16_t value;
  };
  const Case cases[] = {
      {"", "", enPasswordCheck::Accepted, 0},  // two empty fields are equal: password 0
      {"65535", "65535", enPasswordCheck::Accepted, 65535},
      {"0042", "0042", enPasswordCheck::Accepted, 42},
      {"65536", "65536", enPasswordCheck::TooLarge, 0},
      {"184467440737095516160", "184467440737095516160", enPasswordCheck::TooLarge, 0},  // beyond 64 bits
      {"12", "21", enPasswordCheck::Different, 0},
      {"12", "012", enPasswordCheck::Different, 0},  // the texts are compared, as typed
  };
  for (const Case& c : cases) {
    std::uint16_t value = 0;
    EXPECT_EQ(CheckDrivePassword(c.entry, c.confirm, value), c.check) << c.entry;
    if (c.check == enPasswordCheck::Accepted) {
      EXPECT_EQ(value, c.value) << c.entry;
    }
  }
}

class PasswordWrite : public ShippedDriveTest {
 protected:
  // The drive with the model-list row naming code as its password parameter.
  CMachine& Drive(int code) {
    CMachine& d = AddDrive("ZQ150");
    row = *d.m_pListItem;
    row.passwordPara = code;
    d.m_pListItem = &row;
    return d;
  }
  std::vector<platform::PostedMessage> Posted() {
    std::vector<platform::PostedMessage> out;
    while (auto m = sink->TryPop()) out.push_back(*m);
    return out;
  }
  tagMachineListItem row;
};

TEST_F(PasswordWrite, GoesToTheRegisterOfTheNamedCodeAndIsNeverStored) {
  struct Case {
    int code;
    int reg;  // serial column of the shipped ZQ150 tables
  };
  for (const Case c : {Case{7 << 8, 1792}, Case{7 << 8 | 1, 1793}}) {
    CMachine& drive = Drive(c.code);
    const int group = c.code >> 8, index = c.code & 0xFF;
    const std::uint16_t before = drive.m_paraValue[group][index];
    ASSERT_EQ(DrivePasswordRegister(drive), c.reg);
    ASSERT_EQ(WriteDrivePassword(drive, 4321), enPasswordWrite::Queued);
    const std::vector<tagTaskItem> tasks = port.Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].function, 6);
    EXPECT_EQ(static_cast<int>(tasks[0].reg), c.reg);
    EXPECT_EQ(tasks[0].data[0], 4321);
    // No parameter restore is armed and nothing is stored or recorded.
    EXPECT_TRUE(drive.GetPendingWrites().empty());
    EXPECT_EQ(drive.m_paraValue[group][index], before);
    EXPECT_EQ(drive.m_pRecordStore.load()->GetModifyCount(), 0);
    // Nothing is said before the reply.
    Drain();
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(port.CompleteNext(0, {4321}));
    EXPECT_EQ(port.TaskCount(), 0u);  // not read back
    Drain();
    EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CDlgSetPassWord_str3")});
    EXPECT_EQ(drive.m_paraValue[group][index], before);
    boxes.clear();
    Posted();
  }
}

TEST_F(PasswordWrite, RefusedReplyIsReportedAndPutsNothingBack) {
  CMachine& drive = Drive(7 << 8);
  drive.m_paraValue[7][0] = 11;
  ASSERT_EQ(WriteDrivePassword(drive, 99), enPasswordWrite::Queued);
  Posted();
  ASSERT_TRUE(port.CompleteNext(4));
  Drain();
  EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CDlgSetPassWord_str4")});
  const auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].msg, static_cast<UINT>(WM_DRIVE_MESSAGE));
  EXPECT_EQ(posted[0].lParam, TaskFailedLParam(1792, 4));
  EXPECT_EQ(drive.m_paraValue[7][0], 11);
}

TEST_F(PasswordWrite, WithoutRegisterOrLinkNothingIsWritten) {
  // A code the model's tables lack.
  CMachine& missing = Drive(49 << 8 | 99);
  EXPECT_EQ(DrivePasswordRegister(missing), -1);
  EXPECT_EQ(WriteDrivePassword(missing, 1), enPasswordWrite::NoRegister);
  EXPECT_STREQ(PasswordWriteMessage(enPasswordWrite::NoRegister), "IDS_CDlgSetPassWord_str5");
  // A link kind without registers.
  CMachine& none = Drive(7 << 8);
  none.m_pRecordStore = nullptr;
  EXPECT_EQ(WriteDrivePassword(none, 1), enPasswordWrite::NoRegister);
  // The library refuses the task.
  CMachine& refused = Drive(7 << 8);
  port.refuse = true;
  EXPECT_EQ(WriteDrivePassword(refused, 1), enPasswordWrite::NotQueued);
  EXPECT_STREQ(PasswordWriteMessage(enPasswordWrite::NotQueued), "IDS_CDlgSetPassWord_str6");
  port.refuse = false;
  EXPECT_EQ(port.TaskCount(), 0u);
}

}  // namespace
