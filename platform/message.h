#pragma once
// Posting window messages across threads. A handle names a sink; PostMessage queues the
// message into it and never blocks on the receiver. The main frame's sink turns each message
// into a posted Qt event; tests use QueueSink.
#include "platform/wintypes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

struct PostedMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Called on the posting thread; must be thread-safe and must not block for long.
  virtual void Post(const PostedMessage& m) = 0;
};

// Registers a sink and returns the handle that names it (never null).
HWND RegisterMessageSink(std::shared_ptr<MessageSink> sink);
// After this returns no further message reaches the sink; posting to the handle fails.
void UnregisterMessageSink(HWND hwnd);

// A thread-safe FIFO of posted messages, for tests and for code that drains messages itself.
class QueueSink : public MessageSink {
 public:
  void Post(const PostedMessage& m) override;
  std::optional<PostedMessage> TryPop();
  std::optional<PostedMessage> WaitPop(std::chrono::milliseconds timeout);
  std::size_t Size() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<PostedMessage> m_queue;
};

}  // namespace platform

// False when no sink is registered under the handle (a null handle included).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
