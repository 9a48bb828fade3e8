// A model's tables turned into the simulator's register map: register column per link,
// defaults, limits (numbers, references, option lists), status rows, signals, identity and the
// fault registers. The tables are built here, as the parsers would leave them.
#include <gtest/gtest.h>

#include "app/model/model_tables.h"
#include "tools/drivesim/drive.h"
#include "tools/drivesim/model_map.h"

namespace drivesim {
namespace {

// A small model shared by the tests below. A new fixture is built for each test, so a test may
// change t or item before mapping without affecting the others. t points at the status, signal and
// alarm members, which therefore have to live as long as it does.
struct Tables : ::testing::Test {
  tagModelTables t;
  tagStatusTable status;
  tagSignalTable eth;
  tagAlarmTable alarms;
  tagMachineListItem item;

  void AddCode(int group, int index, const char* name, const char* def, const char* min, const char* max, int scale,
               int attribute, int kind, int minimum, int maximum, int minRef = 0, int maxRef = 0) {
    // Both registers hold the group in the high byte and the index in the low one; the Ethernet
    // one also has the top bit set. Group 9, index 1 becomes 0x0901 on serial and 0x8901 on
    // Ethernet, so a mapping that took the wrong column would be caught.
    tagFunCodeFields f;
    f.comRegister = group << 8 | index;
    f.ethRegister = 0x8000 | group << 8 | index;  // the columns differ on purpose
    f.index = index;
    f.name = name;
    f.defaultText = def;
    f.minText = min;
    f.maxText = max;
    f.unit = "-";
    f.scale = static_cast<std::int16_t>(scale);
    f.attribute = attribute;
    f.kind = kind;
    // The assertion leaves AddCode on failure, before count - 1 is used to find the entry just
    // added. The numeric limits and their reference flags are then set on that stored entry.
    ASSERT_EQ(AddFunCode(t.groups[group], f), 0);
    tagFunCode& e = t.groups[group].entries[t.groups[group].count - 1];
    e.minimum = minimum;
    e.maximum = maximum;
    e.minByRef = minRef;
    e.maxByRef = maxRef;
  }

