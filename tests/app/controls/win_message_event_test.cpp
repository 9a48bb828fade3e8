// The window-message event: synchronous answers, unhandled messages, posted messages and the
// host's message map by control id and code.
#include "app/controls/WinMessageEvent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <thread>

namespace {

// Numbers from WM_USER up are free for private use, so this one does not collide with a system
// message.
constexpr UINT WM_DRIVE_TEST = WM_USER + 5;

// The sum 40 + 2 shows that both parameters reach the handler and its result comes straight back.
// A 0 is ambiguous: it can be a handler's own answer or mean that there was no handler, no message
// map, no receiver or a number above kMaxMessage.
TEST(WinMessageEventTest, SendReturnsTheHandlersAnswerAndZeroWhenNobodyHandles) {
  WinMessageHost<QObject> host;
  host.OnMessage(WM_DRIVE_TEST, [](WPARAM w, LPARAM l) -> LRESULT { return static_cast<LRESULT>(w) + l; });
  EXPECT_EQ(SendWinMessage(&host, WM_DRIVE_TEST, 40, 2), 42);
  EXPECT_EQ(SendWinMessage(&host, WM_DRIVE_TEST + 1, 40, 2), 0);
  QObject plain;
  EXPECT_EQ(SendWinMessage(&plain, WM_DRIVE_TEST, 40, 2), 0);
  EXPECT_EQ(SendWinMessage(nullptr, WM_DRIVE_TEST, 40, 2), 0);
  EXPECT_EQ(SendWinMessage(&host, WinMessageEvent::kMaxMessage + 1, 0, 0), 0);
}

TEST(WinMessageEventTest, NotificationsAreDispatchedByControlIdAndCode) {
  WinMessageHost<QObject> host;
  std::vector<std::string> seen;
  // Notification codes are negative numbers kept in an unsigned field, so the cast is needed for
  // the registered code to equal the one in the header.
  host.OnNotify(12, static_cast<UINT>(-2), [&](NMHDR*) -> LRESULT {
    seen.push_back("click 12");
    return 1;
  });
  host.OnNotify(13, static_cast<UINT>(-2), [&](NMHDR*) -> LRESULT {
    seen.push_back("click 13");
    return 2;
  });
  NMHDR hdr{nullptr, 13, static_cast<UINT>(-2)};
  EXPECT_EQ(SendWinMessage(&host, WM_NOTIFY, 13, reinterpret_cast<LPARAM>(&hdr)), 2);
  // The same control with a code nobody registered: the answer is 0 and no handler runs.
  hdr.code = static_cast<UINT>(-3);
  EXPECT_EQ(SendWinMessage(&host, WM_NOTIFY, 13, reinterpret_cast<LPARAM>(&hdr)), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"click 13"}));
}

TEST(WinMessageEventTest, PostedMessagesArriveInOrderFromTheEventLoop) {
  // QCoreApplication keeps referring to argc and argv, so they are declared before it and outlive
  // it.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  // A process may hold only one application object, so an existing one is reused.
  if (QCoreApplication::instance() == nullptr) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  WinMessageHost<QObject> host;
  std::vector<LPARAM> got;
  host.OnMessage(WM_DRIVE_TEST, [&](WPARAM, LPARAM l) -> LRESULT {
    got.push_back(l);
    return 0;
  });
  EXPECT_TRUE(PostWinMessage(&host, WM_DRIVE_TEST, 0, 1));
  EXPECT_TRUE(PostWinMessage(&host, WM_DRIVE_TEST, 0, 2));
  EXPECT_FALSE(PostWinMessage(nullptr, WM_DRIVE_TEST, 0, 3));
  EXPECT_TRUE(got.empty());
  // Delivers what is queued for this host without running an event loop.
  QCoreApplication::sendPostedEvents(&host);
  EXPECT_EQ(got, (std::vector<LPARAM>{1, 2}));
}

TEST(WinMessageEventTest, MessagesPostedToASinkHandleArriveAsEvents) {
  WinMessageHost<QObject> frame;
  std::vector<std::pair<WPARAM, LPARAM>> got;
  frame.OnMessage(WM_DRIVE_TEST, [&](WPARAM w, LPARAM l) -> LRESULT {
    got.emplace_back(w, l);
    return 0;
  });
  HWND hwnd = platform::RegisterMessageSink(std::make_shared<WinMessageSink>(&frame));
  std::thread worker([hwnd] {
    for (int i = 0; i < 3; ++i) {
      PostMessage(hwnd, WM_DRIVE_TEST, 7, i);
    }
  });
  // Joining first ensures that all three messages are posted while the handle is still registered.
  worker.join();
  platform::UnregisterMessageSink(hwnd);
  // A post after unregistering is refused, yet the three already queued still arrive below.
  EXPECT_FALSE(PostMessage(hwnd, WM_DRIVE_TEST, 7, 9));
  QCoreApplication::sendPostedEvents(&frame);
  EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{7, 0}, {7, 1}, {7, 2}}));
}

}  // namespace
