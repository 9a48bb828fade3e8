#pragma once
// The oscilloscope's global sample store, its channel records, the table of selected signals and
// the oscilloscope flags that the rest of the program reads. The store is one static block: it
// exists for the whole run and is never allocated while sampling; main() sets it up before
// anything else runs (InitOsciStore). Texts are UTF-16 with the widths of the record layout (at
// most width - 1 units, always terminated); OsciText* convert. No Qt here, so the drive model,
// the chart engine and their tests use these declarations headless.
//
// The receive thread writes ring cells while the user-interface thread draws them, so every
// cell is read and written through OsciCellLoad/OsciCellStore (relaxed atomics: a reader may see
// a packet half stored for one frame, never a torn value). The same holds for the statistics
// the chart engine keeps in the channel records (nLastSeq, nMax, nMin, bHasData): OsciStat*.
#include "platform/wintypes.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct tagSignalEntry;  // one row of a model's signal table (model tables)

constexpr int kOsciChannelSlots = 20;
constexpr int kOsciRingLength = 1'280'000;  // 20,000 packets of 64 samples
constexpr std::int32_t kOsciNoSample = 0x10000;
constexpr int kOsciReferenceSlots = 8;
constexpr int kOsciNoRow = 1'280'000;       // nRow of a record bound to no signal row
constexpr int kOsciNoLink = 3;              // nLinkType of a record bound to no drive
constexpr int kOsciDeletedDrive = 128;      // nDriveNo after the main frame deleted the drive
// Drive numbers a channel or key may name: positions 0..125 of the drive list. The key keeps the
// number in 8 bits and 128 marks a deleted drive, so a drive further down the list cannot be
// sampled; the place where a drive is chosen refuses it with a message.
constexpr int kOsciMaxDriveNo = 126;
constexpr bool IsOsciDriveNo(int driveNo) { return driveNo >= 1 && driveNo <= kOsciMaxDriveNo; }
constexpr int kOsciPacketSamples = 64;
constexpr int kOsciRingPackets = kOsciRingLength / kOsciPacketSamples;  // 20,000

struct tagOsciChannel {
  char16_t szName[100];  // drive name, a backslash, signal name
  char16_t szDesc[320];
  std::int32_t nKind;
  std::int32_t nScaleKind;
  float fFactor;
  // Into the drive object's raw parameter values, so the scaling follows them live.
  const std::atomic<std::uint16_t>* pRefValue[kOsciReferenceSlots];
  std::int32_t nFullScale;
  std::int32_t nPrecision;
  float fRefFactor[kOsciReferenceSlots];
  std::int32_t bRefFactor[kOsciReferenceSlots];
  std::int32_t nRefScale[kOsciReferenceSlots];
  std::int32_t bCanInvert;
  std::int32_t bInvert;
  std::int32_t nBit;
  std::int32_t nDriveNo;  // 1-based position in g_DriveList; 0 none; 128 drive deleted
  std::int32_t nPenWidth;
  std::int32_t nPenStyle;
  std::int32_t nMax;
  std::int32_t nMin;
  std::int32_t nScaleMax;
  std::int32_t nScaleMin;
  std::int16_t sScale;
  std::int16_t sRadix;
  std::int32_t nLastSeq;
  char16_t szModel[256];
  char16_t szVersion[256];
  std::int32_t nRegister;
  std::int32_t nSelectAddr;
  std::int32_t nRow;
  std::int32_t nOrder;
  COLORREF crColour;
  char16_t szUnit[8];
  std::int32_t bEnabled;
  std::int32_t bShown;
  std::int32_t bHasData;
  std::int32_t nLinkType;  // 1 Ethernet, 0 serial, 3 none
  const tagSignalEntry* pSignal;  // the row of the drive's signal table
  std::int32_t* pRing;
};

struct tagOsciZoomRange {
  std::int32_t nMax;
  std::int32_t nMin;
  std::int32_t bActive;
};

struct tagOsciStore {
  std::int32_t Ring[kOsciChannelSlots][kOsciRingLength];
  std::int32_t ScratchRing[kOsciRingLength];
  tagOsciChannel Channel[kOsciChannelSlots + 1];  // record 20: only pRing (the scratch ring)
  std::int32_t nChannels;
  char16_t szComment[320];
  char16_t szTrendFile[260];
  COLORREF crDefault[kOsciChannelSlots];
  std::int32_t nZoomSavedNewest;
  float fZoomSavedSpan;
  std::int32_t nZoomActive;
  std::int32_t bZoomFirst;
  std::int32_t bZoomApplied;
  tagOsciZoomRange ZoomRange[kOsciChannelSlots];
};

// Smallest and largest sample of one 64-sample block of a ring (the place of one packet), kept
// as samples are stored so that drawing a column costs what the screen shows. A block without
// a sample has nMin > nMax.
struct tagOsciBlockRange {
  std::int32_t nMin;
  std::int32_t nMax;
};
constexpr tagOsciBlockRange kOsciEmptyBlock{INT32_MAX, INT32_MIN};