  void SetUp() override {
    AddCode(0, 0, "Control mode", "1", "0", "2", 1, 1, 0, 0, 2);
    // Only 0 and 2 are options although the range is 0 to 2, so a write of 1 shows whether the
    // list or the range decides.
    AddFunOption(t.groups[0], 0, "0:V/f", 0);
    AddFunOption(t.groups[0], 0, "2:Vector", 2);
    AddCode(0, 1, "Maximum frequency", "50.00", "10.00", "600.00", 100, 1, 1, 1000, 60000);
    // The maximum is a reference: maxByRef is 1 and maximum holds 1, group 0 index 1, so the limit
    // is whatever the maximum frequency parameter contains.
    AddCode(0, 2, "Digital frequency reference", "30.00", "0.00", "P00.01", 100, 0, 1, 0, 1, 0, 1);
    AddCode(0, 3, "Acceleration time", "2.0", "0.1", "3600.0", 10, 0, 1, 1, 36000);
    // The negative scale marks a signed value in tenths: -1.5 is stored as -15 and the limits are
    // -100 and 100.
    AddCode(0, 4, "Torque offset", "-1.5", "-10.0", "10.0", -10, 0, 1, -100, 100);
    AddCode(9, 0, "Current fault", "0", "0", "65535", 1, 2, 1, 0, 65535);
    AddCode(9, 1, "Frequency at fault", "0", "0", "65535", 100, 2, 1, 0, 65535);
    AddCode(9, 2, "Current at fault", "0", "0", "65535", 10, 2, 1, 0, 65535);

    const struct {
      int reg;
      const char* name;
      const char* unit;
      int scale;
    } rows[] = {{0x3000, "Drive state", "-", 1},     {0x3001, "Output frequency", "Hz", -100},
                {0x3002, "Set frequency", "Hz", -100}, {0x3003, "Output current", "A", 10},
                {0x3004, "DC bus voltage", "V", 1},  {0x3005, "Output voltage", "V", 1}};
    for (const auto& r : rows) {
      tagStatusRow& row = status.rows[status.count++];
      row.comRegister = r.reg;
      row.ethRegister = r.reg;
      row.name = r.name;
      row.unit = r.unit;
      row.scale = static_cast<std::int16_t>(r.scale);
    }
    t.status = &status;
    // value0 is the register the signal is taken from and value1 the register that selects it; the
    // Ethernet test expects them as signals[2].reg 0x3003 and selectFirst 0x3220.
    for (int i = 0; i < 3; ++i) {
      tagSignalEntry& e = eth.entries[eth.count++];
      e.value0 = 0x3001 + i;
      e.value1 = 0x3220 + i;
      e.name = "signal";
    }
    t.ethSignals = &eth;
    alarms.count = 30;
    t.alarms = &alarms;
    t.loaded = 1;

    item.model = "ZQ150";
    item.ethModelIdRegister = 0x1002;
    item.comModelIdRegister = 0x3016;
    item.controlRegister = 0x2000;
    item.replyRegister = 0x3208;
    item.faultCodePara = 9 << 8;
    item.faultRecordPara = 9 << 8 | 1;
    item.faultRecordLength = 2;
    item.expectedModelId = -1;
  }
  void TearDown() override { FreeModelTables(&t, false); }  // the option lists; the tables are ours
};

TEST_F(Tables, SerialColumnDefaultsAndLimits) {
  DriveModel m = MapModelTables(item, t, LinkKind::Serial, "");
  Drive d(m.profile, m.map, 0);
  std::vector<std::uint16_t> v;
  // Defaults are the text times the size of the scale: 50.00 * 100 = 5000 and 2.0 * 10 = 20.
  // Control mode keeps its default 1 even though that is not among its options.
  ASSERT_EQ(d.Read(0x0000, 5, &v), 0);
  EXPECT_EQ(v, (std::vector<std::uint16_t>{1, 5000, 3000, 20, static_cast<std::uint16_t>(-15)}));
  EXPECT_EQ(d.Read(0x8000, 1, &v), kIllegalAddress);  // the Ethernet column is not served here
  ASSERT_EQ(d.Read(0x3016, 1, &v), 0);
  EXPECT_EQ(v[0], 267);  // the search's identity of a ZQ150, the list accepting any

  // These run in order on one drive. 5001 is refused because parameter 0x0001 holds 5000, and the
  // accepted 4500 stays in place as the reference for the run at the end of the test.
  const struct {
    const char* what;
    std::uint16_t reg;
    std::uint16_t value;
    std::uint8_t result;
  } writes[] = {
      {"an option", 0x0000, 2, 0},
      {"not an option", 0x0000, 1, kIllegalValue},
      {"above the referenced maximum", 0x0002, 5001, kIllegalValue},
      {"within it", 0x0002, 4500, 0},
      {"signed, in range", 0x0004, static_cast<std::uint16_t>(-100), 0},
      {"signed, below", 0x0004, static_cast<std::uint16_t>(-101), kIllegalValue},
      {"read-only fault code", 0x0900, 0, kIllegalAddress},
      {"the model's reply register", 0x3208, 1, 0},
  };
  for (const auto& w : writes) EXPECT_EQ(d.Write(w.reg, {w.value}, 0), w.result) << w.what;

  const DriveProfile& p = m.profile;
  EXPECT_EQ(p.status.state, 0x3000);
  EXPECT_EQ(p.status.outputFrequency, 0x3001);
  EXPECT_EQ(p.status.referenceFrequency, 0x3002);
  EXPECT_EQ(p.status.outputCurrent, 0x3003);
  EXPECT_EQ(p.status.busVoltage, 0x3004);
  EXPECT_EQ(p.status.outputVoltage, 0x3005);
  EXPECT_EQ(p.referenceParameter, 0x0002);
  EXPECT_EQ(p.maxFrequencyParameter, 0x0001);
  EXPECT_EQ(p.accelTimeParameter, 0x0003);
  EXPECT_EQ(p.faultCode, 0x0900);
  EXPECT_EQ(p.faultRecord, 0x0901);
  EXPECT_EQ(p.faultCount, 30);

  // The reference follows its parameter: 45 Hz within 2 s acceleration from 50 Hz maximum.
  ASSERT_EQ(d.Write(0x2000, {kCmdForwardRun}, 0), 0);
  // Reaching 45 Hz takes 45 / 50 * 2 s = 1.8 s, so the ramp is over well before this point.
  d.Advance(5000);
  EXPECT_NEAR(d.Frequency(), 45.0, 0.01);
}

TEST_F(Tables, EthernetColumnSignalsAndDriveDependentDefault) {
  // Where the table says "depends on the drive" a real drive has a value: a plausible one for
  // what the behaviour reads, else the minimum.
  t.groups[0].entries[3].defaultText = "by drive";
  t.groups[0].entries[4].defaultText = "by drive";
  DriveModel m = MapModelTables(item, t, LinkKind::Udp, "by drive");
  EXPECT_TRUE(m.map.Has(0x8001));
  EXPECT_FALSE(m.map.Has(0x0001));
  EXPECT_EQ(m.map.Value(0x8003), 100);                                     // 10.0 s
  EXPECT_EQ(m.map.Value(0x8004), static_cast<std::uint16_t>(-100));        // its minimum
  EXPECT_EQ(m.map.Value(0x1002), 267);
  EXPECT_EQ(m.profile.osc.selectFirst, 0x3220);
  EXPECT_EQ(m.profile.osc.selectCount, 3);
  ASSERT_EQ(m.profile.signals.size(), 3u);
  EXPECT_EQ(m.profile.signals[2].reg, 0x3003);
}

TEST_F(Tables, Zq5500CodedFaultParametersAndUnitRegisters) {
  item.model = "ZQ5500";
  item.faultCodePara = 900;    // P09.00 as group * 100 + index
  item.faultRecordPara = 901;
  item.expectedModelId = 200;
  DriveModel m = MapModelTables(item, t, LinkKind::Udp, "");
  // 900 splits into group 9 and index 0, and the Ethernet column of that parameter is 0x8900.
  EXPECT_EQ(m.profile.faultCode, 0x8900);
  EXPECT_EQ(m.profile.osc.start, 0x3202);
  EXPECT_EQ(m.profile.osc.halt, 0x3201);
  EXPECT_EQ(m.profile.osc.fault, 0x2004);
  // The tables stop at 0x8902, so the fourth word has to be added by the mapping.
  for (std::uint16_t reg : {0x8900, 0x8901, 0x8902, 0x8903}) EXPECT_TRUE(m.map.Has(reg)) << reg;  // four fault words
  // None of these registers comes from the Ethernet column, status rows or signals built above;
  // the mapping supplies them for this model.
  for (std::uint16_t reg : {1, 710, 0x2001, 4105, 4306, 4328, 4331, 4332, 4333, 0x3202}) {
    EXPECT_TRUE(m.map.Has(reg)) << reg;
  }
  Drive d(m.profile, m.map, 0);
  d.Trip(0x21, 0);
  std::vector<std::uint16_t> v;
  ASSERT_EQ(d.Read(0x8900, 4, &v), 0);
  EXPECT_EQ(v, (std::vector<std::uint16_t>{0x21, 0, 0, 0}));
  const std::uint16_t alarm[4] = {3, 0, 0, 1};
  d.SetAlarmHandle(alarm);
  ASSERT_EQ(d.Read(4328, 4, &v), 0);
  EXPECT_EQ(v, (std::vector<std::uint16_t>{3, 0, 0, 1}));
  EXPECT_EQ(d.Write(0x2001, {0x0205}, 0), 0);
  // Unit B2 (the 14th) reports the fault bits it was given, through every later update.
  d.SetUnitFault(13, 0x0005);
  d.Advance(500);
  // Unit index 13 is at 4256 + 13. Reading one register on either side shows that the bits reach
  // no neighbour.
  ASSERT_EQ(d.Read(4256 + 12, 3, &v), 0);
  EXPECT_EQ(v, (std::vector<std::uint16_t>{0, 5, 0}));
}

TEST_F(Tables, Zq850PowerUnitParametersFollowTheDrive) {
  const struct {
    int index;
    const char* name;
    int scale;
  } codes[] = {{0, "Unit 1 output current", 10}, {1, "Unit 1 DC voltage", 1},  {2, "Unit 1 heatsink temperature", 10},
               {5, "Unit 1 state", 1},           {6, "Unit 1 fault word", 1},  {8, "Unit 1 fan speed", 1},
               {9, "Unit 1 position", 1},        {12, "Unit 2 heatsink temperature", 10}};
  // The codes go in before the mapping, which reads them from t. Unit 2 repeats unit 1 ten indexes
  // later, so its heatsink temperature is 12 where unit 1 has 2.
  for (const auto& c : codes) AddCode(18, c.index, c.name, "0", "0", "65535", c.scale, 2, 1, 0, 65535);
  item.model = "ZQ850";
  DriveModel m = MapModelTables(item, t, LinkKind::Serial, "");
  ASSERT_EQ(m.profile.unitParameters.size(), 7u);  // the position stands still
  Drive d(m.profile, m.map, 0);
  // Reads through the drive, as a request would. A failed read gives -1, which no 16-bit register
  // value can equal.
  auto value = [&](int index) {
    std::vector<std::uint16_t> v;
    EXPECT_EQ(d.Read(static_cast<std::uint32_t>(18 << 8 | index), 1, &v), 0);
    return v.empty() ? -1 : v[0];
  };
  EXPECT_EQ(value(5), kUnitReady);
  EXPECT_EQ(value(0), 0);
  EXPECT_EQ(value(8), 0);
  EXPECT_EQ(value(12) - value(2), 10);  // one degree warmer, in tenths
  ASSERT_EQ(d.Write(0x2000, {kCmdForwardRun}, 0), 0);
  d.Advance(2000);
  EXPECT_EQ(value(5), kUnitRunning);
  EXPECT_GT(value(0), 0);
  EXPECT_EQ(value(8), 2800);
  // The unit's fault word becomes 1 whatever the trip code 3 says, and its state changes without
  // another Advance. After the reset the unit is ready, not running again.
  d.Trip(3, 2500);
  EXPECT_EQ(value(5), kUnitFault);
  EXPECT_EQ(value(6), 1);
  d.ResetFault();
  EXPECT_EQ(value(5), kUnitReady);
  EXPECT_EQ(value(9), 0);
}

}  // namespace
}  // namespace drivesim
