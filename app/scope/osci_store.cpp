/*
 * Holds the sample rings and channel records, resets them, finds the smallest and largest sample
 * of a stretch, and converts text between UTF-8 and the records' UTF-16 fields. Each ring has a
 * second table with the range of every 64-sample block, and OsciRingRange trusts it for whole
 * blocks, so whatever changes cells must keep the blocks in step. InitOsciStore has to run first,
 * because later resets take their colours from the table it copies into the store.
 */
#include "app/scope/osci_store.h"

#include <algorithm>
#include <cstring>

tagOsciStore g_OsciStore;
tagOsciSelect g_OsciSelect[kOsciChannelSlots];
tagOsciBlockRange g_OsciBlocks[kOsciChannelSlots][kOsciRingPackets];

std::atomic<std::int32_t> g_bOsciRunning{0};
std::atomic<std::int32_t> g_bOsciFaultUpload{0};
std::atomic<std::int32_t> g_bOsciAutoSave{0};
std::atomic<std::int32_t> g_bOsciHistoryShown{0};
std::atomic<std::int32_t> g_bOsciSegmentModified{0};
std::atomic<std::int32_t> g_bOsciAxisDirty{0};
std::atomic<std::int32_t> g_bMachineListChanging{0};
std::int32_t g_nOsciPacketPeriod = 0;
COLORREF g_crOsciGrid = 0xC8C8C8;
COLORREF g_crOsciRuler = 0xFF0000;
COLORREF g_crOsciFont = 0x000000;
COLORREF g_crOsciSurround = 0xE6E6E6;
COLORREF g_crOsciBackground = 0xFFFFFF;
std::string g_strOsciAutoSaveDir;

// The lowest byte is red, so 0x0000FF is pure red and 0xFF0000 pure blue.
const COLORREF kOsciDefaultColours[kOsciChannelSlots] = {
    0x0000FF, 0xFF0000, 0x00FF00, 0x008080, 0x008000, 0xCED148, 0x00A5FF,
    0x13458B, 0x3C45FF, 0x00008B, 0x7FFF00, 0x800000, 0x8B008B, 0x82004B,
    0x3CCD9A, 0x0B86B8, 0xFF901E, 0x2D52A0, 0x00FF7F, 0x238E6B,
};

namespace {

// Every field zero, then the non-zero values of a free record. The store is the only owner of
// the rings, so the ring pointer always names the record's own ring.
void ClearRecord(tagOsciChannel& c, int k, bool withKindAndRadix, bool withRadix) {
  // Zeroing also drops the pointers to parameter values and to the signal row, so a free record
  // refers to no drive.
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.pRing = g_OsciStore.Ring[k];
  c.nPenWidth = 1;
  c.crColour = g_OsciStore.crDefault[k];
  c.nRow = kOsciNoRow;
  c.nLinkType = kOsciNoLink;
  // The callers differ: InitOsciStore leaves kind and radix at 0, ResetOsciStore sets only the
  // kind, ResetOsciChannel sets both.
  if (withKindAndRadix) c.nKind = 3;
  if (withRadix) c.sRadix = 10;
}

void ClearTexts() {
  g_OsciStore.nChannels = 0;
  g_OsciStore.szComment[0] = 0;
  g_OsciStore.szTrendFile[0] = 0;
}

bool InRing(int k) { return k >= 0 && k < kOsciChannelSlots; }

}  // namespace

void ClearOsciRing(int k) {
  if (!InRing(k)) return;
  for (std::int32_t& cell : g_OsciStore.Ring[k]) OsciCellStore(cell, kOsciNoSample);
  // Without this, OsciRingRange would go on reporting the extremes of samples that are gone.
  for (tagOsciBlockRange& b : g_OsciBlocks[k]) OsciBlockStore(b, kOsciEmptyBlock);
}

void RebuildOsciBlocks(int k) {
  if (!InRing(k)) return;
  const std::int32_t* ring = g_OsciStore.Ring[k];
  for (int b = 0; b < kOsciRingPackets; ++b) {
    tagOsciBlockRange r = kOsciEmptyBlock;
    // Block 2, for example, covers cells 128 to 191.
    for (int i = b * kOsciPacketSamples; i < (b + 1) * kOsciPacketSamples; ++i) {
      const std::int32_t v = OsciCellLoad(ring[i]);
      // The no-sample value is larger than any 16-bit reading and would otherwise become the
      // maximum. A block with nothing else keeps the empty range.
      if (v == kOsciNoSample) continue;
      r.nMin = std::min(r.nMin, v);
      r.nMax = std::max(r.nMax, v);
    }
    OsciBlockStore(g_OsciBlocks[k][b], r);
  }
}

