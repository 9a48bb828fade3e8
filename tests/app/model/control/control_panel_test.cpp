// The control panel's core over drives of the test models and the fake link manager: which
// buttons ticked drives share, where they go, the texts and list entries the panel shows, the
// reference value's raw word and register, and what each command writes after its guard.
#include "app/model/control_commands.h"
#include "app/model/control_panel.h"
#include "tests/app/model/drive/drive_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// SetUp gives this register to the models' list entries. Run and jog codes go here, cabinet
// commands to the register after it.
constexpr int kControlReg = 0x2000;

// A link manager the serial and Ethernet connects can obtain, so that connects run their path.
class ConnectingPort : public FakeLinkPort {
 public:
  CCommuManage* GetSerialManager(const tagSerialInfo& s, void* drive) override {
    serialGets.push_back(s);
    return Give(drive, CommuType_Serial);
  }
  CCommuManage* GetEthernetUDPManager(std::uint16_t, std::uint16_t, void* drive) override {
    return Give(drive, CommuType_EthernetUDP);
  }
  // Every connect gets a manager of its own with the link type it asked for. The drive is entered
  // in the registry under the lock that guards it, as a real connect would leave it.
  CCommuManage* Give(void* drive, enCommuType type) {
    managers.push_back(std::make_unique<Manager>());
    managers.back()->type = type;
    std::lock_guard lock(registryMutex);
    registered.insert(drive);
    return Handle(*managers.back());
  }
  // Held through pointers so that the managers stay in place when the vector grows, since drives
  // keep the handles given out for them.
  std::vector<std::unique_ptr<Manager>> managers;
  std::vector<tagSerialInfo> serialGets;
};

class ControlTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    SetDriveLinkPort(&cport);
    // Most texts are their own key, so a test can name the message it expects without depending on
    // its wording. The two with %d are real formats, because the cabinet list fills in numbers.
    std::string texts = "[String]\n";
    for (const char* k : {"IDS_CViewControl_str3", "IDS_CViewControl_str11", "IDS_CViewControl_str20",
                          "IDS_CViewControl_str21", "IDS_CViewControl_str22", "IDS_CViewControl_str23",
                          "IDS_CMachine_str27", "IDS_CFindMachineDlg_str4"})
      texts += std::string(k) + "=" + k + "\n";
    texts += "IDS_CViewControl_str14=Drive %d\nIDS_CViewControl_str15=Cabinet %d (%d)\n";
    Write("Language/en.ini", texts);
    for (const char* model : {kTestModel, "ZQ5500"}) {
      // Must come before the TLK195 entry is copied further down, which takes over the control
      // register set here.
      FindMachineListItem(model)->controlRegister = kControlReg;
      tagModelTables* t = GetModelTables(model, "");
      AddCode(t->special, 0x0500, "0", 100, 1, "-10", "50");  // decimal, scale 100
      AddCode(t->special, 0x0501, "0", 1, 2, "0", "4095");    // hexadecimal
      AddCode(t->special, 0x0502, "0", 1, 1, "0", "0");       // equal limits
      AddCode(t->special, 0x0503, "0", 10, 1, "0", "P01.02"); // limit by reference
      AddCode(t->special, 0x0504, "0", 10, 1, "0", "100");
    }
    tagModelTables* z = GetModelTables("ZQ5500", "");
    AddFunOption(z->groups[0], 1, "0:Panel", 0);
    AddFunOption(z->groups[0], 1, "1:Terminal", 1);
    AddFunOption(z->groups[0], 1, "2:Communication", 2);
    // TLK195 is a copy of the test model's entry under a new name. All 16 bits of its command mask
    // are set, so a smaller mask in a test can only come from the rule for this model.
    auto* tlk = new tagMachineListItem(*FindMachineListItem(kTestModel));
    tlk->model = "TLK195";
    tlk->commandMask = 0xFFFF;
    SetMachineListItem(2, tlk);
    GetModelTables("TLK195", "")->loaded = 1;
  }
  void TearDown() override {
    // Drives point to their stores without owning them, so they are destroyed first.
    drives.clear();
    stores.clear();
    DriveTest::TearDown();
  }

  // A drive of the model with a record store of the link kind, online on its own manager.
  CMachine* Make(const std::string& model, int linkKind = kLinkSerial, int state = kConnOnline) {
    // The running number gives each drive a store name of its own, so two drives of one model do
    // not share records.
    const std::string name = "D" + std::to_string(drives.size());
    stores.push_back(OpenStore(linkKind, name, model));
    drives.push_back(std::make_unique<CMachine>(model, "", false));
    CMachine* d = drives.back().get();
    d->m_pRecordStore = stores.back().get();
    managers.push_back(std::make_unique<FakeLinkPort::Manager>());
    cport.Attach(*d, *managers.back());
    // The state is set directly, without a connect, so a drive can start online or offline as the
    // test needs.
    d->m_connState = state;
    return d;
  }
  // The control-register writes queued, as (register, value), oldest first; the queue emptied.
  std::vector<std::pair<int, int>> Writes() {
    std::vector<std::pair<int, int>> out;
    for (const auto& t : cport.Tasks())
      if (t.function == 6) out.push_back({t.reg, t.data[0]});
    // The whole queue is emptied, reads included, so the next call returns just what was written
    // since this one.
    cport.ClearTasks();
    return out;
  }
  // One answer serves all the questions of a call. The texts are kept in two lists because a
  // question can be declined while a message merely informs.
  tagControlPrompts Prompts(bool answer = true) {
    return {[this, answer](const std::string& q) { asked.push_back(q); return answer; },
            [this](const std::string& t) { told.push_back(t); }};
  }

  ConnectingPort cport;
  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<FakeLinkPort::Manager>> managers;
  std::vector<std::unique_ptr<CMachine>> drives;
  std::vector<std::string> asked, told;
};

