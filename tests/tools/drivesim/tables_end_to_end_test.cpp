// drivesim serving models from the shipped tables in data/Database, reached through the real
// communication library: the identity the drive search and the drive object expect, parameter
// defaults, the live values of a run, a trip seen at the model's fault-code parameter, and the
// oscilloscope selection of the model's signal table; the ZQ5500 with its own registers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "app/model/model_tables.h"
#include "communicate/commu_manage.h"
#include "tests/tools/drivesim/library_call.h"
#include "tests/tools/drivesim/sim_process.h"
#include "tools/drivesim/model_map.h"

namespace drivesim_test {
namespace {

constexpr std::uint32_t kDriveIp = 0x7F000002;


std::string BinDir() { return std::getenv("KV_BIN_DIR") ? std::getenv("KV_BIN_DIR") : "."; }

// The model as the simulator builds it, for the registers the checks use.
drivesim::DriveModel Expected(const std::string& model, drivesim::LinkKind link, const std::string& version = "") {
  drivesim::DriveModel m;
  std::string err;
  const drivesim::ModelRequest req{model, version, BinDir() + "/", "EN"};
  EXPECT_TRUE(drivesim::BuildModelFromTables(req, link, &m, &err)) << err;
  return m;
}

struct TablesFixture : ::testing::Test {
  SimProcess sim;
  std::unique_ptr<CCommuManage> serial, udp;
  void Start(const std::string& model) {
    const int port = FreeUdpPortPair();
    ASSERT_GT(port, 0);
    std::string err, path;
    ASSERT_TRUE(sim.Start({"--model", model, "--database", BinDir() + "/Database", "--rtu", "--udp", "127.0.0.2",
                           "--port", std::to_string(port), "--no-timing"},
                          &err))
        << err;
    ASSERT_TRUE(sim.ReadLine(&path)) << "no pseudo-terminal path";
    std::vector<std::string> lines;
    ASSERT_TRUE(sim.WaitReady(&lines, 20000));
    serial = std::make_unique<CCommuManage>(tagSerialInfo{1, 19200, 8, 1, 'e'});
    serial->UserSetDevicePath(path);
    ASSERT_TRUE(serial->UserConnect()) << serial->UserGetLastError();
    udp = std::make_unique<CCommuManage>(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(port + 1));
    udp->UserSetBindAddress("127.0.0.1");
    ASSERT_TRUE(udp->UserConnect()) << udp->UserGetLastError();
  }
};

TEST_F(TablesFixture, Zq150IdentityDefaultsRunAndTrip) {
  ASSERT_NO_FATAL_FAILURE(Start("ZQ150"));
  const drivesim::DriveModel eth = Expected("ZQ150", drivesim::LinkKind::Udp);  // loads the tables here too
  const tagMachineListItem* item = FindMachineListItem("ZQ150");
  ASSERT_NE(item, nullptr);
  const drivesim::DriveProfile& p = eth.profile;
  ASSERT_GE(p.status.state, 0);
  ASSERT_GE(p.status.outputFrequency, 0);
  ASSERT_GE(p.controlCommand, 0);
  ASSERT_GE(p.faultCode, 0);

  struct {
    CCommuManage* m;
    std::uint32_t device;
    int idRegister;
  } links[] = {{serial.get(), 1, item->comModelIdRegister}, {udp.get(), kDriveIp, item->ethModelIdRegister}};
  for (const auto& l : links) {
    SCOPED_TRACE(l.device == 1 ? "serial" : "udp");
    Outcome o = Call(*l.m, l.device, 3, static_cast<std::uint32_t>(l.idRegister), {});
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.data.at(0), item->expectedModelId);
    // Group P00 reads in one batch, every value its default.
    const tagModelTables* t = FindModelTables("ZQ150", "");
    ASSERT_NE(t, nullptr);
    const tagFunGroup& g = t->groups[0];
    o = Call(*l.m, l.device, 3, static_cast<std::uint32_t>(g.entries[0].ethRegister), {}, g.count);
    ASSERT_EQ(o.result, 0);
    for (int i = 0; i < g.count; ++i) EXPECT_EQ(o.data.at(i), eth.map.Value(static_cast<std::uint16_t>(g.entries[i].ethRegister))) << i;
  }
  // A run on the Ethernet drive: frequency and current rise, the state word says running.
  ASSERT_EQ(Call(*udp, kDriveIp, 6, static_cast<std::uint32_t>(p.controlCommand), {1}).result, 0);
  int frequency = 0, current = 0;
  // The drive ramps on its own clock: asked again until it has moved, within a generous bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (frequency <= 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frequency = Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.status.outputFrequency), {}).data.at(0);
  }
  EXPECT_GT(frequency, 0);
  current = Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.status.outputCurrent), {}).data.at(0);
  EXPECT_GT(current, 0);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.status.state), {}).data.at(0), 1);
  // A trip: state 4 and the code at the model's fault-code parameter, its record filled.
  ASSERT_EQ(sim.Control("127.0.0.2 trip 7"), "ok");
  EXPECT_EQ(Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.status.state), {}).data.at(0), 4);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.faultCode), {}).data.at(0), 7);
  const Outcome record =
      Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.faultRecord), {}, static_cast<std::uint32_t>(item->faultRecordLength));
  ASSERT_EQ(record.result, 0);
  EXPECT_GT(record.data.at(0), 0);  // what the drive saw when it tripped
  EXPECT_EQ(Call(*udp, kDriveIp, 6, static_cast<std::uint32_t>(p.controlCommand), {7}).result, 0);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.status.state), {}).data.at(0), 3);
  // The serial drive stood still all along: faults are per drive.
  EXPECT_EQ(Call(*serial, 1, 3, static_cast<std::uint32_t>(p.status.state), {}).data.at(0), 3);
}

