/*
 * Saves closed segments one after another on a thread of its own. SaveSegment queues a job under
 * m_lock, and Run takes jobs from the front and writes each with the lock released, so a caller
 * does not wait for the disk. The counters and the last path change under the same lock.
 */
#include "app/scope/files/osci_segment_writer.h"

#include "app/scope/files/trend_file_io.h"

// m_thread is the last member declared, so the lock, queue and flags that Run uses exist before
// the thread starts.
COsciSegmentWriter::COsciSegmentWriter() : m_thread([this] { Run(); }) {}

COsciSegmentWriter::~COsciSegmentWriter() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void COsciSegmentWriter::SaveSegment(const CTrend& trend, const std::string& path, std::int32_t first,
                                     std::int32_t last) {
  tagJob job{osci_files::TakeSegmentSnapshot(trend), &trend, path, first, last, trend.m_nLatestSeq.load()};
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void COsciSegmentWriter::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

int COsciSegmentWriter::WrittenCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_written;
}

int COsciSegmentWriter::FailedCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_failed;
}

std::string COsciSegmentWriter::LastPath() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_lastPath;
}

void COsciSegmentWriter::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
    // m_stop alone does not end the loop: jobs still queued are written first, which the
    // destructor relies on.
    if (m_jobs.empty()) return;  // stopping with nothing left
    const tagJob job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // Set before the lock is released; otherwise WaitIdle would see an empty queue and return
    // while the last job is still being written.
    m_busy = true;
    lock.unlock();
    Write(job);
    lock.lock();
    m_busy = false;
    if (m_jobs.empty()) m_idle.notify_all();
  }
}

void COsciSegmentWriter::Write(const tagJob& job) {
  std::string used;
  bool ok = osci_files::WriteTrendFile(job.snapshot, job.path, job.first, job.last, true, &used);
  // Packets stored since the hand-over fill the ring from the segment's end on; once they have
  // come round to its first sample the file may hold newer samples.
  const std::int64_t room = kOsciRingLength - osci_files::SegmentSampleCount(job.first, job.last);
  // The added one makes the count err towards a loss: with no new packet since the hand-over it is
  // already 1.
  const std::int64_t since = static_cast<std::int64_t>(job.trend->m_nLatestSeq.load() - job.handedSeq) + 1;
  if (ok && since * kOsciPacketSamples > room) ok = false;
  std::lock_guard<std::mutex> lock(m_lock);
  if (ok) {
    ++m_written;
    m_lastPath = used;
  } else {
    ++m_failed;
  }
}
