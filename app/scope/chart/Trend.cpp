/*
 * Turns packet sequence numbers, time spans and channel counts into ring positions and lengths,
 * and clears, rotates and saves the sample rings. The samples live in g_OsciStore; the newest
 * index and fill count that give them meaning are kept here under m_csData, and the start time
 * under its own lock. Clearing, resetting and unrolling first wait for the segment sink, which may
 * still be reading the rings. SaveOnStop has to come before UnrollRing or ClearData, because it
 * finds its samples by sequence number in rings that have not been moved.
 */
#include "app/scope/chart/Trend.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::int32_t kRing = kOsciRingLength;
constexpr std::int64_t kHourMs = 3'600'000;

std::int32_t IndexBefore(std::int64_t position) {
  return position == 0 ? kRing - 1 : static_cast<std::int32_t>(position - 1);
}

// Widened to 64 bits because seq * 64 passes 32 bits from seq 67,108,864 on. Packet 20,001 starts
// at 1,280,064 % 1,280,000 = 64.
std::int64_t PacketStart(std::uint32_t seq) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(seq) * kOsciPacketSamples) % kRing);
}

}  // namespace

std::int32_t OsciSegmentPackets(std::int32_t channels) {
  const float limit = static_cast<float>(channels) * 4.0f;
  const float ring = static_cast<float>(channels) * 5'120'000.0f / 1'048'576.0f;
  // Taken for zero channels, where both sides are 0 and the division below would be 0 / 0.
  if (ring <= limit) return kOsciRingPackets;
  return static_cast<std::int32_t>(limit / ring * static_cast<float>(kOsciRingPackets));
}

std::int32_t OsciSamplesPerScreen(float spanSec, std::int32_t periodMs) {
  if (periodMs <= 0) return 0;
  const float samples = spanSec * 1000.0f * 64.0f;
  // Written as a negated comparison so that a NaN span also gives 0; the cap on the next line
  // keeps the cast inside 64 bits.
  if (!(samples > 0.0f)) return 0;
  const auto whole = static_cast<std::int64_t>(std::min(samples, 4.0e18f));
  return static_cast<std::int32_t>(std::min<std::int64_t>(whole / periodMs, INT32_MAX));
}

std::int32_t OsciPacketEndIndex(std::uint32_t seq) {
  const std::uint64_t next = (static_cast<std::uint64_t>(seq) + 1) * kOsciPacketSamples;
  return static_cast<std::int32_t>(next % kRing) - 1;
}

// Example: 00:10:00.000 at 32 ms gives a span of 640,000 ms against t = 600,000, so one hour is
// borrowed, t becomes 4,200,000 and the result is 23:59:20.000.
platform::LocalTime OsciUnrolledStart(platform::LocalTime start, std::int32_t periodMs) {
  const std::int64_t span = std::max<std::int64_t>(static_cast<std::int64_t>(periodMs) * kRing / kOsciPacketSamples, 0);
  std::int64_t t = (static_cast<std::int64_t>(start.minute) * 60 + start.second) * 1000 + start.millisecond;
  if (t < span) {
    const std::int64_t hours = (span - t + kHourMs - 1) / kHourMs;
    t += hours * kHourMs;
    // The inner remainder can be negative in C++, hence the added 24 and the second remainder.
    start.hour = static_cast<int>(((start.hour - hours) % 24 + 24) % 24);
  }
  t -= span;
  start.minute = static_cast<int>(t / 60000);
  start.second = static_cast<int>(t % 60000 / 1000);
  start.millisecond = static_cast<int>(t % 1000);
  return start;
}

CTrend::CTrend(IOsciDrives& drives) : m_drives(drives), m_stStart(platform::LocalNow()) {}

CTrend::~CTrend() = default;

void CTrend::SetSamplesPerScreen(std::int32_t count) {
  std::lock_guard<std::mutex> lock(m_csData);
  m_nSamplesPerScreen = count;
}

void CTrend::SetStartTime(const platform::LocalTime& t) {
  std::lock_guard<std::mutex> lock(m_timeLock);
  m_stStart = t;
}

platform::LocalTime CTrend::GetStartTime() const {
  std::lock_guard<std::mutex> lock(m_timeLock);
  return m_stStart;
}

CTrend::tagChartIndexes CTrend::GetIndexes() const {
  std::lock_guard<std::mutex> lock(m_csData);
  return {m_nNewest, m_nFilled, m_nSamplesPerScreen};
}

void CTrend::SetIndexes(std::int32_t newest, std::int32_t filled) {
  std::lock_guard<std::mutex> lock(m_csData);
  m_nNewest = newest;
  m_nFilled = std::clamp(filled, 0, kRing);
}

void CTrend::SetView(std::int32_t newest, std::int32_t samplesPerScreen) {
  std::lock_guard<std::mutex> lock(m_csData);
  m_nNewest = newest;
  m_nSamplesPerScreen = samplesPerScreen;
}