struct Scope {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::uint16_t> signals;
  static void Callback(void* user, std::uint32_t, std::uint16_t bodies, std::uint16_t, std::uint32_t, const std::uint8_t* first) {
    auto* s = static_cast<Scope*>(user);
    std::lock_guard<std::mutex> hold(s->m);
    for (std::uint16_t i = 0; i < bodies; ++i) s->signals.push_back(ReadOscilloBody(first, i).signalIndex);
    s->cv.notify_all();
  }
};

TEST_F(TablesFixture, Zq5500HandshakeRegistersAndUnits) {
  ASSERT_NO_FATAL_FAILURE(Start("ZQ5500"));
  const drivesim::DriveModel eth = Expected("ZQ5500", drivesim::LinkKind::Udp);
  const drivesim::DriveProfile& p = eth.profile;
  ASSERT_FALSE(p.signals.empty());
  EXPECT_EQ(p.osc.selectFirst, 0x4100);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 0x2103, {}).data.at(0), 200);
  // Unit block, alarm handling, cabinet count and control channel as the drive object reads them.
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 4105, {}, 100).result, 0);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 4205, {}, 100).result, 0);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 4305, {}, 2).result, 0);
  ASSERT_EQ(sim.Control("127.0.0.2 alarm 5 0 0 1"), "ok");
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 4328, {}, 4).data, (std::vector<std::uint16_t>{5, 0, 0, 1}));
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 710, {}).data.at(0), 3);
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 1, {2}).result, 0);
  EXPECT_EQ(Call(*udp, kDriveIp, 3, 4332, {}, 2).result, 0);
  // Four fault words at the coded fault parameter.
  ASSERT_EQ(sim.Control("127.0.0.2 trip 33"), "ok");
  EXPECT_EQ(Call(*udp, kDriveIp, 3, static_cast<std::uint32_t>(p.faultCode), {}, 4).data,
            (std::vector<std::uint16_t>{33, 0, 0, 0}));
  ASSERT_EQ(sim.Control("127.0.0.2 reset"), "ok");

  // The ZQ5500 handshake: link check and start 0x3202, run 0x3200, selection at 0x4100.
  Scope scope;
  udp->UserSetOscilloCallBack(&Scope::Callback, &scope);
  ASSERT_TRUE(AddKeepAlive(*udp, kDriveIp));
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 0x3202, {1}).result, 0);
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 0x3200, {1}).result, 0);
  std::vector<std::uint16_t> block(static_cast<std::size_t>(p.osc.selectCount), 0);
  block[static_cast<std::size_t>(p.signals[0].selectSlot - p.osc.selectFirst)] = 1;
  EXPECT_EQ(Call(*udp, kDriveIp, 7, static_cast<std::uint32_t>(p.osc.selectFirst), block).result, 0);
  {
    std::unique_lock<std::mutex> hold(scope.m);
    ASSERT_TRUE(scope.cv.wait_for(hold, std::chrono::seconds(5), [&] { return scope.signals.size() >= 3; }));
    EXPECT_EQ(scope.signals[0], p.signals[0].reg);  // the signal table's register, not a status register
  }
  EXPECT_EQ(Call(*udp, kDriveIp, 6, 0x3201, {1}).result, 0);  // halt
  udp->UserSetOscilloCallBack(nullptr, nullptr);
  RemoveDeviceTasks(*udp, kDriveIp);
}

// Every listed model ships a parameter-table version; each is served with its model's identity
// on both links, and its software version parameter (the first of the identity's group) reads as
// the version's number.
TEST(ShippedVersions, EveryModelHasAVersionServedWithItsIdentity) {
  Expected("ZQ150", drivesim::LinkKind::Udp);  // loads the tables
  int models = 0;
  for (const tagMachineListItem* item : g_MachineList) {
    if (!item) continue;
    ++models;
    std::vector<std::string> versions;
    for (const tagMachineConfig* c : g_MachineConfigList)
      if (c->model == item->model && !c->version.empty()) versions.push_back(c->version);
    EXPECT_FALSE(versions.empty()) << item->model;
    for (const std::string& v : versions) {
      SCOPED_TRACE(item->model + " " + v);
      const int number = static_cast<int>(std::lround(std::stod(v.substr(1)) * 100));
      for (auto [link, idRegister] : {std::pair{drivesim::LinkKind::Udp, item->ethModelIdRegister},
                                      std::pair{drivesim::LinkKind::Serial, item->comModelIdRegister}}) {
        const drivesim::DriveModel m = Expected(item->model, link, v);
        EXPECT_EQ(m.map.Value(static_cast<std::uint16_t>(idRegister)), item->expectedModelId);
        EXPECT_EQ(m.map.Value(static_cast<std::uint16_t>(idRegister & 0xFF00)), number);
      }
    }
  }
  EXPECT_GE(models, 6);
}

}  // namespace
}  // namespace drivesim_test
