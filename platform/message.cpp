/*
 * Delivers posted messages through a process-wide table from handle numbers to shared sinks.
 * PostMessage calls the sink on the posting thread under the registry lock, which registering and
 * unregistering also take, so a sink's Post must not call any of the three. QueueSink keeps
 * messages behind its own mutex until a reader pops them in order.
 */
#include "platform/message.h"

#include <unordered_map>

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<MessageSink>> sinks;
  // Starts at 1 so that no handle is null, and counts up so that an old handle does not name a
  // later sink.
  std::uintptr_t next = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

HWND RegisterMessageSink(std::shared_ptr<MessageSink> sink) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::uintptr_t id = r.next++;
  r.sinks.emplace(id, std::move(sink));
  return reinterpret_cast<HWND>(id);
}

void UnregisterMessageSink(HWND hwnd) {
  // Declared before the lock and so destroyed after it: if this is the last reference, the sink's
  // destructor runs with the registry unlocked.
  std::shared_ptr<MessageSink> keep;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.sinks.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it != r.sinks.end()) {
    keep = std::move(it->second);
    r.sinks.erase(it);
  }
}

void QueueSink::Post(const PostedMessage& m) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(m);
  }
  m_cv.notify_all();
}

std::optional<PostedMessage> QueueSink::TryPop() {
  std::lock_guard lock(m_mutex);
  if (m_queue.empty()) return std::nullopt;
  PostedMessage m = m_queue.front();
  m_queue.pop_front();
  return m;
}

std::optional<PostedMessage> QueueSink::WaitPop(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // The predicate covers spurious wake-ups and a message already taken by another reader.
  if (!m_cv.wait_for(lock, timeout, [&] { return !m_queue.empty(); })) return std::nullopt;
  PostedMessage m = m_queue.front();
  m_queue.pop_front();
  return m;
}

std::size_t QueueSink::Size() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

}  // namespace platform

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return false;
  platform::Registry& r = platform::registry();
  // The sink is called under the registry lock so that Unregister really ends delivery;
  // sinks only queue, so the lock is held briefly.
  std::lock_guard lock(r.mutex);
  auto it = r.sinks.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == r.sinks.end()) return false;
  it->second->Post({hwnd, msg, wParam, lParam});
  return true;
}