// Steps through whole blocks where it can and through single cells at the edges, so a long stretch
// costs about one step per 64 samples.
bool OsciRingRange(int k, std::int32_t first, std::int32_t count, std::int32_t* lo, std::int32_t* hi) {
  if (!InRing(k) || count <= 0) return false;
  // More than one full turn would only visit the same cells again.
  count = std::min(count, kOsciRingLength);
  // The remainder of a negative number is negative in C++, hence the second step: first = -10
  // becomes 1,279,990.
  std::int32_t i = ((first % kOsciRingLength) + kOsciRingLength) % kOsciRingLength;
  const std::int32_t* ring = g_OsciStore.Ring[k];
  tagOsciBlockRange r = kOsciEmptyBlock;
  while (count > 0) {
    // From 60 over 200 positions this reads cells 60 to 63, then the three blocks from 64 to 255,
    // then cells 256 to 259.
    if (i % kOsciPacketSamples == 0 && count >= kOsciPacketSamples) {
      const tagOsciBlockRange b = OsciBlockLoad(g_OsciBlocks[k][i / kOsciPacketSamples]);
      r.nMin = std::min(r.nMin, b.nMin);
      r.nMax = std::max(r.nMax, b.nMax);
      i += kOsciPacketSamples;
      count -= kOsciPacketSamples;
    } else {
      const std::int32_t v = OsciCellLoad(ring[i]);
      if (v != kOsciNoSample) {
        r.nMin = std::min(r.nMin, v);
        r.nMax = std::max(r.nMax, v);
      }
      ++i;
      --count;
    }
    // The ring length is a multiple of 64, so neither kind of step can jump past the end and the
    // test for equality is enough.
    if (i == kOsciRingLength) i = 0;
  }
  // Still the empty range, so no sample was met; *lo and *hi stay unwritten.
  if (r.nMin > r.nMax) return false;
  if (lo) *lo = r.nMin;
  if (hi) *hi = r.nMax;
  return true;
}

void InitOsciStore() {
  g_OsciStore.nZoomSavedNewest = 0;
  g_OsciStore.fZoomSavedSpan = 0.0f;
  g_OsciStore.nZoomActive = 0;
  g_OsciStore.bZoomFirst = 1;
  g_OsciStore.bZoomApplied = 0;
  std::memset(g_OsciStore.ZoomRange, 0, sizeof g_OsciStore.ZoomRange);
  // Must come before the loop, since ClearRecord takes each record's colour from crDefault.
  std::copy(std::begin(kOsciDefaultColours), std::end(kOsciDefaultColours), g_OsciStore.crDefault);
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    ClearOsciRing(k);
    ClearRecord(g_OsciStore.Channel[k], k, false, false);
  }
  // The extra record after the 20 slots gets its own ring and otherwise stays zero, without the
  // free-record values.
  tagOsciChannel& scratch = g_OsciStore.Channel[kOsciChannelSlots];
  std::memset(static_cast<void*>(&scratch), 0, sizeof scratch);
  scratch.pRing = g_OsciStore.ScratchRing;
  ClearTexts();
}

// Only the record comes from the array passed in; the ring cleared is the store's ring k.
void ResetOsciChannel(tagOsciChannel* channels, int k) {
  if (!channels || k < 0 || k >= kOsciChannelSlots) return;
  ClearRecord(channels[k], k, true, true);
  ClearOsciRing(k);
}

void ResetOsciStore() {
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    ClearOsciRing(k);
    ClearRecord(g_OsciStore.Channel[k], k, true, false);
  }
  ClearTexts();
}

void OsciTextSet(char16_t* dest, std::size_t width, std::string_view s) {
  if (!dest || width == 0) return;
  std::size_t out = 0;
  // One unit is set aside for the terminator.
  const std::size_t room = width - 1;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // Stands unless a valid sequence is decoded below: one U+FFFD for one byte consumed.
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b < 0xF5) {
      const std::size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // Keeps the payload bits of the first byte: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
      char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
      std::size_t j = 1;
      for (; j < need && i + j < s.size(); ++j) {
        const unsigned char c = static_cast<unsigned char>(s[i + j]);
        if ((c & 0xC0) != 0x80) break;
        v = (v << 6) | (c & 0x3F);
      }
      const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
      // A broken sequence costs one U+FFFD: in E2 82 41 the first two bytes are replaced together
      // and the 41 is read afresh as "A".
      if (j == need && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
        cp = v;
        len = need;
      } else {
        len = j;  // resynchronise on the first byte that does not continue the sequence
      }
    }
    const std::size_t units = cp >= 0x10000 ? 2 : 1;
    // Stops before a character that does not fit whole, so a pair is dropped rather than halved.
    if (out + units > room) break;
    if (units == 2) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      const char32_t v = cp - 0x10000;
      dest[out++] = static_cast<char16_t>(0xD800 + (v >> 10));
      dest[out++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      dest[out++] = static_cast<char16_t>(cp);
    }
    i += len;
  }
  dest[out] = 0;
}

// Reading ends at the first zero unit or at the width, so an unterminated field is not overrun. A
// null source gives an empty string.
std::string OsciTextGet(const char16_t* src, std::size_t width) {
  std::string r;
  if (!src) return r;
  for (std::size_t i = 0; i < width && src[i]; ++i) {
    char32_t cp = src[i];
    // A high surrogate counts only with a low one right after it inside the field; the pair
    // becomes one code point and the second unit is skipped.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < width && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // A surrogate left without its partner has no valid UTF-8 form, so it becomes U+FFFD.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      r += static_cast<char>(cp);
    } else if (cp < 0x800) {
      r += static_cast<char>(0xC0 | (cp >> 6));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      r += static_cast<char>(0xE0 | (cp >> 12));
      r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (cp >> 18));
      r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return r;
}
