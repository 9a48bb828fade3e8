/*
 * Reads the listed table files on one worker thread, which sleeps on m_cv until startWork requests
 * a run and then takes the files in list order. Each result and grid is stored under m_mutex
 * before the callback hears of it, and the callback runs with the mutex released, so it can call
 * back into the loader. Requests to clear or end that arrive during a run set flags, which the
 * worker looks at between files.
 */
#include "loaddata/load_data.h"

#include "loaddata/table_text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Configuration tables are small; anything this large is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// A missing or oversized file still counts 1, and a file of 10 bytes counts 11. The size limit
// also keeps the value within int.
int FileWork(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) size = 0;
  return static_cast<int>(size) + 1;
}

// Reads and splits one file; the message is a language key.
tagLoadResult ReadTableFile(const std::string& path, std::unique_ptr<CStdStringArray>& grid) {
  tagLoadResult r;
  r.path = path;
  grid.reset();
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    r.message = KVLOAD_MSG_MISSING;
    return r;
  }
  // A failed size query returns the largest uintmax_t, so it fails the size test as well.
  if (!std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, ec) > kMaxFileBytes || ec) {
    r.message = KVLOAD_MSG_UNREADABLE;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.message = KVLOAD_MSG_UNREADABLE;
    return r;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    r.message = KVLOAD_MSG_UNREADABLE;
    return r;
  }
  // Parsed into a grid of its own and handed over only on success, so a failed file leaves the
  // caller's grid null.
  auto cells = std::make_unique<CStdStringArray>();
  switch (ParseTableText(bytes, *cells)) {
    case TableTextError::None:
      r.ok = 1;
      r.message = KVLOAD_MSG_OK;
      grid = std::move(cells);
      break;
    case TableTextError::BadEncoding:
      r.message = KVLOAD_MSG_BAD_ENCODING;
      break;
    case TableTextError::BadQuoting:
      r.message = KVLOAD_MSG_BAD_QUOTING;
      break;
  }
  return r;
}

}  // namespace

CKVLoadData::CKVLoadData() = default;

CKVLoadData::~CKVLoadData() { exitThread(); }

// A file added after the worker has taken its count waits for the next run, and a pending clear
// removes it too.
bool CKVLoadData::addLoadFilePath(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto e = std::make_unique<Entry>();
  e->result.path = path;
  m_entries.push_back(std::move(e));
  return true;
}

void CKVLoadData::setCallBack(KVLoadCallBack callBack, void* context) {
  std::lock_guard lock(m_mutex);
  m_callBack = callBack;
  m_context = context;
}

bool CKVLoadData::startWork() {
  std::unique_lock lock(m_mutex);
  // m_runRequested covers the gap between the request and the worker's waking, m_running the run
  // itself.
  if (m_running || m_runRequested) return false;
  // During the all-done callback m_running is already false, so this branch can be reached on the
  // worker itself.
  if (m_thread.joinable() && m_exit) {
    // A thread asked to end from inside its callback: let it finish before starting anew.
    if (std::this_thread::get_id() == m_workerId) return false;
    // Joined with the mutex released, since the old worker needs it to finish. Another caller may
    // start a run meanwhile, hence the second look at the state.
    std::thread old = std::move(m_thread);
    lock.unlock();
    old.join();
    lock.lock();
    if (m_running || m_runRequested || m_thread.joinable()) return false;
  }
  if (!m_thread.joinable()) {
    // Cleared first, or the new worker would leave its loop at once.
    m_exit = false;
    m_thread = std::thread([this] { ThreadProc_Load(); });
  }
  // The flag carries the request, not the wake-up: a worker that has yet to reach its wait, or is
  // still in the all-done callback, finds it when the predicate is tested.
  m_runRequested = true;
  m_cv.notify_all();
  return true;
}

tagLoadResult CKVLoadData::getResult(int fileIndex) const {
  std::lock_guard lock(m_mutex);
  if (fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= m_entries.size()) return {};
  return m_entries[static_cast<std::size_t>(fileIndex)]->result;
}

// The pointer is used after the lock is gone; it also ends when a later run stores a new grid for
// this file.
const CStdStringArray* CKVLoadData::getDataBuffer(int fileIndex) const {
  std::lock_guard lock(m_mutex);
  if (fileIndex < 0 || static_cast<std::size_t>(fileIndex) >= m_entries.size()) return nullptr;
  return m_entries[static_cast<std::size_t>(fileIndex)]->grid.get();
}

