#pragma once
// The sampling control against drive objects on a fake link manager: the drive test model with
// an Ethernet and a serial signal table of six word signals, drives put into g_DriveList, the
// writes the control queues, a fake window that counts what it was asked to do, and message
// boxes collected from the user-interface queue.
#include "app/model/machine_list.h"
#include "app/scope/sampling/osci_sampling.h"
#include "tests/app/model/drive/drive_fixture.h"

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sampling_test {

class FakeUi : public IOsciSamplingUi {
 public:
  void InvalidatePlot() override { ++calls["plot"]; }
  void InvalidateValueAxes() override { ++calls["axes"]; }
  void RefreshListValues() override { ++calls["values"]; }
  void RebuildListRows() override { ++calls["rebuild"]; }
  void DeleteListRows() override { ++calls["delete"]; }
  void AppendReplaySegment() override { ++calls["replay"]; }
  void SaveChannelSet() override { ++calls["channelset"]; }
  CMachine* CurrentDrive() const override { return current; }
  std::map<std::string, int> calls;
  CMachine* current = nullptr;
};

struct RegWrite {
  int function;
  int reg;
  int count;
  bool operator==(const RegWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RegWrite& w) {
  return os << "{fn " << w.function << ", 0x" << std::hex << w.reg << std::dec << ", " << w.count << "}";
}

class SamplingTest : public DriveTest {
 protected:
  static constexpr int kSignals = 6;

  void SetUp() override {
    DriveTest::SetUp();
    // The oscilloscope's own messages.
    std::ofstream(dir / "Language/en.ini", std::ios::app)
        << "IDS_CFormviewOsciView_str1=Channel %d is outside the oscilloscope's channels\n"
        << "IDS_CFormviewOsciView_str2=Signal %d is not in the drive's signal table\n"
        << "IDS_CFormviewOsciView_str40=%s did not confirm the oscilloscope's command; its sampling stopped\n";
    LoadLanguageList();
    SelectLanguage("");
    InitOsciStore();
    for (const char* model : {kTestModel, "ZQ5500"}) {
      tagModelTables* t = GetModelTables(model, "");
      const int first = std::string(model) == "ZQ5500" ? 0x4100 : 0x3220;
      t->ethSignals = MakeSignals(first);
      t->comSignals = MakeSignals(first);
    }
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    udp.type = CommuType_EthernetUDP;
    sampling = std::make_unique<COsciSampling>(window);
    sampling->SetCallbackStore([](CCommuManage*, FunCallback_OscilloData, void*) {});
  }
  void TearDown() override {
    sampling.reset();
    g_DriveList.clear();
    RefreshOsciDriveSnapshot();
    drives.clear();
    stores.clear();
    DriveTest::TearDown();
  }

  static tagSignalTable* MakeSignals(int firstSlot) {
    auto* t = new tagSignalTable;
    for (int r = 0; r < kSignals; ++r) {
      tagSignalEntry& e = t->entries[static_cast<std::size_t>(r)];
      e.name = "Signal " + std::to_string(r + 1);
      e.value0 = r + 1;          // register
      e.value1 = firstSlot + r;  // selection slot
      e.sign = 1;
      e.radix = 10;
      e.value6 = 1000;
      e.value7 = 0;
    }
    t->count = kSignals;
    return t;
  }

  // A drive of the project (position = order of creation), online on its manager.
  CMachine* AddDrive(const std::string& model, int linkKind, std::uint32_t address, const std::string& name) {
    auto drive = std::make_unique<CMachine>(model, "", false);
    stores.push_back(OpenStore(linkKind, name, model));
    drive->m_pRecordStore = stores.back().get();
    drive->m_deviceAddress = static_cast<int>(address);
    port.Attach(*drive, linkKind == kLinkSerial ? serial : udp);
    drive->m_connState = kConnOnline;
    drives.push_back(std::move(drive));
    g_DriveList.push_back(drives.back().get());
    RefreshOsciDriveSnapshot();
    return drives.back().get();
  }

  // Channel record `slot` for the signal register of drive position p, as the list bar makes it.
  void AddChannel(int position, int signal, int slot) {
    ASSERT_TRUE(sampling->CreateChannelFromSignal(position, signal, slot));
    ++g_OsciStore.nChannels;
    ++g_DriveList[static_cast<std::size_t>(position)]->m_osciChannelCount;
  }

  // The start, run and select steps of a drive of the test model, each confirmed.
  void Confirm(CMachine* drive) {
    for (int reg : {0x3200, 0x3212, 0x3220}) Reply(drive, reg);
  }
  // A drive of the test model with one channel, started and sampling.
  CMachine* SamplingDrive() {
    CMachine* drive = AddDrive(kTestModel, kLinkEthernet, 0x7F000002, "Pump");
    AddChannel(0, 1, 0);
    sampling->OnRun();
    Confirm(drive);
    return drive;
  }

  // The register writes queued since the last call, in order.
  std::vector<RegWrite> Writes(const CMachine* drive) {
    std::vector<RegWrite> out;
    for (const tagTaskItem& t : port.Tasks()) {
      if (t.user != drive || (t.function != 6 && t.function != 7)) continue;
      out.push_back({t.function, static_cast<int>(t.reg), static_cast<int>(t.count)});
    }
    return out;
  }
  tagTaskItem LastWrite(const CMachine* drive) {
    tagTaskItem last{};
    for (const tagTaskItem& t : port.Tasks())
      if (t.user == drive && (t.function == 6 || t.function == 7)) last = t;
    return last;
  }
  void Reply(CMachine* drive, int reg, int result = 0) {
    sampling->OnSamplingWriteReply(drive, WriteResultLParam(reg, result));
  }
  void Ticks(int n, int id = COsciSampling::kTimerWatch) {
    for (int i = 0; i < n; ++i) sampling->OnTimer(id);
  }
  // A live datagram from the drive's address over its manager.
  void Stream(const CMachine* drive, std::uint32_t seq, std::vector<int> channels) {
    std::vector<tagEthernetOscilloBody> bodies;
    for (int c : channels) {
      tagEthernetOscilloBody b{};
      b.channel = static_cast<std::uint16_t>(c);
      b.signalIndex = 1;
      for (int i = 0; i < 64; ++i) b.samples[i] = static_cast<std::uint16_t>(seq * 64 + static_cast<unsigned>(i));
      bodies.push_back(b);
    }
    sampling->ReceiveDatagram(drive->m_pManager.load(), static_cast<std::uint32_t>(drive->m_deviceAddress.load()), seq,
                              bodies);
  }

  FakeLinkPort::Manager udp;
  FakeLinkPort::Manager serial;
  FakeUi window;
  std::unique_ptr<COsciSampling> sampling;
  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<CMachine>> drives;
  std::vector<std::string> boxes;
};

}  // namespace sampling_test