void CTrend::ClearData() {
  WaitSegmentWrites();
  // 25,600,000 cells take tens of milliseconds; the receive thread must not wait on the lock
  // for them. A packet stored meanwhile is as good as one stored just before the clear.
  for (int k = 0; k < kOsciChannelSlots; ++k) ClearOsciRing(k);
  {
    std::lock_guard<std::mutex> lock(m_csData);
    m_nNewest = 0;
    m_nFilled = 0;
    m_bSegmentOpen = 0;
  }
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    OsciStatStore(c.nLastSeq, 0);
    OsciStatStore(c.nMax, 0);
    OsciStatStore(c.nMin, 0);
    // The next packet seeds the range again; otherwise the zeros above would stay in it.
    OsciStatStore(c.bHasData, 0);
  }
  g_OsciStore.szComment[0] = 0;
  // The saved zoom view refers to samples that are now gone, so it is dropped with them.
  m_bZoomed = 0;
  g_OsciStore.nZoomSavedNewest = 0;
  g_OsciStore.fZoomSavedSpan = 0.0f;
  g_OsciStore.nZoomActive = 0;
  std::fill(std::begin(g_OsciStore.ZoomRange), std::end(g_OsciStore.ZoomRange), tagOsciZoomRange{});
  g_OsciStore.bZoomFirst = 1;
  g_OsciStore.bZoomApplied = 0;
}

void CTrend::ResetAll() {
  WaitSegmentWrites();
  for (tagOsciSelect& s : g_OsciSelect) s.nKey = 0;
  ResetOsciStore();
  m_bLive = 0;
  {
    std::lock_guard<std::mutex> lock(m_csData);
    m_nFilled = 0;
    m_nNewest = 0;
  }
  m_drives.ClearChannelCounts();
  m_stFileStart = {};
}

// Does nothing, start time included, unless the ring is full.
void CTrend::UnrollRing() {
  std::int32_t newest = 0;
  {
    std::lock_guard<std::mutex> lock(m_csData);
    if (m_nFilled != kRing) return;
    newest = m_nNewest;
  }
  WaitSegmentWrites();
  const platform::LocalTime start = OsciUnrolledStart(platform::LocalNow(), m_nPeriodMs.load());
  SetStartTime(start);

  // With newest 99 the oldest cell is 100: it moves to 0, and cell 99 ends up last. For -1 this
  // gives kRing, which the remainder below brings back to 0.
  const std::int32_t oldest = (newest < 0 ? newest + kRing : newest) + 1;
  // The record after the last channel slot lends its ring as scratch; rotating in place would
  // overwrite cells not yet read.
  std::int32_t* scratch = g_OsciStore.Channel[kOsciChannelSlots].pRing;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    std::int32_t* ring = g_OsciStore.Ring[k];
    for (std::int32_t j = 0; j < kRing; ++j) OsciCellStore(scratch[j], OsciCellLoad(ring[(oldest + j) % kRing]));
    for (std::int32_t j = 0; j < kRing; ++j) OsciCellStore(ring[j], OsciCellLoad(scratch[j]));
    // The block summary goes by ring position, so it no longer fits once the samples have moved.
    RebuildOsciBlocks(k);
  }
  std::lock_guard<std::mutex> lock(m_csData);
  m_nNewest = kRing - 1;
}

void CTrend::BeginSegment(std::uint32_t seq) {
  // The segment's length is fixed from the channel count at its opening.
  m_nSegmentPackets = OsciSegmentPackets(OsciStatLoad(g_OsciStore.nChannels));
  m_nSegmentStartSeq = seq;
  m_bSegmentOpen = 1;
  SetStartTime(platform::LocalNow());
}

std::string CTrend::MakeAutoSaveFileName() const {
  const platform::LocalTime t = platform::LocalNow();
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d %02d%02d%02d.osc", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return g_strOsciAutoSaveDir + "/" + name;
}

void CTrend::WriteSegment(std::uint32_t endSeq) {
  IOsciSegmentSink* sink = m_pSegmentSink.load();
  if (!sink) return;
  // The segment holds its packets from its first up to the one before endSeq, exactly where
  // AddPacket stored them; the next segment begins with endSeq, so no sample falls between.
  const std::int32_t first = static_cast<std::int32_t>(PacketStart(m_nSegmentStartSeq.load()));
  // Segment start 19,999 with endSeq 20,001 gives first 1,279,936 and last 63, a stretch over the
  // ring's end.
  const std::int32_t last = IndexBefore(PacketStart(endSeq));
  sink->SaveSegment(*this, MakeAutoSaveFileName(), first, last);
}

void CTrend::WaitSegmentWrites() {
  if (IOsciSegmentSink* sink = m_pSegmentSink.load()) sink->WaitIdle();
}

void CTrend::SaveOnStop() {
  if (g_bMachineListChanging.load() || !g_bOsciAutoSave.load() || !m_bSegmentOpen.load()) return;
  // WriteSegment leaves out endSeq itself, so the 1 added here brings the latest packet into the
  // file.
  WriteSegment(m_nLatestSeq.load() + 1u);
  // The rings are unrolled or cleared next: the writer must be done with them.
  WaitSegmentWrites();
}
