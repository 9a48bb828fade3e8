// The signal property dialog offscreen on store record 0 of a drive "M1" with a 2-row table.
#include "dialog_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../../scope/commands/command_fakes.h"
#include "../../scope/dialogs/property_channel.h"
#include "app/model/model_tables.h"
#include "app/views/oscidialogs/SignalProperty.h"

namespace {

// The signal property dialog is run on channel 0 with a scripted chooser, recorded messages and a
// fake drive list. OK carries the typed range into the store's channel, the drive's signal table
// and the range file in the drive's folder, and then reports through a callback that the tests
// count. A colour and a time shift act on the store directly. Since that store is shared by the
// whole suite, the fixture prepares channel 0 before each test and resets it afterwards.
class ScriptedSignalProperty : public CSignalProperty {
 public:
  // The callback captures the pointer parameter and not a member, as the members do not exist yet
  // while the base is built. The counter belongs to the fixture, so it adds up over several
  // dialogs.
  ScriptedSignalProperty(FakeProjectDrives& d, std::string project, bool sampling, int* channelFileWrites)
      : CSignalProperty(0, [channelFileWrites] { ++*channelFileWrites; }),
        drives(d),
        projectPath(std::move(project)),
        anySampling(sampling) {}
  FakeProjectDrives& drives;
  std::string projectPath;
  bool anySampling;
  std::vector<COLORREF> colours;  // the chooser's answers; none left: cancelled
  std::vector<std::string> messages;

 protected:
  bool ChooseColour(COLORREF& colour) override { return TakeScripted(colours, colour); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  IOsciProjectDrives& Drives() override { return drives; }
  std::string ProjectPath() const override { return projectPath; }
  bool AnyDriveSampling() const override { return anySampling; }
};

class SignalPropertyDialog : public OsciDialogTest {
 protected:
  // The subfolder M1 has to exist because the range file is written into the folder named after
  // the drive.
  void SetUp() override {
    OsciDialogTest::SetUp();
    std::filesystem::create_directories(dir / "M1");
    UsePropertyChannel("M1\\Speed", 0).crColour = 0x0000FF;
    table.count = 2;
    drives.Add("M1", 1, "ZQ150", "V1", &table);
    g_OsciStore.bZoomApplied = 0;
  }
  // The store is set up once per suite, so a range, colour or ring sample left in channel 0 would
  // reach the next test.
  void TearDown() override {
    ResetOsciChannel(g_OsciStore.Channel, 0);
    OsciDialogTest::TearDown();
  }
  std::unique_ptr<ScriptedSignalProperty> Open(bool sampling = false) {
    auto d = std::make_unique<ScriptedSignalProperty>(drives, (dir / "plant.zek").string(), sampling, &channelFileWrites);
    d->OnInitDialog();
    return d;
  }

  // Declared before drives, which is given its address, so that it is destroyed after it.
  tagSignalTable table;
  FakeProjectDrives drives;
  int channelFileWrites = 0;
};

TEST_F(SignalPropertyDialog, OpensWithTheChannelsValues) {
  auto d = Open();
  EXPECT_EQ(d->NameLabel()->text(), "M1\\Speed");
  EXPECT_EQ(d->UpperEdit()->text(), "50.0");
  EXPECT_EQ(d->LowerEdit()->text(), "0.0");
  EXPECT_EQ(d->ShiftEdit()->text(), "0");
  EXPECT_TRUE(d->ShiftLeftButton()->isEnabled());
  // The width field is hidden for this channel, yet OK still checks its content, as the refusal
  // test shows.
  EXPECT_TRUE(d->WidthEdit()->isHidden());
  EXPECT_EQ(d->ShiftLeftButton()->text().toStdString(), GetLangText("IDD406_1168"));
  auto sampling = Open(true);
  EXPECT_FALSE(sampling->ShiftLeftButton()->isEnabled());
  EXPECT_FALSE(sampling->ShiftRightButton()->isEnabled());
  EXPECT_FALSE(sampling->ShiftEdit()->isEnabled());
}

TEST_F(SignalPropertyDialog, OkStoresTheRangeInTheChannelTheTableAndTheRangeFile) {
  auto d = Open();
  d->UpperEdit()->setText("25");
  d->OnBnClickedOk();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // The channel opens with 4096 shown as 50.0, so 25 is stored as 25 * 4096 / 50 = 2048.
  EXPECT_EQ(g_OsciStore.Channel[0].nScaleMax, 2048);
  EXPECT_EQ(table.entries[0].value6, 2048);
  // The file has a line for each of the table's two rows; only row 0, the channel's signal,
  // carries the new 2048.
  EXPECT_EQ(ReadFile(dir / "M1" / "OscMaxMinVal.omv"), "KELOMaxMin\r\n0,2048,0\r\n1,0,0\r\n12345678\r\n");
  EXPECT_EQ(channelFileWrites, 1);
  EXPECT_TRUE(d->messages.empty());
}

TEST_F(SignalPropertyDialog, RefusalsKeepTheDialogOpen) {
  auto d = Open();
  // The lower limit is 0.0, so an upper limit of 0 leaves no range; the channel keeps its 4096.
  d->UpperEdit()->setText("0");
  d->OnBnClickedOk();
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->messages, std::vector<std::string>{GetLangText("IDS_CSignalProperty_str3")});
  EXPECT_EQ(g_OsciStore.Channel[0].nScaleMax, 4096);

  d->UpperEdit()->setText("25");
  d->WidthEdit()->setText("9");
  d->OnBnClickedOk();
  EXPECT_NE(d->result(), QDialog::Accepted);
  // The refused 9 has been replaced by 1, so the next OK gets past the width check and reaches the
  // file.
  EXPECT_EQ(d->WidthEdit()->text(), "1");

  // Without the drive's folder the range file cannot be written. The callback count stays 0, so
  // the channel file is reported only after the range file has succeeded.
  std::filesystem::remove_all(dir / "M1");
  d->messages.clear();
  d->OnBnClickedOk();
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->messages.size(), 1u);  // names the range file that could not be written
  EXPECT_EQ(channelFileWrites, 0);
}

TEST_F(SignalPropertyDialog, AColourTakesEffectAtOnceAndStaysOnCancel) {
  auto d = Open();
  d->colours = {0x123456};
  d->OnColour();
  EXPECT_EQ(g_OsciStore.Channel[0].crColour, 0x123456u);
  // The single scripted colour is used up, so this call is answered as a cancel.
  d->OnColour();  // cancelled in the chooser
  EXPECT_EQ(g_OsciStore.Channel[0].crColour, 0x123456u);
  d->reject();
  EXPECT_EQ(g_OsciStore.Channel[0].crColour, 0x123456u);
}

TEST_F(SignalPropertyDialog, TheTimeShift) {
  std::int32_t* ring = g_OsciStore.Channel[0].pRing;
  ring[0] = 77;
  auto d = Open();
  // 2001 is refused with a message, and the dialog stays open for the second attempt.
  d->ShiftEdit()->setText("2001");
  d->OnShift(false);
  EXPECT_NE(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->messages, std::vector<std::string>{GetLangText("IDD406_1170")});
  d->ShiftEdit()->setText("500");
  d->OnShift(false);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // A shift of 500 moved the sample from slot 0 to slot 1000, two slots per unit, and the vacated
  // slot is marked as holding no sample.
  EXPECT_EQ(ring[1000], 77);
  EXPECT_EQ(ring[0], kOsciNoSample);
}

}  // namespace
