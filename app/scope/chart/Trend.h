#pragma once
// CTrend, the chart engine of the oscilloscope: its data side. It places the 64-sample packets of
// the stream (and of serial polling) into the rings of g_OsciStore by sequence number, fans bit
// signals out from their status word, keeps each channel's minimum and maximum, and keeps the
// newest index and fill count that drawing reads; it clears, resets and unrolls the rings and
// cuts long recordings into auto-save segments, which a segment sink writes as trend files.
// No Qt: the oscilloscope view owns one and drives it from the user-interface thread; AddPacket
// also runs on the communication library's oscilloscope receive thread.
//
// The chart lock guards m_nNewest, m_nFilled and m_nSamplesPerScreen and nothing else; ring
// cells and the channel statistics are relaxed atomics (osci_store.h); the flags the view sets
// while packets arrive are atomics.
#include "app/scope/osci_drives.h"
#include "app/scope/osci_store.h"
#include "communicate/commu_types.h"
#include "platform/clock.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CTrend;

// Writes the auto-save segments. The trend files fill it in with a one-segment trend file.
class IOsciSegmentSink {
 public:
  virtual ~IOsciSegmentSink() = default;
  // Samples first..last (ring indexes 0..1,279,999; the stretch runs over the ring's end when
  // first > last) of every channel, as a new one-segment trend file at path. Runs on the thread
  // that delivered the packet closing the segment, outside the chart lock; a failure is not
  // reported and sampling goes on.
  virtual void SaveSegment(const CTrend& trend, const std::string& path, std::int32_t first,
                           std::int32_t last) = 0;
  // Returns once every segment handed over so far is written. The chart calls it before it
  // moves or clears the rings a writer may still be reading.
  virtual void WaitIdle() {}
};

// Packets of a segment when `channels` channels are in use, worked in single precision as
// the chart always has (4 MiB of samples per channel: 16,384 packets; 20,000 without channels).
std::int32_t OsciSegmentPackets(std::int32_t channels);
// Samples across the plot for a span in seconds and a packet period in ms: span x 1000 x 64
// in single precision, truncated, then divided by the period (2.3 s at 32 ms: 4,600).
std::int32_t OsciSamplesPerScreen(float spanSec, std::int32_t periodMs);
// The start time of a full ring that ends at now (local time), packets of periodMs: one ring's duration
// earlier, minute, second and millisecond; as many hours borrowed as the ring spans (periods
// above 180 ms need more than one), the hour wrapping within the day.
platform::LocalTime OsciUnrolledStart(platform::LocalTime now, std::int32_t periodMs);
// Ring index of the last sample of packet `seq`; -1 (standing for the ring's last index) for
// every 20,000th packet.
std::int32_t OsciPacketEndIndex(std::uint32_t seq);

class CTrend {
 public:
  explicit CTrend(IOsciDrives& drives = ProjectOsciDrives());
  virtual ~CTrend();
  CTrend(const CTrend&) = delete;
  CTrend& operator=(const CTrend&) = delete;

  // Stores one body (channel already 0-based) with the packet's sequence number.
  void AddPacket(const tagEthernetOscilloBody& body, std::uint32_t seq);
  // Empties the rings and the statistics, closes the auto-save segment, clears the zoom state.
  void ClearData();
  void SetSamplesPerScreen(std::int32_t count);
  void SetStartTime(const platform::LocalTime& t);
  platform::LocalTime GetStartTime() const;
  // Forgets every channel: selection keys, store records, fill, the drives' channel counts.
  void ResetAll();
  // With full rings: rotates every ring oldest-first and back-computes the start time.
  void UnrollRing();
  // Writes the open auto-save segment (auto-save on, a segment open, the drive list steady).
  void SaveOnStop();
  void BeginSegment(std::uint32_t seq);
  // <auto-save folder>/<local time "%04d%02d%02d %02d%02d%02d">.osc
  std::string MakeAutoSaveFileName() const;
  // A sink still writing reads the chart: its owner lets it finish (WaitIdle) before the chart goes.
  void SetSegmentSink(IOsciSegmentSink* sink) { m_pSegmentSink.store(sink); }

