#pragma once
// A fake link manager for the drive search: one queue served in order by a thread of its own,
// each task answered by a table per address (silent, a reply, or a Modbus exception) and completed
// under the fake's lock as the real manager does; and a progress that counts the steps and ends
// its wait at the total or, to stand for the user's cancel, at a given step.
#include "app/model/drive_link_port.h"
#include "app/model/drive_search.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace search_test {

struct SentTask {
  std::uint32_t device;
  int list;
  int function;
  std::uint32_t reg;
  std::uint32_t count;
  std::uint16_t data0;
  std::uint32_t tag;
  int timeOut;
  int attempts;
  bool operator==(const SentTask&) const = default;
};

class FakeSearchPort final : public DriveLinkPort {
 public:
  enum class Answer { Silent, Reply, Exception };

  FakeSearchPort() : m_worker([this] { Serve(); }) {}
  ~FakeSearchPort() override {
    {
      std::lock_guard<std::recursive_mutex> g(lock);
      m_stop = true;
    }
    m_cv.notify_all();
    m_worker.join();
  }

  bool AddTask(CCommuManage* m, const tagTaskItem& task) override {
    if (m != kManager || refuseTasks) return false;
    std::lock_guard<std::recursive_mutex> g(lock);
    queue.push_back(task);
    m_cv.notify_all();
    return true;
  }
  bool ModifyTask(CCommuManage* m, const tagUserAction& a, std::uint16_t v) override {
    if (m != kManager) return false;
    std::lock_guard<std::recursive_mutex> g(lock);
    ++modifyCalls;
    for (tagTaskItem& t : queue) {
      if (a.action == UserAction_DeviceTagRange && a.field == UserField_State && t.device == a.device &&
          t.tag >= a.from && t.tag <= a.to)
        t.state = static_cast<enTaskState>(v);
    }
    return true;
  }
  enCommuType CommuType(CCommuManage*) override { return type; }
  enCommuState CommuState(CCommuManage*) override { return CommuState_Connected; }
  int ReferenceCount(CCommuManage*) override { return 1; }
  bool IsRegistered(const void* d) override {
    std::lock_guard<std::recursive_mutex> g(lock);
    return registered.count(d) != 0;
  }
  CCommuManage* GetSerialManager(const tagSerialInfo& s, void* d) override {
    std::lock_guard<std::recursive_mutex> g(lock);
    registered.insert(d);
    serial = s;
    return refuseManager ? nullptr : kManager;
  }
  CCommuManage* GetEthernetUDPManager(std::uint16_t p, std::uint16_t o, void* d) override {
    std::lock_guard<std::recursive_mutex> g(lock);
    registered.insert(d);
    ports = {p, o};
    return refuseManager ? nullptr : kManager;
  }
  void RemoveManager(CCommuManage* m, void* d) override {
    std::lock_guard<std::recursive_mutex> g(lock);
    registered.erase(d);
    removeCalls.push_back(m);
  }
  int IsExistSerial(CCommuManage*, const tagSerialInfo&) override { return 1; }
  int IsExistUdp(CCommuManage*, std::uint16_t, std::uint16_t) override { return 1; }

  // Waits until every queued task has been served or dropped.
  bool WaitIdle(int timeoutMs = 5000) {
    std::unique_lock<std::recursive_mutex> g(lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!queue.empty() || m_busy) {
      g.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      g.lock();
      if (std::chrono::steady_clock::now() > until) return false;
    }
    return true;
  }
  std::vector<SentTask> Sent() {
    std::lock_guard<std::recursive_mutex> g(lock);
    return sent;
  }

  static inline CCommuManage* const kManager = reinterpret_cast<CCommuManage*>(std::uintptr_t{0x1000});

  std::recursive_mutex lock;  // the manager lock: the queue, the registry and every callback
  std::list<tagTaskItem> queue;
  std::vector<SentTask> sent;
  std::set<const void*> registered;
  std::vector<CCommuManage*> removeCalls;
  int modifyCalls = 0;
  std::map<std::uint32_t, Answer> answers;                      // absent: silent
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint16_t> words;  // (device, register)
  enCommuType type = CommuType_Serial;
  bool refuseManager = false;
  bool refuseTasks = false;
  tagSerialInfo serial{};
  std::pair<int, int> ports{};
  // Called with the lock held just before a task is completed (tests cancel from here).
  std::function<void(const tagTaskItem&)> beforeComplete;

 private:
  void Serve() {
    std::unique_lock<std::recursive_mutex> g(lock);
    while (!m_stop) {
      if (queue.empty()) {
        g.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        g.lock();
        continue;
      }
      // Write tasks before reads, as the manager drains list 0 before list 1.
      auto it = queue.begin();
      for (auto j = queue.begin(); j != queue.end(); ++j) {
        if (j->type < it->type) it = j;
      }
      tagTaskItem task = *it;
      queue.erase(it);
      if (task.state == TaskState_Remove) continue;
      m_busy = true;
      sent.push_back({task.device, task.type, task.function, task.reg, task.count, task.data[0], task.tag, task.timeOut,
                      task.attempts});
      std::uint8_t result = kTaskResultTimeOut;
      const auto a = answers.find(task.device);
      if (a != answers.end() && a->second == Answer::Reply) {
        result = kTaskResultOk;
        if (task.function == 3) {
          const auto w = words.find({task.device, task.reg});
          task.data[0] = w == words.end() ? 0 : w->second;
        }
      } else if (a != answers.end() && a->second == Answer::Exception) {
        result = 2;
      }
      if (beforeComplete) beforeComplete(task);
      if (task.callback)
        task.callback(task.user, task.tag, task.device, task.function, task.reg, task.count, task.data, task.extra, type,
                      CommuState_Connected, result);
      m_busy = false;
    }
  }

  bool m_stop = false;
  bool m_busy = false;
  std::condition_variable_any m_cv;
  std::thread m_worker;
};

// Counts the steps; the wait ends at the total, or at cancelAt steps (the user's Esc).
class FakeProgress final : public IFindProgress {
 public:
  void Begin(int t, const std::string& c) override {
    total = t;
    caption = c;
    ++begins;
  }
  void Wait() override {
    std::unique_lock<std::mutex> g(m_mutex);
    const int stopAt = cancelAt >= 0 ? cancelAt : total;
    m_cv.wait_for(g, std::chrono::seconds(20), [&] { return steps >= stopAt; });
    ++waits;
  }
  void AddProgress(int n) override {
    {
      std::lock_guard<std::mutex> g(m_mutex);
      steps += n;
    }
    m_cv.notify_all();
  }
  void SetCaption(const std::string& text) override {
    std::lock_guard<std::mutex> g(m_mutex);
    captions.push_back(text);
  }

  int total = 0;
  int cancelAt = -1;
  int steps = 0;
  int begins = 0;
  int waits = 0;
  std::string caption;
  std::vector<std::string> captions;

 private:
  std::mutex m_mutex;  // a leaf lock, held only to count
  std::condition_variable m_cv;
};

}  // namespace search_test