bool CKVLoadData::setResultBuffer(const std::string& path, bool ok, const std::string& message) {
  std::lock_guard lock(m_mutex);
  Entry* target = nullptr;
  // A path may be listed twice. With the same path at 0 and 2, a call while 2 is being reported
  // changes entry 2; at other times it changes entry 0.
  if (m_currentIndex >= 0 && static_cast<std::size_t>(m_currentIndex) < m_entries.size() &&
      m_entries[static_cast<std::size_t>(m_currentIndex)]->result.path == path) {
    target = m_entries[static_cast<std::size_t>(m_currentIndex)].get();
  }
  for (std::size_t i = 0; !target && i < m_entries.size(); ++i) {
    if (m_entries[i]->result.path == path) target = m_entries[i].get();
  }
  if (!target) return false;
  target->result.ok = ok ? 1 : 0;
  target->result.message = message;
  return true;
}

int CKVLoadData::getFileCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_entries.size());
}

void CKVLoadData::clearAllDataBuffer() {
  std::lock_guard lock(m_mutex);
  if (m_running || m_runRequested) {
    m_clearPending = true;
    return;
  }
  ClearLocked();
}

void CKVLoadData::ClearLocked() {
  m_entries.clear();
  m_clearPending = false;
}

void CKVLoadData::exitThread() {
  std::thread worker;
  {
    std::lock_guard lock(m_mutex);
    m_exit = true;
    m_cv.notify_all();
    if (!m_thread.joinable()) return;
    // Called from inside the callback the worker cannot join itself; it ends after the run.
    if (std::this_thread::get_id() == m_workerId) return;
    // Moving the handle out allows the join without the mutex, which the worker needs to finish,
    // and a second call then finds nothing to join.
    worker = std::move(m_thread);
  }
  worker.join();
}

// Copies the callback and its context as a pair under the lock and calls after releasing it; with
// the mutex held, a callback that used getResult would deadlock.
void CKVLoadData::Notify(int event, int fileIndex, int value) {
  KVLoadCallBack cb;
  void* ctx;
  {
    std::lock_guard lock(m_mutex);
    cb = m_callBack;
    ctx = m_context;
  }
  if (cb) cb(ctx, event, fileIndex, value);
}

void CKVLoadData::ThreadProc_Load() {
  std::unique_lock lock(m_mutex);
  m_workerId = std::this_thread::get_id();
  for (;;) {
    m_cv.wait(lock, [this] { return m_exit || m_runRequested; });
    if (m_exit) break;
    m_runRequested = false;
    m_running = true;
    std::size_t count = m_entries.size();
    lock.unlock();
    RunFiles(count);
    lock.lock();
  }
}

void CKVLoadData::RunFiles(std::size_t count) {
  // Copied so that files are sized and read without the mutex. Index i keeps naming the same
  // entry, because additions go to the end and a clear waits until the run is over.
  std::vector<std::string> paths;
  {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) paths.push_back(m_entries[i]->result.path);
  }
  // Summed in 64 bits and capped for the int event value: 32 files at the size limit give
  // 2,147,483,680, just above INT_MAX.
  long long total = 0;
  std::vector<int> work;
  for (const auto& p : paths) {
    work.push_back(FileWork(p));
    total += work.back();
  }
  Notify(KVLOAD_EVENT_WORK_ADDED, -1, static_cast<int>(std::min<long long>(total, INT_MAX)));

  for (std::size_t i = 0; i < paths.size(); ++i) {
    {
      std::lock_guard lock(m_mutex);
      if (m_clearPending || m_exit) break;
    }
    std::unique_ptr<CStdStringArray> grid;
    tagLoadResult r = ReadTableFile(paths[i], grid);
    {
      std::lock_guard lock(m_mutex);
      if (i >= m_entries.size()) break;
      m_entries[i]->result = std::move(r);
      m_entries[i]->grid = std::move(grid);
      m_currentIndex = static_cast<int>(i);
    }
    Notify(KVLOAD_EVENT_FILE_DONE, static_cast<int>(i), work[i]);
    std::lock_guard lock(m_mutex);
    m_currentIndex = -1;
  }
  {
    std::lock_guard lock(m_mutex);
    // Clearing and ending the run happen under one lock and before the all-done event, so that
    // callback finds the list already emptied and may itself request the next run.
    if (m_clearPending) ClearLocked();
    m_running = false;
  }
  Notify(KVLOAD_EVENT_ALL_DONE, -1, 0);
}
