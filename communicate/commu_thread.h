#pragma once
// A library thread that can be joined while the joining thread keeps its own work going: the
// program may set a pump hook that every join calls repeatedly until the thread has ended (the
// user interface passes one that processes its events). The library itself never touches a
// window.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using FunCommuPumpHook = void (*)();

class CCommuThread {
 public:
  CCommuThread() = default;
  ~CCommuThread();
  CCommuThread(const CCommuThread&) = delete;
  CCommuThread& operator=(const CCommuThread&) = delete;

  // Starts body on a new thread; false when no thread can be created or one is still held.
  bool Start(std::function<void()> body);
  // Waits for the thread to end, calling the pump hook (when set) about every millisecond.
  // Returns at once when no thread is held or when called on the thread itself (which then
  // detaches so that it can finish on its own).
  void Join();
  bool IsHeld() const { return m_thread.joinable(); }

  // The hook every Join calls while it waits; null switches it off. Called on the joining thread.
  static void SetPumpHook(FunCommuPumpHook hook);

 private:
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_done = true;
};
