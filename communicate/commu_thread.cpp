/*
 * Runs a body on a thread that raises m_done under the mutex as its last step; Join alternates the
 * hook with short waits on that flag, then joins.
 */
#include "communicate/commu_thread.h"

#include <chrono>
#include <system_error>

namespace {
std::atomic<FunCommuPumpHook> g_pumpHook{nullptr};
}

CCommuThread::~CCommuThread() { Join(); }

void CCommuThread::SetPumpHook(FunCommuPumpHook hook) { g_pumpHook.store(hook); }

bool CCommuThread::Start(std::function<void()> body) {
  if (m_thread.joinable()) return false;
  {
    // Cleared before the thread exists, so a body that ends at once cannot have its flag
    // overwritten.
    std::lock_guard<std::mutex> g(m_mutex);
    m_done = false;
  }
  try {
    m_thread = std::thread([this, body = std::move(body)] {
      body();
      std::lock_guard<std::mutex> g(m_mutex);
      m_done = true;
      m_cv.notify_all();
    });
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_done = true;
    return false;
  }
  return true;
}

void CCommuThread::Join() {
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
    return;
  }
  if (FunCommuPumpHook hook = g_pumpHook.load()) {
    std::unique_lock<std::mutex> lk(m_mutex);
    while (!m_done) {
      // The mutex is free during the hook, so the ending thread can set m_done.
      lk.unlock();
      hook();
      lk.lock();
      m_cv.wait_for(lk, std::chrono::milliseconds(1), [this] { return m_done; });
    }
  }
  m_thread.join();
}
