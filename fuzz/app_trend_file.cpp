// Any bytes read as a trend file (segments 1 to 3, with and without the magic) or as a
// channel-set file give either a refusal or a description whose counts hold: at most 20
// channels, at most a ring of samples, exactly their bytes, texts within their fields. What
// was read writes back as a head that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/scope/files/trend_load.h"
#include "app/scope/osci_store.h"

using namespace osci_files;

namespace {

void CheckHead(const tagTrendHead& h) {
  if (h.channels.size() > 20) std::abort();
  for (const tagTrendChannelHead& c : h.channels) {
    if (c.linkType != 0 && c.linkType != 1) std::abort();
    if (c.desc.size() > 319) std::abort();
  }
  if (h.comment.size() > 319 || !(h.span > 0.0f)) std::abort();
  std::string again;
  CLfWriter w(again);
  PutTrendHead(w, h);
  CLfReader r(again);
  tagTrendHead back;
  if (!ReadTrendHead(r, static_cast<int>(h.channels.size()), back) || r.Left() != 0) std::abort();
  if (back.channels.size() != h.channels.size() || back.comment != h.comment) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int k = 1; k <= 3; ++k) {
    for (bool magic : {true, false}) {
      tagLoadedSegment seg;
      if (ReadTrendSegmentBytes(bytes, k, magic, seg) != 0) continue;
      const std::int64_t n = static_cast<std::int64_t>(seg.channels.head.channels.size());
      if (seg.samples < 0 || seg.samples > kOsciRingLength || seg.channels.periodMs < 1) std::abort();
      if (static_cast<std::int64_t>(seg.sampleBytes.size()) != n * seg.samples * 4) std::abort();
      if (seg.segments < k) std::abort();
      CheckHead(seg.channels.head);
    }
  }
  tagLoadedChannels set;
  if (ReadChannelSetBytes(bytes, set) == 0) {
    if (set.head.channels.empty() || set.periodMs < 1) std::abort();
    CheckHead(set.head);
  }
  return 0;
}