// The slot is also the bit of the button in a command mask, as the layout tests rely on. The code
// is what a run or jog button writes; for a cabinet button it becomes the low byte of the value.
TEST(ControlSlots, EveryButtonHasItsSlotAndCode) {
  struct Case { int control, slot, code; enSlotKind kind; } cases[] = {
      {1043, 0, 3, enSlotKind::Jog},      {1045, 1, 1, enSlotKind::Run},      {1044, 2, 4, enSlotKind::Jog},
      {1046, 3, 2, enSlotKind::Run},      {1047, 4, 6, enSlotKind::Run},      {1048, 5, 5, enSlotKind::Run},
      {1050, 6, 7, enSlotKind::Run},      {1121, 7, 8, enSlotKind::JogStop},  {1014, 8, 9, enSlotKind::Run},
      {1223, 9, 1, enSlotKind::Cabinet},  {1227, 10, 2, enSlotKind::Cabinet}, {1225, 11, 3, enSlotKind::Cabinet},
      {1221, 12, 4, enSlotKind::Cabinet}, {1226, 13, 5, enSlotKind::Cabinet}, {1224, 14, 6, enSlotKind::Cabinet},
      {1222, 15, 7, enSlotKind::Cabinet}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ASSERT_EQ(SlotOfControl(c.control), c.slot);
    EXPECT_EQ(kControlSlots[c.slot].code, c.code);
    EXPECT_EQ(kControlSlots[c.slot].kind, c.kind);
  }
  // A control outside the table gives -1, which must be checked before it is used as an index.
  EXPECT_EQ(SlotOfControl(1039), -1);
}

