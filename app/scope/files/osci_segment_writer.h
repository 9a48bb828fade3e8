#pragma once
// Auto-save's writer: the receive thread hands a closed segment over (its channel settings are
// copied at once, a few kilobytes) and goes on storing packets; a thread of the writer's own
// reads the segment's samples from the rings and writes the one-segment trend file. The rings
// keep a closed segment for about 3,600 packets (two minutes at 32 ms) before new packets reach
// it. A name already taken, by an earlier segment of the same second or any other file, is not
// overwritten: the next free "_2", "_3", ... is used. The chart it writes for must outlive what
// was handed over: its owner calls WaitIdle (or destroys the writer) before the chart goes.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/scope/chart/Trend.h"
#include "app/scope/files/trend_segment.h"

class COsciSegmentWriter final : public IOsciSegmentSink {
 public:
  COsciSegmentWriter();
  ~COsciSegmentWriter() override;  // writes what was handed over, then joins its thread
  COsciSegmentWriter(const COsciSegmentWriter&) = delete;
  COsciSegmentWriter& operator=(const COsciSegmentWriter&) = delete;

  void SaveSegment(const CTrend& trend, const std::string& path, std::int32_t first, std::int32_t last) override;
  void WaitIdle() override;

  // Segments written and segments lost (not written, or overtaken by new packets while they
  // were read), for the view to tell the user; the path of the last file written.
  int WrittenCount() const;
  int FailedCount() const;
  std::string LastPath() const;

 private:
  struct tagJob {
    osci_files::tagSegmentSnapshot snapshot;
    const CTrend* trend;
    std::string path;
    std::int32_t first;
    std::int32_t last;
    std::uint32_t handedSeq;  // the packet that closed the segment
  };
  void Run();
  void Write(const tagJob& job);

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<tagJob> m_jobs;
  bool m_busy = false;
  bool m_stop = false;
  int m_written = 0;
  int m_failed = 0;
  std::string m_lastPath;
  std::thread m_thread;
};
