#pragma once
// The oscilloscope window against drivesim over UDP: one Ethernet drive of the simulator with
// channels on its first status signals, the write results handed to g_pOsciView as the main
// frame does.
#include "tests/app/scope/sampling/sampling_sim_fixture.h"

#include "app/views/scope/FormViewFrameOsci.h"
#include "app/views/scope/FormviewOsciView.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace links_test {

class OsciWindowSim : public SamplingSimTest {
 protected:
  void TearDown() override {
    window.reset();
    SamplingSimTest::TearDown();
  }
  // The simulator and its drive 127.0.0.2, online.
  void StartDrive() {
    ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150", "1", "127.0.0.2"));
    drive = AddDrive("ZQ150", kLinkEthernet, kIp2, false, "Pump");
    ASSERT_TRUE(Connect(*drive, kLinkEthernet));
    ASSERT_TRUE(Pump([&] { return drive->m_connState == kConnOnline; }));
    g_DriveList = {drive};
  }
  // `channels` channels on signals of distinct registers, in table order.
  void AddChannels(int channels) {
    const tagSignalTable* table = BindOsciSignalTable(*drive);
    ASSERT_NE(table, nullptr);
    const std::vector<int> registers = osci_check::DistinctSignalRegisters(*table, channels);
    ASSERT_EQ(static_cast<int>(registers.size()), channels);
    for (int k = 0; k < channels; ++k) ASSERT_NO_FATAL_FAILURE(AddChannel(view->Controller(), 0, registers[k], k));
  }
  // The window over the drive; the test ticks the timers itself unless it keeps them.
  void OpenWindow(int channels, bool keepTimers = false) {
    ASSERT_NO_FATAL_FAILURE(StartDrive());
    window = std::make_unique<CFormViewFrameOsci>();
    view = window->View();
    if (!keepTimers) view->StopTimers();
    window->resize(1000, 700);
    window->show();
    PaintEvents();
    ASSERT_NO_FATAL_FAILURE(AddChannels(channels));
  }
  // The toolbar's run: the stream callback, then the handshake until the drive samples.
  void Run() {
    ASSERT_TRUE(view->OnCommand(CFormviewOsciView::ID_OSC_RUN));
    view->OnRun();
    ASSERT_TRUE(Pump([&] { return view->IsRunning(); })) << Describe(recorder->Frames());
  }
  static void PaintEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  std::string SimState() { return sim.Control("127.0.0.2 state"); }

  std::unique_ptr<CFormViewFrameOsci> window;
  CFormviewOsciView* view = nullptr;
  CMachine* drive = nullptr;
};

}  // namespace links_test