// Bit n of the mask shows slot n. Buttons stand four to a row, and the group is 40 high per row
// plus 20: 7 buttons need 2 rows, so 100. Cabinet slots, 9 and up, appear only for a ZQ5500 that
// is ticked alone, and their rows are counted apart. Mask 0xFE0F gives one row for slots 0 to 3
// and two for the seven cabinet buttons, so 3 * 40 + 20.
TEST(ControlLayout, GridRowsCabinetRowAndGroupHeight) {
  struct Case {
    const char* model; std::uint32_t mask; int checked; const char* lang;
    std::vector<int> slots; int groupHeight; int width;
  } cases[] = {
      {"ZQ150", 0x7FF, 1, "EN", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3 * 40 + 20, 100},  // cabinet bits ignored
      {"ZQ150", 0x7F, 1, "CN", {0, 1, 2, 3, 4, 5, 6}, 2 * 40 + 20, 80},
      {"ZQ150", 0, 0, "EN", {}, 20, 100},
      {"ZQ5500", 0xFFF, 1, "EN", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 4 * 40 + 20, 100},
      {"ZQ5500", 0xFFF, 2, "EN", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3 * 40 + 20, 100},
      {"ZQ5500", 0xFE0F, 1, "EN", {0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15}, 3 * 40 + 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.mask) + " " + std::to_string(c.checked));
    const tagControlLayout l = ComputeControlLayout(c.model, c.mask, c.checked, c.lang, 10, 200);
    std::vector<int> slots;
    for (const auto& b : l.buttons) {
      slots.push_back(b.slot);
      EXPECT_EQ(b.width, c.width);
      EXPECT_EQ(b.height, 30);
    }
    EXPECT_EQ(slots, c.slots);
    EXPECT_EQ(l.groupHeight, c.groupHeight);
    EXPECT_EQ(l.groupWidth, 536);
  }
  // The ZQ5500's cabinet buttons start a row of their own: after 9 buttons, row 3 at column 0.
  const tagControlLayout z = ComputeControlLayout("ZQ5500", 0xFFF, 1, "EN", 10, 200);
  // Button 8 opens the third row, with columns 130 apart. Three places stay free beside it, yet
  // button 9 starts a new row, as it is the first of the cabinet.
  EXPECT_EQ(z.buttons[8].x, 10);
  EXPECT_EQ(z.buttons[8].y, 200 + 2 * 40);
  EXPECT_EQ(z.buttons[9].x, 10);
  EXPECT_EQ(z.buttons[9].y, 200 + 3 * 40);
  EXPECT_EQ(z.buttons[11].x, 10 + 2 * 130);
  EXPECT_TRUE(z.zq5500Section);
  EXPECT_FALSE(z.referenceControls);
  EXPECT_EQ(z.referenceCaptionKey, "IDS_CViewControl_str13");
  const tagControlLayout one = ComputeControlLayout("ZQ150", 0x7FF, 1, "EN", 0, 0);
  EXPECT_TRUE(one.referenceSection && one.referenceControls && !one.zq5500Section);
  EXPECT_EQ(one.runCaptionKey, "IDD326_1041");
  // The reference section needs a single ticked drive, so the same model and mask with two ticked
  // go without it.
  EXPECT_FALSE(ComputeControlLayout("ZQ150", 0x7FF, 2, "EN", 0, 0).referenceSection);
}

// Just three buttons of the rectifier have captions of their own; 1046 falls back to the general
// key built from the control number. The full model name counts, so ZQ850 gets the general
// captions.
TEST(ControlLayout, RectifierCaptions) {
  EXPECT_EQ(ButtonCaptionKey("ZQ850RECTIFIER", 1045), "IDS_ZQ850RECTIFIER_CONTROL_str1");
  EXPECT_EQ(ButtonCaptionKey("ZQ850RECTIFIER", 1048), "IDS_ZQ850RECTIFIER_CONTROL_str2");
  EXPECT_EQ(ButtonCaptionKey("ZQ850RECTIFIER", 1014), "IDS_ZQ850RECTIFIER_CONTROL_str3");
  EXPECT_EQ(ButtonCaptionKey("ZQ850RECTIFIER", 1046), "IDD326_1046");
  EXPECT_EQ(ButtonCaptionKey("ZQ850", 1045), "IDD326_1045");
}