  // ---- Trend files and the channel-set file (app/scope/files) ----
  // Samples first..last of every channel as segment `segment` of path: a new file for segment 1,
  // appended for a later one, or (rewrite) the settings and samples of that segment replaced.
  // 0, or -1 when the file cannot be written or does not fit.
  std::int32_t SaveRecording(std::int32_t first, const std::string& path, std::int32_t segment, std::int32_t last,
                             bool rewrite);
  // 1 for a readable trend file; -100 cannot be opened, -101 no first line, -102 not a trend
  // file, -103 no last line, -104 a wrong last line. Changes nothing.
  std::int32_t CheckRecordingFile(const std::string& path) const;
  // Segment `segment` (from 1) into the chart: 0; -1 when the file is refused (the chart and the
  // store are then as they were); or the check's result.
  std::int32_t OpenRecording(const std::string& path, std::int32_t segment);
  std::int32_t LoadRecordingSegment(const std::string& path, std::int32_t segment);
  std::int32_t SaveChannelSetup(const std::string& path);
  std::int32_t LoadChannelSetup(const std::string& path);
  // 1 when record `record` was bound to the row of the model's signal table for the register.
  std::int32_t BindChannelSignal(std::int32_t reg, std::int32_t linkType, const std::string& model,
                                 const std::string& version, std::int32_t bit, int record);
  static void ParseTimeText(const std::string& text, platform::LocalTime& t);
  IOsciDrives& Drives() const { return m_drives; }

  // The fields under the chart lock, read together as drawing reads them.
  struct tagChartIndexes {
    std::int32_t nNewest;
    std::int32_t nFilled;
    std::int32_t nSamplesPerScreen;
  };
  tagChartIndexes GetIndexes() const;
  // Sets newest index and fill count together (the file readers and the zoom restore them).
  void SetIndexes(std::int32_t newest, std::int32_t filled);
  // Sets newest index and samples per screen together, the fill left to the receive thread
  // (the box zoom and its undo).
  void SetView(std::int32_t newest, std::int32_t samplesPerScreen);
  // Pages a shown recording a quarter screen back or forward (forward no further than the last
  // sample stored), under the chart lock; nothing when that page is not allowed.
  void PageNewest(bool forward);

  // ---- Fields the view and the trend files set and read (the design's names) ----
  std::int32_t m_nFileSegments = 0;
  std::int32_t m_nFileHeaderCode = 0;
  std::atomic<std::int32_t> m_bFrozen{0};  // paused: packets stored, newest index kept
  std::atomic<std::int32_t> m_nChannels{0};
  std::atomic<std::int32_t> m_bLive{0};
  platform::LocalTime m_stFileStart{};
  std::atomic<std::int32_t> m_nPeriodMs{0};
  float m_fSpanSec = 0.0f;
  std::int32_t m_bZoomed = 0;
  std::atomic<std::int32_t> m_bSegmentOpen{0};
  std::atomic<std::uint32_t> m_nSegmentStartSeq{0};
  std::atomic<std::uint32_t> m_nLatestSeq{0};
  std::atomic<std::int32_t> m_nSegmentPackets{0};

 private:
  void CloseSegmentIfDue(std::uint32_t seq);
  // The newest packet that every online channel has delivered, from the packet s now stored;
  // false when no enabled channel belongs to an online drive.
  bool CommonNewest(std::uint32_t s, std::uint32_t* newest) const;
  // Hands the open segment, its packets up to the one before endSeq, to the sink.
  void WriteSegment(std::uint32_t endSeq);
  void WaitSegmentWrites();

  IOsciDrives& m_drives;
  std::atomic<IOsciSegmentSink*> m_pSegmentSink{nullptr};
  mutable std::mutex m_csData;  // the chart lock
  std::int32_t m_nSamplesPerScreen = 0;  // under m_csData
  std::int32_t m_nNewest = 0;            // under m_csData; -1 stands for 1,279,999
  std::int32_t m_nFilled = 0;            // under m_csData
  mutable std::mutex m_timeLock;         // m_stStart: the receive thread opens segments
  platform::LocalTime m_stStart{};
};
