/*
 * Turns the library's queued, callback-driven tasks into a blocking call. Call fills a task,
 * queues it and sleeps on the condition variable of a Waiter; the callback stores the result and
 * data there under the same mutex and wakes it. The other two functions queue a cyclic task and
 * remove a device's tasks without waiting for either.
 */
#include "tests/tools/drivesim/library_call.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace drivesim_test {
namespace {

struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  Outcome outcome;
  static void Callback(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t, std::uint32_t count,
                       std::uint16_t* data, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
    auto* w = static_cast<Waiter*>(user);
    std::lock_guard<std::mutex> hold(w->m);
    w->outcome.result = result;
    w->outcome.data.assign(data, data + std::min<std::uint32_t>(count, 256));
    // Set under the mutex that guards the wait's predicate, so a callback that runs before the
    // wait begins is still noticed.
    w->done = true;
    w->cv.notify_all();
  }
};

}  // namespace

Outcome Call(CCommuManage& m, std::uint32_t device, std::uint8_t function, std::uint32_t reg,
             std::vector<std::uint16_t> values, std::uint32_t count, int timeOutMs, int attempts) {
  // Shared with the callback: a callback that came after the wait gave up still finds it.
  auto w = std::make_shared<Waiter>();
  tagTaskItem t{};
  const bool read = function == 3;
  t.type = read ? TaskType_Once1 : TaskType_Once0;
  t.count = read ? count : static_cast<std::uint32_t>(values.size());
  // Reading one register at 3 gives 0x01010003: 1 in the top byte, the count above bit 16, the
  // register below.
  t.tag = read ? (1u << 24 | t.count << 16 | reg) : (1u << 16 | reg);
  t.timeOut = static_cast<std::uint16_t>(timeOutMs);
  t.attemptsLeft = t.attempts = static_cast<std::uint8_t>(attempts);
  t.callback = &Waiter::Callback;
  t.user = w.get();
  t.device = device;
  t.function = function;
  t.reg = reg;
  for (std::size_t i = 0; i < values.size() && i < 256; ++i) t.data[i] = values[i];
  if (!m.UserAddTask(t)) return {};
  std::unique_lock<std::mutex> hold(w->m);
  // Allows for every attempt plus 3 seconds, 3250 ms with the defaults. If it expires, the outcome
  // still holds its initial result of -1.
  w->cv.wait_for(hold, std::chrono::milliseconds(timeOutMs * attempts + 3000), [&] { return w->done; });
  return w->outcome;
}

bool AddKeepAlive(CCommuManage& m, std::uint32_t device) {
  tagTaskItem keep{};
  keep.type = TaskType_Cycle0;
  keep.period = 100;
  keep.timeOut = 10;
  keep.attemptsLeft = keep.attempts = 1;
  keep.device = device;
  keep.function = 8;
  return m.UserAddTask(keep);
}

void RemoveDeviceTasks(CCommuManage& m, std::uint32_t device) {
  m.UserModifyTask(tagUserAction{UserAction_Device, 0, UserField_State, device, 0, 0}, TaskState_Remove);
}

}  // namespace drivesim_test