TEST_F(ControlTest, CommonMaskIsTheAndOfTheTickedDrives) {
  CMachine* a = Make(kTestModel);
  CMachine* b = Make(kTestModel);
  a->m_commandMask = 0x7FF;
  b->m_commandMask = 0x0F3;
  EXPECT_EQ(CommonCommandMask({a, b}), 0x0F3u);
  EXPECT_EQ(CommonCommandMask({a}), 0x7FFu);
  // With nothing ticked the mask is 0 and no button shows. An AND that began with all bits set and
  // met no drive would offer every button.
  EXPECT_EQ(CommonCommandMask({}), 0u);
}

TEST_F(ControlTest, TLK195TakesTheForcedMaskOfItsLink) {
  CMachine* serial = Make("TLK195", kLinkSerial);
  CMachine* udp = Make("TLK195", kLinkEthernet);
  CMachine* zq = Make(kTestModel);
  zq->m_commandMask = 0x7FF;
  // The connect has to run first, since it is the step at which the link of a TLK195 is settled.
  ConnectDrives({serial, udp});
  EXPECT_EQ(DriveCommandMask(*serial), 127u);  // slots 0 to 6
  // 122 is binary 1111010: over Ethernet bits 0 and 2 are missing, which are the two jog buttons.
  EXPECT_EQ(DriveCommandMask(*udp), 122u);     // slots 1 and 3 to 6
  // The AND of 127, 122 and 0x7FF: one Ethernet drive among those ticked removes jog for all of
  // them.
  EXPECT_EQ(CommonCommandMask({serial, udp, zq}), 122u);
}

TEST_F(ControlTest, LinkPanelTexts) {
  tagConverterInfo serial;
  serial.linkKind = kLinkSerial;
  serial.comPort = 3;
  serial.station = 7;
  serial.baud = 19200;
  serial.dataBits = 8;
  serial.parity = 'E';
  serial.stopBits = 1;
  const tagLinkPanelTexts s = LinkPanelTexts(&serial);
  EXPECT_EQ(s.kind, "COM-3");
  EXPECT_EQ(s.address, "7");
  EXPECT_EQ(s.settings, "19200 8 E 1");
  EXPECT_FALSE(s.osciShown);
  EXPECT_EQ(s.addressCaptionKey, "IDS_CViewControl_str10");

  tagConverterInfo udp;
  udp.linkKind = kLinkEthernet;
  // The constant is larger than a signed 32-bit integer can hold, hence the cast. Its top byte
  // 0xC0 is the first number of the address, 192.
  udp.ip = static_cast<std::int32_t>(0xC0A8010Au);  // top byte first
  udp.port = 5000;
  udp.oscPort = 5001;
  const tagLinkPanelTexts e = LinkPanelTexts(&udp);
  EXPECT_EQ(e.kind, "IDS_CFindMachineDlg_str4");
  EXPECT_EQ(e.address, "192.168.1.10");
  EXPECT_EQ(e.settings, "5000");
  EXPECT_EQ(e.osciPort, "5001");
  EXPECT_TRUE(e.osciShown);
  EXPECT_EQ(e.addressCaptionKey, "IDS_CViewControl_str8");

  // A drive without an entry still gets texts, four dashes in all across the four fields, so the
  // panel needs no case of its own for it.
  const tagLinkPanelTexts none = LinkPanelTexts(nullptr);
  EXPECT_EQ(none.kind + none.address + none.settings + none.osciPort, "----");
}

