#pragma once
// The oscilloscope view's record of the recording it shows: which file holds it, which segment
// is on screen, and whether the data may be written back or still needs saving. The view owns
// one; the file commands and the sampling start read and change it on the user-interface thread.
#include <cstdint>
#include <string>

inline constexpr char kReplayFileName[] = "ReplayOsc.osc";
inline constexpr char kChannelSetFileName[] = "OscChSave.ods";

struct tagOsciFileState {
  std::string m_strRecordFile;        // the current recording file
  std::int32_t m_nSegment = 1;        // segment shown, from 1
  std::int32_t m_nSegmentCount = 0;   // segments of m_strRecordFile
  std::int32_t m_bCanWriteBack = 1;   // the data shown may be rewritten into its segment
  std::int32_t m_bUnsaved = 0;        // the replay file holds data the user has not saved
  std::int32_t m_bNewReplayFile = 1;  // the next start of sampling begins a new replay file
  std::int32_t m_nLoadError = 0;      // result of the last failed load
  std::int32_t m_bLoadSegmentOnly = 0;  // the next load reads one segment without the file check
  std::int32_t m_bRecordUnchecked = 0;  // m_strRecordFile was opened without the file check
  float m_fTimeSpan = 10.0f;          // seconds across the plot
  std::int32_t m_nPacketPeriod = 32;  // ms per 64-sample packet
};
