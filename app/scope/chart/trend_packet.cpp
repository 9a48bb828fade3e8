// Placing one 64-sample packet into the rings (CTrend::AddPacket). A ring position follows from
// the sequence number alone, so late packets and packets of several drives land where they
// belong and nothing is searched or allocated.
#include "app/scope/chart/Trend.h"

#include <algorithm>

namespace {

constexpr std::int32_t kRing = kOsciRingLength;
// How far a channel may lag behind the packet being stored and still hold back the newest index.
constexpr std::int32_t kCatchUpPackets = 30;

bool IsBitKind(std::int32_t kind) { return kind == 1 || kind == 2; }
// Bit `bit` of a status word; a bit number beyond 15 (only a damaged record has one) is taken
// modulo 16 rather than shifted out of range.
std::int32_t BitOf(std::uint16_t word, std::int32_t bit) { return (word >> (bit & 15)) & 1; }

std::uint32_t LastSeq(const tagOsciChannel& c) { return static_cast<std::uint32_t>(OsciStatLoad(c.nLastSeq)); }
void SetLastSeq(tagOsciChannel& c, std::uint32_t s) { OsciStatStore(c.nLastSeq, static_cast<std::int32_t>(s)); }

// Bit channels that share the status word of channel c: every other bit record of the same drive
// and register. A word record of the same register keeps its own samples.
bool SharesWord(const tagOsciChannel& k, const tagOsciChannel& c) {
  return IsBitKind(k.nKind) && k.nDriveNo == c.nDriveNo && k.nRegister == c.nRegister;
}

void WidenRange(tagOsciChannel& c, tagOsciBlockRange r) {
  OsciStatStore(c.nMax, std::max(OsciStatLoad(c.nMax), r.nMax));
  OsciStatStore(c.nMin, std::min(OsciStatLoad(c.nMin), r.nMin));
}

// Writes 64 values into ring k from position p and records their range for the block. The
// range is worked out by the caller from the plain words, where the compiler can vectorise it;
// the cells themselves are atomics and are stored one by one.
template <class Value>
void StoreSamples(int k, std::int32_t p, const std::uint16_t* words, Value value, tagOsciBlockRange range) {
  std::int32_t* ring = g_OsciStore.Ring[k] + p;
  for (int i = 0; i < kOsciPacketSamples; ++i) OsciCellStore(ring[i], value(words[i]));
  OsciBlockStore(g_OsciBlocks[k][p / kOsciPacketSamples], range);
}

template <class Word>
tagOsciBlockRange WordRange(const std::uint16_t* words) {
  Word lo = static_cast<Word>(words[0]), hi = lo;
  for (int i = 1; i < kOsciPacketSamples; ++i) {
    const Word v = static_cast<Word>(words[i]);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

}  // namespace

void CTrend::AddPacket(const tagEthernetOscilloBody& body, std::uint32_t s) {
  if (g_bMachineListChanging.load()) return;
  const int c = body.channel;
  if (c >= kOsciChannelSlots) return;
  m_nLatestSeq = s;
  if (g_bOsciAutoSave.load()) CloseSegmentIfDue(s);

  tagOsciChannel* records = g_OsciStore.Channel;
  tagOsciChannel& ch = records[c];
  if (LastSeq(ch) > s) return;
  SetLastSeq(ch, s);
  const bool fanOut = IsBitKind(ch.nKind) && !g_bOsciFaultUpload.load();
  if (fanOut)
    for (int k = 0; k < kOsciChannelSlots; ++k)
      if (k != c && records[k].bEnabled && SharesWord(records[k], ch)) SetLastSeq(records[k], s);

  const auto p = static_cast<std::int32_t>((static_cast<std::uint64_t>(s) * kOsciPacketSamples) % kRing);
  const std::uint16_t* w = body.samples;
  const bool isSigned = ch.sScale < 0;
  auto word = [isSigned](std::uint16_t v) {
    return isSigned ? static_cast<std::int32_t>(static_cast<std::int16_t>(v)) : static_cast<std::int32_t>(v);
  };

  if (!OsciStatLoad(ch.bHasData)) {
    if (!fanOut) {
      OsciStatStore(ch.nMax, word(w[0]));
      OsciStatStore(ch.nMin, word(w[0]));
    } else {
      for (int k = 0; k < kOsciChannelSlots; ++k) {
        tagOsciChannel& r = records[k];
        if (k == c || !SharesWord(r, ch)) continue;
        SetLastSeq(r, s);
        OsciStatStore(r.nMax, BitOf(w[0], r.nBit));
        OsciStatStore(r.nMin, BitOf(w[0], r.nBit));
      }
    }
    OsciStatStore(ch.bHasData, 1);
  }

  if (!fanOut) {
    const tagOsciBlockRange range = isSigned ? WordRange<std::int16_t>(w) : WordRange<std::uint16_t>(w);
    StoreSamples(c, p, w, word, range);
    WidenRange(ch, range);
  } else {
    // A bit is 1 somewhere in the packet when it is set in the OR of all words, 1 everywhere
    // when it is set in their AND.
    std::uint16_t any = 0, all = 0xFFFF;
    for (int i = 0; i < kOsciPacketSamples; ++i) {
      any = static_cast<std::uint16_t>(any | w[i]);
      all = static_cast<std::uint16_t>(all & w[i]);
    }
    for (int k = 0; k < kOsciChannelSlots; ++k) {
      tagOsciChannel& r = records[k];
      if (k != c && !SharesWord(r, ch)) continue;
      SetLastSeq(r, s);
      const std::int32_t bit = r.nBit;
      const tagOsciBlockRange range{BitOf(all, bit), BitOf(any, bit)};
      StoreSamples(k, p, w, [bit](std::uint16_t v) { return BitOf(v, bit); }, range);
      WidenRange(r, range);
    }
  }

  std::uint32_t n = 0;
  if (!CommonNewest(s, &n)) return;  // no online channel: the recording keeps what it shows
  const std::uint64_t through = (static_cast<std::uint64_t>(n) + 1) * kOsciPacketSamples;
  const std::int32_t newest = OsciPacketEndIndex(n);
  std::lock_guard<std::mutex> lock(m_csData);
  if (!m_bFrozen.load()) m_nNewest = newest;
  m_nFilled = m_nFilled >= kRing ? kRing : static_cast<std::int32_t>(std::min<std::uint64_t>(through, kRing));
}

bool CTrend::CommonNewest(std::uint32_t s, std::uint32_t* newest) const {
  const tagOsciChannel* records = g_OsciStore.Channel;
  bool online[kOsciChannelSlots];
  int first = -1;
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    online[k] = records[k].nDriveNo != 0 && m_drives.IsDriveOnline(records[k].nDriveNo);
    if (first < 0 && online[k] && records[k].bEnabled) first = k;
  }
  if (first < 0) return false;
  std::uint32_t n = LastSeq(records[first]);
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    if (!online[k]) continue;
    const std::uint32_t v = LastSeq(records[k]);
    if (v < n && static_cast<std::int32_t>(s - v) <= kCatchUpPackets) n = v;
  }
  *newest = n;
  return true;
}

void CTrend::CloseSegmentIfDue(std::uint32_t s) {
  if (!m_bSegmentOpen.load()) {
    BeginSegment(s);
    return;
  }
  const std::uint32_t length = static_cast<std::uint32_t>(m_nSegmentPackets.load()) - 1u;
  if (s - m_nSegmentStartSeq.load() < length) return;
  WriteSegment(s);
  BeginSegment(s);
}