TEST_F(ControlTest, CabinetEntriesCarryTheirNumberWhateverTheirOrder) {
  // The count includes number 0, which is listed as the drive itself, so 12 gives cabinets 1 to 11
  // and nothing has the value 12.
  const auto entries = CabinetEntries(12);
  ASSERT_EQ(entries.size(), 12u);
  // Sorted as the list shows them: "Cabinet 10 (10)" comes before "Cabinet 2 (2)".
  EXPECT_EQ(entries[0].text, "Cabinet 1 (1)");
  EXPECT_EQ(entries[1].text, "Cabinet 10 (10)");
  EXPECT_EQ(entries[1].value, 10);
  EXPECT_EQ(entries.back().text, "Drive 0");
  EXPECT_EQ(entries.back().value, 0);
  // The position in the sorted list is not the cabinet number: number 10 stands at position 1. A
  // selection must therefore be read from the entry's value.
  EXPECT_EQ(FindEntryByValue(entries, 10), 1);
  EXPECT_EQ(FindEntryByValue(entries, 12), -1);
  EXPECT_TRUE(CabinetEntries(0).empty());
  // The cabinet is the high byte and the command the low one: 2 * 256 + 5 = 0x0205.
  EXPECT_EQ(CabinetCommandValue(2, 5), 0x0205);
  EXPECT_EQ(CabinetCommandValue(10, 1), 0x0A01);
}

TEST_F(ControlTest, ControlChannelEntriesAreTheOptionsOfP0001) {
  CMachine* z = Make("ZQ5500");
  const auto entries = ControlChannelEntries(*z);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, "0:Panel");
  EXPECT_EQ(entries[2].value, 2);
  CMachine* plain = Make(kTestModel);
  EXPECT_TRUE(ControlChannelEntries(*plain).empty());  // P00.01 has no options
}

TEST_F(ControlTest, ReferenceValueComputations) {
  CMachine* serial = Make(kTestModel, kLinkSerial);
  CMachine* udp = Make(kTestModel, kLinkEthernet);
  // The names hold the register in decimal, 0x0500 being 1280, and come in table order; that order
  // is the index ReferenceCode takes.
  EXPECT_THAT(ReferenceCodeNames(*serial), ElementsAre("Code 1280", "Code 1281", "Code 1282", "Code 1283", "Code 1284"));
  const tagFunCode& dec = *ReferenceCode(*serial, 0);
  const tagFunCode& hex = *ReferenceCode(*serial, 1);
  EXPECT_EQ(ReferenceCode(*serial, 5), nullptr);
  EXPECT_EQ(ReferenceRegister(*serial, dec), 0x0500);
  // Over Ethernet the register has 0x8000 added to it.
  EXPECT_EQ(ReferenceRegister(*udp, dec), 0x8500);
  // The value times the scale must be rounded: 0.29 * 100 is slightly below 29 in a double, and
  // cutting it off would give 28. -1 at scale 100 is -100, which as a 16-bit word is 0xFF9C. A
  // hexadecimal code takes the number as it stands.
  struct Case { const tagFunCode* code; double v; int raw; } cases[] = {
      {&dec, 0.29, 29}, {&dec, 12.5, 1250}, {&dec, -1, 0xFF9C}, {&hex, 255, 255}, {ReferenceCode(*serial, 4), 12.5, 125}};
  for (const Case& c : cases) EXPECT_EQ(ReferenceRawValue(*c.code, c.v), c.raw) << c.v;
  // The panel's number is decimal, while the check of a hexadecimal code reads hexadecimal text,
  // so 255 is turned into 0XFF. A negative number keeps its sign after the prefix.
  EXPECT_EQ(ReferenceCheckText(hex, "255"), "0XFF");
  EXPECT_EQ(ReferenceCheckText(hex, "-3"), "0X-3");
  EXPECT_EQ(ReferenceCheckText(dec, "12.5"), "12.5");
  EXPECT_EQ(ReferenceValueLimits(dec), std::make_pair(-10.0, 50.0));
  // Equal limits mean that the code sets none, so the range falls back to -65535 to 65535 instead
  // of allowing 0 alone.
  EXPECT_EQ(ReferenceValueLimits(*ReferenceCode(*serial, 2)), std::make_pair(-65535.0, 65535.0));
}

