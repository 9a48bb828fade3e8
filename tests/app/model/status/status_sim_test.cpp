// The status and live alarm rows against drivesim: the drive messages are handed to both as the
// main frame does; a trip shows the fault and its record, a reset brings the rows back, and a
// drive taken offline and back turns its row red and white again.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/alarm_rows.h"
#include "app/model/language_text.h"
#include "app/model/param_values.h"
#include "app/model/status_rows.h"
#include "filebase/ValueInfo.h"

namespace links_test {
namespace {

struct SimCase {
  const char* name;
  const char* model;
  int link;
  int code;
};

class StatusSim : public LinkTest, public ::testing::WithParamInterface<SimCase> {
 protected:
  // Hands every message not handled yet to the rows, then tests the condition.
  bool WaitRows(const std::function<bool()>& done, int timeoutMs = 8000) {
    return WaitMessages(
        [&](const auto& messages) {
          for (; handled < messages.size(); ++handled) Deliver(messages[handled]);
          return done();
        },
        timeoutMs);
  }
  void Deliver(const platform::PostedMessage& m) {
    auto* drive = reinterpret_cast<CMachine*>(m.wParam);
    if (drive != bound) return;
    switch (m.msg) {
      case WM_DRIVE_STATUS:
        alarm.UpdateFaults();
        status.UpdateRunState(drive);
        break;
      case WM_DRIVE_FAULT:
        if (m.lParam == 1) ++faultMessages;
        alarm.UpdateFaults();
        status.UpdateFaults(drive);
        break;
      case WM_DRIVE_LINK_STATE:
        alarm.UpdateLinkState(static_cast<int>(m.lParam));
        status.UpdateLinkState(drive, static_cast<int>(m.lParam));
        break;
      default: break;
    }
  }
  std::string Value(int slot) const { return alarm.Slots()[static_cast<std::size_t>(slot)].text[1]; }
  const tagStatusViewRow& Row() const { return status.Rows().front(); }

  CStatusRows status;
  CAlarmRows alarm;
  CMachine* bound = nullptr;
  std::size_t handled = 0;
  int faultMessages = 0;  // delivered WM_DRIVE_FAULT of a fault
};

TEST_P(StatusSim, TripResetOfflineAndBack) {
  const SimCase& c = GetParam();
  const bool zq5500 = std::string(c.model) == "ZQ5500";
  ASSERT_NO_FATAL_FAILURE(StartSim(c.model));
  const std::string target = c.link == kLinkSerial ? "1" : "127.0.0.2";
  bound = AddDrive(c.model, c.link, c.link == kLinkSerial ? 1 : kIp2, /*threads=*/true, "Pump");
  const std::vector<CMachine*> list{bound};
  status.SetMachineList(&list);
  alarm.SetMachine(bound);
  ASSERT_TRUE(Connect(*bound, c.link));
  const std::string stopped = GetLangText("IDS_CMachine_str11");
  const std::string noFault = GetLangText("IDS_CMachine_str22");
  ASSERT_TRUE(WaitRows([&] { return Row().text[1] == stopped && Value(1) == noFault; }))
      << Row().text[1] << " / " << Value(1);

  // The trip: the fault's texts in the status row (by code; on the ZQ5500 one row per bit)
  // and in the alarm view, the record values beside their names once the record is read (the
  // second fault message).
  ASSERT_EQ(sim.Control(target + " trip " + std::to_string(c.code)), "ok");
  CConverterFile* store = bound->m_pRecordStore;
  ASSERT_TRUE(WaitRows([&] { return faultMessages >= 2; }));
  ASSERT_EQ(store->GetFaultCount(), 1);
  std::vector<std::string> faults;
  if (zq5500) {
    const int words[3] = {c.code, 0, 0};
    for (const tagFaultBitRow& bit : ZQ5500FaultRows(words)) faults.push_back(FaultTextsOfRow(*bound, bit.row).name);
  } else {
    faults.push_back(FaultTextsOfCode(*bound, c.code).name);
  }
  ASSERT_EQ(status.Rows().size(), faults.size());
  for (std::size_t k = 0; k < faults.size(); ++k) {
    EXPECT_EQ(status.Rows()[k].text[0], "Pump");
    EXPECT_EQ(status.Rows()[k].text[2], faults[k]) << k;
  }
  if (!zq5500) {
    EXPECT_EQ(Row().text[3], FaultTextsOfCode(*bound, c.code).causes);
    EXPECT_NE(Row().text[3], "");
    EXPECT_EQ(Value(1), faults[0]);
  } else {
    EXPECT_EQ(Value(1), faults[0] + "," + faults[1]);
  }
  const auto record = store->GetFault(0);
  ASSERT_NE(record, nullptr);
  const int words = zq5500 ? 3 : 1;
  const int b = zq5500 ? 4 : 2;
  for (int k = 0; k < bound->m_faultRecordLength; ++k) {
    const int raw = static_cast<std::uint32_t>(record->values[1 + words + k]) & 0xFFFF;
    const int para = bound->FindParaByAddress(bound->GetFaultRecordAddress() + k);
    ASSERT_GE(para, 0);
    const int g = para >> 16, i = para & 0xFFFF;
    EXPECT_EQ(bound->m_paraValue[g][i], raw) << k;
    const tagFunCode& code = bound->m_pTables->groups[g].entries[i];
    const std::string text = code.kind == 0 ? bound->GetOptionText(raw, bound->GetParaAddress(g, i))
                                            : bound->FormatValue(g, i, static_cast<std::uint16_t>(raw));
    EXPECT_EQ(alarm.Slots()[static_cast<std::size_t>(b + k)].text[0], code.name) << k;
    EXPECT_EQ(Value(b + k), text.empty() ? g_strNoValue : text) << k;
  }

  // The reset: back to the run state without a fault (a ZQ5500 keeps its bit rows until its
  // next fault or list).
  ASSERT_EQ(sim.Control(target + " reset"), "ok");
  ASSERT_TRUE(WaitRows([&] { return Row().text[1] == stopped && Value(1) == noFault; }));
  for (const tagStatusViewRow& r : status.Rows()) {
    EXPECT_EQ(r.text[2], noFault);
    EXPECT_EQ(r.text[3], "");
    EXPECT_EQ(r.stateBk, kStatusWhite);
  }
  EXPECT_EQ(Value(b), "");

  // Offline and back.
  ASSERT_EQ(sim.Control(target + " offline"), "ok");
  const std::string offline = GetLangText("IDS_CFormviewStatus_str2");
  ASSERT_TRUE(WaitRows([&] { return Row().text[1] == offline; }));
  EXPECT_EQ(Row().stateBk, kStatusRed);
  EXPECT_EQ(Value(1), g_strNoValue);
  EXPECT_EQ(Value(b), g_strNoValue);
  ASSERT_EQ(sim.Control(target + " online"), "ok");
  ASSERT_TRUE(WaitRows([&] { return Row().text[1] == stopped && Row().stateBk == kStatusWhite; }));
  ASSERT_TRUE(WaitRows([&] { return Value(1) == noFault; }));
}

INSTANTIATE_TEST_SUITE_P(Links, StatusSim,
                         ::testing::Values(SimCase{"Zq150Serial", "ZQ150", kLinkSerial, 7},
                                           SimCase{"Zq5500Udp", "ZQ5500", kLinkEthernet, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace links_test
