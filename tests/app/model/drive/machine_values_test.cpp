/*
 * Checks the values a drive holds in memory and how they are tied to its model tables, its record
 * store and the link. The constructor loads defaults from the tables; BindDataFile then reconciles
 * them with the store that m_pRecordStore points to. The same pointer decides how parameters map
 * to register addresses, so the tests swap stores to change the link kind. Threads are switched
 * off for the known models, which lets the tests read and write the members directly.
 */
#include "drive_fixture.h"

#include "app/model/machine_list.h"

namespace {

using MachineValues = DriveTest;

TEST_F(MachineValues, DefaultsComeFromTheTables) {
  CMachine drive(kTestModel, "", false);
  // Raw values are unsigned 16-bit words, so negative defaults show up as two's complement: 65521
  // is -15 and 65531 is -5.
  const std::uint16_t expected[] = {15, 29, 65521, 0xFFFF, 0, 65531, 26};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(drive.m_paraValue[0][i], expected[i]) << i;
  EXPECT_EQ(drive.m_paraValue[0][7], 0);  // beyond the group's entries
  EXPECT_EQ(drive.m_paraValue[1][2], 20);
  EXPECT_EQ(drive.m_paraValue[45][3], 30);
  EXPECT_EQ(drive.m_commandMask, 0x55);
  EXPECT_EQ(drive.m_faultCode[0], -1);
  EXPECT_EQ(drive.m_unitSummary[0], 0xFFFF);
  EXPECT_EQ(drive.m_recordPeriod, 30000);
  EXPECT_EQ(drive.m_connState, kConnInitial);

  // A model without tables: no defaults, no threads.
  CMachine unknown("NOPE", "", true);
  EXPECT_EQ(unknown.m_pTables, nullptr);
  EXPECT_EQ(unknown.m_threadCount, 0);
  EXPECT_EQ(unknown.m_paraValue[0][0], 0);
}

TEST_F(MachineValues, BindDataFileFillsReadsOrResetsTheStore) {
  // Empty store: the type and the defaults of all groups are written.
  auto store = OpenStore(kLinkSerial);
  {
    // Each block builds a new drive on the same store, so whatever one block leaves in the store
    // is the starting point of the next.
    CMachine drive(kTestModel, "", false);
    drive.m_pRecordStore = store.get();
    drive.BindDataFile(kTestModel, "");
    EXPECT_EQ(store->GetConfigType(), "ZQ150_");
    std::uint16_t g0[100] = {};
    store->getConfig(0, g0);
    EXPECT_EQ(g0[0], 15);
    EXPECT_EQ(g0[3], 0xFFFF);
    // The size is the type text with its terminator, 6 + 1 bytes, plus 50 groups of 100 two-byte
    // values: 10007 bytes.
    EXPECT_EQ(store->GetConfigSize(), static_cast<int>(std::string("ZQ150_").size() + 1 + 50 * 200));
    EXPECT_EQ(drive.m_paraValue[0][0], 15);
    drive.StoreParaValue(0, 0, 77);  // saved into the store
  }
  // Matching store: the values come from it.
  {
    CMachine drive(kTestModel, "", false);
    drive.m_pRecordStore = store.get();
    drive.BindDataFile(kTestModel, "");
    // The 77 saved by the previous drive wins over the table default of 15, while the untouched
    // neighbour still reads 29.
    EXPECT_EQ(drive.m_paraValue[0][0], 77);
    EXPECT_EQ(drive.m_paraValue[0][1], 29);
  }
  // Another model's store: rewritten with this model's defaults, the values in memory cleared.
  {
    CMachine drive(kTestModel, "", false);
    store->SetConfigType("TLK195_");
    drive.m_pRecordStore = store.get();
    drive.BindDataFile(kTestModel, "");
    EXPECT_EQ(store->GetConfigType(), "ZQ150_");
    EXPECT_EQ(drive.m_paraValue[0][0], 0);
    std::uint16_t g0[100] = {};
    store->getConfig(0, g0);
    EXPECT_EQ(g0[0], 15);
  }
}

TEST_F(MachineValues, AddressesFollowTheLinkKind) {
  CMachine drive(kTestModel, "", false);
  EXPECT_EQ(drive.GetParaAddress(0, 1), -1);  // no record store yet
  auto serial = OpenStore(kLinkSerial, "S");
  auto ethernet = OpenStore(kLinkEthernet, "E");
  auto none = OpenStore(2, "N");

  // From here on only the store pointer changes, and the same group and index give another
  // address: 0x0001 on serial, 0x8001 on Ethernet, -1 for a kind that is neither.
  drive.m_pRecordStore = serial.get();
  EXPECT_EQ(drive.GetParaAddress(0, 1), 0x0001);
  EXPECT_EQ(drive.GetParaAddress(0, 7), -1);  // index equal to the entry count
  EXPECT_EQ(drive.GetParaAddress(50, 0), -1);
  EXPECT_EQ(drive.GetStatusAddress(3), 0x3003);
  EXPECT_EQ(drive.GetStatusAddress(4), -1);
  EXPECT_EQ(drive.GetFaultCodeAddress(), 0x0003);
  EXPECT_EQ(drive.GetFaultRecordAddress(), 0x0100);
  EXPECT_EQ(drive.GetModelIdAddress(), 0x0701);
  // The result packs the group above bit 16 and the index below it, so group 45, index 2 comes
  // back as 0x002D0002.
  EXPECT_EQ(drive.FindParaByAddress(0xA002), 45 << 16 | 2);
  // 0x8001 is the Ethernet address of group 0, index 1; the lookup searches the current link's
  // addresses only, so it finds nothing on serial.
  EXPECT_EQ(drive.FindParaByAddress(0x8001), -1);

  drive.m_pRecordStore = ethernet.get();
  EXPECT_EQ(drive.GetParaAddress(0, 1), 0x8001);
  EXPECT_EQ(drive.GetModelIdAddress(), 0x7001);
  EXPECT_EQ(drive.FindParaByAddress(0x8001), 1);

  drive.m_pRecordStore = none.get();
  EXPECT_EQ(drive.GetParaAddress(0, 1), -1);
  EXPECT_EQ(drive.GetStatusAddress(0), -1);
  EXPECT_EQ(drive.FindParaByAddress(0x0001), -1);

  // The ZQ5500 names its fault parameter as group * 100 + index.
  CMachine zq("ZQ5500", "", false);
  zq.m_pRecordStore = serial.get();
  // Group 1, index 3 is written as 103 in that form and becomes register 0x0103, with the group in
  // the high byte and the index in the low one.
  EXPECT_EQ(zq.GetFaultCodeAddress(), 0x0103);
}

TEST_F(MachineValues, ModelIdentityHiddenGroupAndReadFlags) {
  CMachine drive(kTestModel, "", false);
  EXPECT_TRUE(drive.CheckModelId(0x1234));
  EXPECT_FALSE(drive.CheckModelId(0x4514));
  // The hidden group is 9 while hidden mode is off; -1 means that no group is hidden.
  EXPECT_EQ(drive.GetHiddenGroup(), 9);
  SetHiddenMode(true);
  EXPECT_EQ(drive.GetHiddenGroup(), -1);
  // The mode is set by a free function and not on the drive, so it is put back before the
  // remaining checks.
  SetHiddenMode(false);

  // The start is given as group * 256 + index, but a group has only 100 entries: four flags from
  // index 98 fill 98 and 99, then 0 and 1 of group 1.
  drive.SetReadFlags(0 * 256 + 98, 4, 1);  // runs on into the next group
  EXPECT_EQ(drive.m_readFlag[0][98], 1);
  EXPECT_EQ(drive.m_readFlag[0][99], 1);
  EXPECT_EQ(drive.m_readFlag[1][0], 1);
  EXPECT_EQ(drive.m_readFlag[1][1], 1);
  EXPECT_EQ(drive.m_readFlag[1][2], 0);
  // Only one of the five flags fits, since group 49, index 99 is the last element of the array.
  drive.SetReadFlags(49 * 256 + 99, 5, 1);  // stops at the last parameter
  EXPECT_EQ(drive.m_readFlag[49][99], 1);
  drive.SetReadFlags(1 * 256 + 0, 0, 0);  // count 0: nothing
  EXPECT_EQ(drive.m_readFlag[1][0], 1);
  drive.ClearReadFlags();
  EXPECT_EQ(drive.m_readFlag[0][98], 0);
}

TEST_F(MachineValues, FaultAndRunStateTexts) {
  CMachine drive(kTestModel, "", false);
  EXPECT_EQ(drive.GetFaultName(0), "No fault");
  EXPECT_EQ(drive.GetFaultName(2), "Over-voltage");
  EXPECT_EQ(drive.GetFaultName(3), "--");
  drive.m_statusValue[0] = 1;
  EXPECT_EQ(drive.GetRunStateText(), "Running");
  drive.m_statusValue[0] = 9;
  EXPECT_EQ(drive.GetRunStateText(), "--");

  CMachine zq("ZQ5500", "", false);
  zq.m_statusValue[0] = 1;
  zq.m_unitRunState[1] = 1;
  EXPECT_EQ(zq.GetRunStateText(), "Running on cells");
  // Both unit states are now set, and element 0 takes precedence over element 1.
  zq.m_unitRunState[0] = 1;
  EXPECT_EQ(zq.GetRunStateText(), "Running on bypass");
}

TEST_F(MachineValues, ReadAllParasSkipsTheHiddenGroup) {
  CMachine drive(kTestModel, "", false);
  auto store = OpenStore(kLinkSerial);
  drive.m_pRecordStore = store.get();
  EXPECT_FALSE(drive.ReadAllParas());  // not connected
  FakeLinkPort::Manager m;
  port.Attach(drive, m);
  // Each plan entry holds the start address in the high word and the register count in the low
  // one. The last entry starts at 0x0900, in hidden group 9.
  drive.m_readPlan = {0x0000 << 16 | 7, 0x0100 << 16 | 7, 0x0900 << 16 | 1};
  ASSERT_TRUE(drive.ReadAllParas());
  auto tasks = port.Tasks();
  ASSERT_EQ(tasks.size(), 2u);
  // The tag carries a 1 at bit 24, the count in bits 16 to 23 and the address below: 0x01070000
  // for seven registers from 0.
  EXPECT_EQ(tasks[0].tag, 1u << 24 | 7u << 16 | 0x0000);
  EXPECT_EQ(tasks[1].reg, 0x0100u);
  EXPECT_EQ(tasks[1].type, TaskType_Once1);
  EXPECT_EQ(tasks[1].timeOut, 500);
  EXPECT_EQ(tasks[1].attemptsLeft, 3);
  EXPECT_EQ(tasks[1].function, 3);
  port.ClearTasks();
  // With hidden mode on no group is skipped, so the same plan now queues all three reads.
  SetHiddenMode(true);
  ASSERT_TRUE(drive.ReadAllParas());
  EXPECT_EQ(port.TaskCount(), 3u);
  // The link state is looked at on each call, so an attached manager alone is not enough.
  m.state = CommuState_Disconnected;
  EXPECT_FALSE(drive.ReadAllParas());
}

TEST_F(MachineValues, DriveListPositions) {
  CMachine a(kTestModel, "", false), b(kTestModel, "", false);
  g_DriveList = {&a, &b};
  EXPECT_EQ(GetMachineAt(0), &a);
  EXPECT_EQ(GetMachineAt(1), &b);
  EXPECT_EQ(GetMachineAt(2), nullptr);
  EXPECT_EQ(GetMachineAt(-1), nullptr);
  // The list holds plain pointers to the two local drives, so it must be emptied before they go
  // out of scope.
  g_DriveList.clear();
  EXPECT_EQ(GetMachineAt(0), nullptr);
}

}  // namespace
