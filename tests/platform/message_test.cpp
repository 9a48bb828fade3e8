/*
 * Checks that PostMessage delivers to the sink registered for a handle and fails without one.
 * RegisterMessageSink yields the handle, posts land in the QueueSink, and the test drains them
 * with TryPop.
 */
#include "platform/message.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PostMessage, NoSinkFails) {
  EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
  auto sink = std::make_shared<platform::QueueSink>();
  HWND h = platform::RegisterMessageSink(sink);
  platform::UnregisterMessageSink(h);
  EXPECT_FALSE(PostMessage(h, WM_USER, 1, 2));
  EXPECT_EQ(sink->Size(), 0u);
}

// Several posting threads: every message arrives, and each thread's messages keep their order.
TEST(PostMessage, ManyThreadsKeepOrderAndLoseNothing) {
  auto sink = std::make_shared<platform::QueueSink>();
  HWND h = platform::RegisterMessageSink(sink);
  constexpr int kThreads = 8, kEach = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([=] {
      // The thread number travels in wParam and the running number in lParam, so the reader can
      // check each thread's order separately.
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessage(h, WM_USER + t, t, i));
    });
  for (auto& th : threads) th.join();

  // Starting at -1 makes 0 the first number expected from each thread.
  std::vector<LPARAM> last(kThreads, -1);
  int count = 0;
  while (auto m = sink->TryPop()) {
    ASSERT_EQ(m->hwnd, h);
    ASSERT_EQ(m->msg, WM_USER + m->wParam);
    ASSERT_EQ(m->lParam, last[m->wParam] + 1) << "thread " << m->wParam << " out of order";
    last[m->wParam] = m->lParam;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kEach);
  platform::UnregisterMessageSink(h);
}

}  // namespace