struct tagOsciSelect {
  std::uint32_t nKey;  // drive number << 24 | bit number << 16 | row; 0 = free
  std::uint32_t bNew;  // 1 = chosen, its channel record not made yet
};

constexpr std::uint32_t MakeOsciKey(int driveNo, int bit, int row) {
  return (static_cast<std::uint32_t>(driveNo & 0xFF) << 24) |
         (static_cast<std::uint32_t>(bit & 0xFF) << 16) | (static_cast<std::uint32_t>(row) & 0xFFFFu);
}
constexpr int OsciKeyDrive(std::uint32_t key) { return static_cast<int>(key >> 24); }
constexpr int OsciKeyBit(std::uint32_t key) { return static_cast<int>((key >> 16) & 0xFF); }
constexpr int OsciKeyRow(std::uint32_t key) { return static_cast<int>(key & 0xFFFF); }

extern tagOsciStore g_OsciStore;
extern tagOsciSelect g_OsciSelect[kOsciChannelSlots];
// Block ranges of ring k: g_OsciBlocks[k][position / 64]; cleared with the rings.
extern tagOsciBlockRange g_OsciBlocks[kOsciChannelSlots][kOsciRingPackets];

inline std::int32_t OsciCellLoad(const std::int32_t& cell) {
  return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(cell)).load(std::memory_order_relaxed);
}
inline void OsciCellStore(std::int32_t& cell, std::int32_t v) {
  std::atomic_ref<std::int32_t>(cell).store(v, std::memory_order_relaxed);
}
inline std::int32_t OsciStatLoad(const std::int32_t& field) { return OsciCellLoad(field); }
inline void OsciStatStore(std::int32_t& field, std::int32_t v) { OsciCellStore(field, v); }
inline tagOsciBlockRange OsciBlockLoad(const tagOsciBlockRange& b) {
  return {OsciCellLoad(b.nMin), OsciCellLoad(b.nMax)};
}
inline void OsciBlockStore(tagOsciBlockRange& b, tagOsciBlockRange v) {
  OsciCellStore(b.nMin, v.nMin);
  OsciCellStore(b.nMax, v.nMax);
}

// Fills ring k with the no-sample value and empties its block ranges.
void ClearOsciRing(int k);
// Recomputes the block ranges of ring k from its cells (after the rings were written other than
// sample by sample, as a trend file does when it loads).
void RebuildOsciBlocks(int k);
// Smallest and largest sample of ring k over count positions from first on (running over the
// ring's end), missing samples left out; false when the stretch holds no sample.
bool OsciRingRange(int k, std::int32_t first, std::int32_t count, std::int32_t* lo, std::int32_t* hi);

// Flags shared with the main frame and the drive code. Read on several threads.
extern std::atomic<std::int32_t> g_bOsciRunning;          // sampling runs on some drive
extern std::atomic<std::int32_t> g_bOsciFaultUpload;      // a fault waveform is being uploaded
extern std::atomic<std::int32_t> g_bOsciAutoSave;         // long recordings saved in segments
extern std::atomic<std::int32_t> g_bOsciHistoryShown;     // the chart shows a loaded recording
extern std::atomic<std::int32_t> g_bMachineListChanging;  // the drive list is being renumbered
extern std::atomic<std::int32_t> g_bOsciSegmentModified;  // the segment shown was changed since it was loaded
extern std::atomic<std::int32_t> g_bOsciAxisDirty;        // the value-axis margins need a repaint
extern std::int32_t g_nOsciPacketPeriod;                  // ms per 64-sample packet
extern COLORREF g_crOsciGrid, g_crOsciRuler, g_crOsciFont, g_crOsciSurround, g_crOsciBackground;
extern std::string g_strOsciAutoSaveDir;

// Default colour of each channel slot (0x00BBGGRR).
extern const COLORREF kOsciDefaultColours[kOsciChannelSlots];

// Store initialisation; main() calls it once before the program starts. Safe to call again
// (tests).
void InitOsciStore();
// Resets record k (0..19) of the channel array and fills ring k with the no-sample value.
void ResetOsciChannel(tagOsciChannel* channels, int k);
// Fills all rings with the no-sample value, resets records 0..19 (radix stays 0) and clears the
// channel count, comment and trend-file path. Zoom state, default colours and g_OsciSelect stay.
void ResetOsciStore();

// UTF-8 into a fixed UTF-16 field: at most N - 1 units, never a split surrogate pair; invalid
// UTF-8 bytes become U+FFFD.
void OsciTextSet(char16_t* dest, std::size_t width, std::string_view utf8);
template <std::size_t N>
void OsciTextSet(char16_t (&dest)[N], std::string_view utf8) {
  OsciTextSet(dest, N, utf8);
}
// A terminated UTF-16 field (at most width units read) as UTF-8.
std::string OsciTextGet(const char16_t* src, std::size_t width);
template <std::size_t N>
std::string OsciTextGet(const char16_t (&src)[N]) {
  return OsciTextGet(src, N);
}