// With all drives online the command goes straight out. If some are offline the user is asked, and
// Yes writes to the offline ones too. If none is online the user is told and nothing is written.
// An empty selection does nothing and says nothing.
TEST_F(ControlTest, RunCommandGuardsAndQuestions) {
  CMachine* on1 = Make(kTestModel);
  CMachine* on2 = Make(kTestModel);
  CMachine* off = Make(kTestModel, kLinkSerial, kConnOffline);
  struct Case {
    std::vector<CMachine*> ticked; bool answer;
    std::vector<std::string> asked, told; int writes;
  } cases[] = {
      {{on1, on2}, true, {}, {}, 2},
      {{off}, true, {}, {"IDS_CViewControl_str21"}, 0},
      {{on1, off}, true, {"IDS_CViewControl_str3"}, {}, 2},  // Yes writes to both
      {{on1, off}, false, {"IDS_CViewControl_str3"}, {}, 0},
      {{}, true, {}, {}, 0},
  };
  for (const Case& c : cases) {
    // The prompt lists belong to the fixture and keep growing, so they are emptied for each case.
    asked.clear();
    told.clear();
    EXPECT_EQ(SendRunCommand(c.ticked, 1, Prompts(c.answer)), c.writes);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(told, c.told);
    const auto w = Writes();
    EXPECT_EQ(static_cast<int>(w.size()), c.writes);
    for (const auto& [reg, value] : w) EXPECT_EQ(std::make_pair(reg, value), std::make_pair(kControlReg, 1));
  }
}

TEST_F(ControlTest, JogWritesTheCodeThenEight) {
  CMachine* a = Make(kTestModel);
  CMachine* b = Make(kTestModel);
  CMachine* off = Make(kTestModel, kLinkSerial, kConnOffline);
  // The code goes to all ticked drives before the stop goes to any, so the queue reads 3, 3, 8, 8
  // and not 3, 8, 3, 8.
  JogClick({a, b}, 3, Prompts());
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(kControlReg, 3), std::make_pair(kControlReg, 3),
                                    std::make_pair(kControlReg, 8), std::make_pair(kControlReg, 8)));
  // Refused, yet the stop still goes out; no question for jog.
  JogClick({a, off}, 4, Prompts());
  EXPECT_THAT(told, ElementsAre("IDS_CViewControl_str20"));
  EXPECT_TRUE(asked.empty());
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(kControlReg, 8), std::make_pair(kControlReg, 8)));
  told.clear();
  EXPECT_EQ(StartJog({off}, 3, Prompts()), 0);
  EXPECT_THAT(told, ElementsAre("IDS_CViewControl_str21"));
  EXPECT_EQ(StartJog({a}, 3, Prompts()), 1);
  // The stop is sent even to an offline drive, as a drive that may still be jogging must not miss
  // it.
  EXPECT_EQ(StopJog({a, off}), 2);  // no check
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(kControlReg, 3), std::make_pair(kControlReg, 8),
                                    std::make_pair(kControlReg, 8)));
  EXPECT_EQ(StopJog({}), 0);
}

TEST_F(ControlTest, CabinetAndControlChannelWrites) {
  CMachine* z1 = Make("ZQ5500");
  CMachine* z2 = Make("ZQ5500");
  CMachine* off = Make("ZQ5500", kLinkSerial, kConnOffline);
  EXPECT_EQ(SendCabinetCommand({z1, z2}, 2, 5, Prompts()), 2);
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(0x2001, 0x0205), std::make_pair(0x2001, 0x0205)));
  EXPECT_EQ(SendCabinetCommand({z1}, -1, 5, Prompts()), 0);
  // Unlike a run command, a cabinet command is not put to the user when one of the drives is
  // offline: it is refused for all, including the one online.
  EXPECT_EQ(SendCabinetCommand({z1, off}, 1, 5, Prompts()), 0);
  EXPECT_THAT(told, ElementsAre("IDS_CViewControl_str22", "IDS_CViewControl_str21"));
  EXPECT_TRUE(Writes().empty());

  told.clear();
  EXPECT_TRUE(SendControlChannel({z1}, z1, 2, Prompts()));
  // A control channel belongs to the drive shown, so it is sent only when that drive alone is
  // ticked. The two cases that break this return false without a message; a missing selection does
  // tell the user.
  EXPECT_FALSE(SendControlChannel({z1, z2}, z1, 2, Prompts()));  // several ticked
  EXPECT_FALSE(SendControlChannel({z2}, z1, 2, Prompts()));      // the shown drive not ticked
  EXPECT_FALSE(SendControlChannel({z1}, z1, -1, Prompts()));
  EXPECT_THAT(told, ElementsAre("IDS_CViewControl_str23"));
  // Register 1 is code P00.01, whose options fill the list, and 2 is the value of the option
  // chosen.
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(1, 2)));
}

