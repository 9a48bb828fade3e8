#pragma once
// Drives against drivesim with the messages handed on as the main frame does: each write
// result to g_pOsciView, each status reply to a handler of the test's own, and the work posted
// to the user-interface thread run in order.
#include "tests/app/model/links/links_fixture.h"

#include "app/model/machine_list.h"
#include "app/model/view_services.h"
#include "app/scope/osci_services.h"
#include "app/scope/osci_store.h"
#include "app/scope/sampling/osci_sampling.h"
#include "tests/app/scope/sampling/osci_ring_check.h"

#include <deque>
#include <functional>
#include <mutex>

namespace links_test {

class SamplingSimTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    InitOsciStore();
    SetUiPoster([this](std::function<void()> work) {
      std::lock_guard lock(uiMutex);
      uiWork.push_back(std::move(work));
    });
  }
  void TearDown() override {
    g_DriveList.clear();
    RefreshOsciDriveSnapshot();
    LinkTest::TearDown();
  }
  // Hands the messages on until done() holds.
  bool Pump(const std::function<bool()>& done, int timeoutMs = 8000) {
    return WaitMessages(
        [&](const auto&) {
          Dispatch();
          return done();
        },
        timeoutMs);
  }
  // The messages and the posted work so far, without waiting.
  void Dispatch() {
    while (auto m = sink->TryPop()) seen.push_back(*m);
    for (; handled < seen.size(); ++handled) {
      const auto& m = seen[handled];
      auto* drive = reinterpret_cast<CMachine*>(m.wParam);
      if (m.msg == WM_WRITE_RESULT && g_pOsciView) g_pOsciView->OnSamplingWriteReply(drive, m.lParam);
      if (m.msg == WM_DRIVE_STATUS && onStatus) onStatus(drive, m.lParam);
    }
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(uiMutex);
        if (uiWork.empty()) break;
        work = std::move(uiWork.front());
        uiWork.pop_front();
      }
      work();
    }
  }
  void AddChannel(COsciSampling& sampling, int position, int signal, int slot) {
    ASSERT_TRUE(sampling.CreateChannelFromSignal(position, signal, slot));
    ++g_OsciStore.nChannels;
    ++g_DriveList[static_cast<std::size_t>(position)]->m_osciChannelCount;
  }
  static std::uint32_t Newest(int channel) { return osci_check::Newest(channel); }
  static std::uint32_t RunStart(int channel) { return osci_check::RunStart(channel); }
  static std::uint32_t MissingPackets(int channel, std::uint32_t last) { return osci_check::MissingPackets(channel, last); }

  std::function<void(CMachine*, LPARAM)> onStatus;
  std::mutex uiMutex;
  std::deque<std::function<void()>> uiWork;
  std::size_t handled = 0;
};

}  // namespace links_test