TEST_F(ControlTest, ReferenceValueCheckedAndWrittenPerLinkKind) {
  CMachine* serial = Make(kTestModel, kLinkSerial);
  CMachine* udp = Make(kTestModel, kLinkEthernet);
  // One text gives the same word 29 for both drives, but each drive's link kind picks its
  // register.
  EXPECT_EQ(SendReferenceValue({serial, udp}, 0, "0.29", Prompts()), 2);
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(0x0500, 29), std::make_pair(0x8500, 29)));
  EXPECT_EQ(SendReferenceValue({serial}, 1, "255", Prompts()), 1);
  EXPECT_THAT(Writes(), ElementsAre(std::make_pair(0x0501, 255)));

  // Refused values name each refusing drive once; an empty label asks for a value.
  EXPECT_EQ(SendReferenceValue({serial, udp}, 0, "60", Prompts()), 0);
  EXPECT_EQ(SendReferenceValue({serial}, 1, "5000", Prompts()), 0);
  EXPECT_EQ(SendReferenceValue({serial}, 0, "", Prompts()), 0);
  EXPECT_EQ(SendReferenceValue({serial}, -1, "1", Prompts()), 0);
  // 60 is above the limit of 50 and is refused by both drives, 5000 is above 4095 for one, and the
  // empty text asks for a value. With no code selected nothing is said.
  EXPECT_THAT(told, ElementsAre("IDS_CMachine_str27", "IDS_CMachine_str27", "IDS_CMachine_str27",
                                "IDS_CViewControl_str11"));
  EXPECT_TRUE(Writes().empty());

  // A limit naming another code goes to the by-reference check, which first reads that code.
  EXPECT_EQ(SendReferenceValue({serial}, 3, "5", Prompts()), 1);
  // The drive counts as served although no value has been written: the value waits here until the
  // limit's code has been read.
  EXPECT_EQ(serial->GetPendingLimits().size(), 1u);
}

TEST_F(ControlTest, ConnectUsesEachDrivesEntryAndDisconnectDropsTheLink) {
  CMachine* serial = Make(kTestModel, kLinkSerial);
  CMachine* udp = Make(kTestModel, kLinkEthernet);
  CConverterFile* s = serial->m_pRecordStore.load();
  tagConverterInfo e = s->GetInfo();
  e.comPort = 4;
  e.station = 9;
  e.baud = 38400;
  e.dataBits = 8;
  e.stopBits = 1;
  e.parity = 'N';
  // The entry is changed on a copy and handed back, so the connect below has to take its settings
  // from the store.
  ASSERT_TRUE(s->ModifyInfo(&e));
  // Make attaches drives to a manager by hand; dropping that link first makes the connect fetch a
  // new one.
  DisconnectDrives({serial, udp});
  EXPECT_EQ(serial->m_pManager.load(), nullptr);
  EXPECT_EQ(serial->m_connState.load(), kConnOffline);
  ConnectDrives({serial, udp});
  EXPECT_EQ(serial->m_deviceAddress.load(), 9);
  // The Ethernet drive must not ask for a serial manager, so exactly one request is on record.
  ASSERT_EQ(cport.serialGets.size(), 1u);
  EXPECT_EQ(cport.serialGets[0].comPort, 4);
  EXPECT_EQ(cport.serialGets[0].baudRate, 38400);
  EXPECT_NE(udp->m_pManager.load(), nullptr);
}

}  // namespace
