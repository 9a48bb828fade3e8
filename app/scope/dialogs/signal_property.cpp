/*
 * Moves a channel's limits and pen between the store and the dialog's texts, and shifts its
 * samples in time. OpenSignalProperty gives the texts at opening, SignalPropertyChanged compares
 * the user's entry with them, and its answer goes into ApplySignalProperty as changed. Applying
 * writes the channel record first, then the signal table and range file of each matching drive, so
 * a failure on a file leaves the record already changed. The same zoomLimits value has to be used
 * for opening and applying, or limits read from one range would be written to the other.
 */
#include "app/scope/dialogs/signal_property.h"

#include <algorithm>

#include "app/model/model_tables.h"
#include "app/model/param_values.h"
#include "app/scope/commands/osci_project_drives.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/scope/settings/osci_paths.h"
#include "app/scope/settings/signal_limits.h"
#include "app/scope/settings/signal_row_file.h"

namespace {

constexpr int kMaxShiftMs = 2000;
constexpr int kSamplesPerMs = 2;  // 64 samples per 32 ms packet

double AwayFromZero(double u) { return u > 0 ? u + 0.005 : (u < 0 ? u - 0.005 : u); }

}  // namespace

tagSignalPropertyView OpenSignalProperty(int k, bool zoomLimits, bool recordingShown, bool anySampling) {
  const tagOsciChannel& c = g_OsciStore.Channel[k];
  const tagOsciZoomRange& z = g_OsciStore.ZoomRange[k];
  tagSignalPropertyView v;
  v.name = OsciTextGet(c.szName);
  // The zoom range and the channel's own scale are separate raw limits; the pair shown here is the
  // pair ApplySignalProperty overwrites.
  v.upper = OsciLimitText(c, zoomLimits ? z.nMax : c.nScaleMax, recordingShown);
  v.lower = OsciLimitText(c, zoomLimits ? z.nMin : c.nScaleMin, recordingShown);
  v.width = std::to_string(c.nPenWidth);
  v.style = c.nPenStyle;
  v.shiftEnabled = !anySampling;
  return v;
}

bool SignalPropertyChanged(const tagSignalPropertyView& opened, const tagSignalPropertyEntry& now,
                           COLORREF openColour, COLORREF colour, bool running) {
  if (running) return false;
  // Texts are compared, not values, so 10 retyped as 10.0 counts as a change.
  return now.upper != opened.upper || now.lower != opened.lower || now.width != opened.width ||
         now.style != opened.style || colour != openColour;
}

enSignalPropertyResult ApplySignalProperty(int k, bool zoomLimits, bool recordingShown, bool changed,
                                           const tagSignalPropertyEntry& entry, IOsciProjectDrives& drives,
                                           const std::string& projectPath, const std::function<void()>& saveChannelFile,
                                           std::string* failedPath) {
  tagOsciChannel& c = g_OsciStore.Channel[k];
  tagOsciZoomRange& z = g_OsciStore.ZoomRange[k];
  const double u = TextToDouble(entry.upper);
  const double v = TextToDouble(entry.lower);
  // Equal limits are refused too, before anything is stored: 5 and 5 both become 5.005.
  if (AwayFromZero(u) <= AwayFromZero(v)) return enSignalPropertyResult::LimitsRefused;
  std::int32_t raw = 0;
  // A kind the limits cannot be converted for keeps its limits.
  if (OsciLimitRaw(c, u, recordingShown, raw)) (zoomLimits ? z.nMax : c.nScaleMax) = raw;
  if (OsciLimitRaw(c, v, recordingShown, raw)) (zoomLimits ? z.nMin : c.nScaleMin) = raw;
  const int width = TextToInt(entry.width);
  // The new limits are already stored at this point, so a refused width does not undo them.
  if (width < 1 || width > 4) return enSignalPropertyResult::WidthRefused;
  c.nPenWidth = width;
  c.nPenStyle = entry.style;
  g_bOsciSegmentModified = changed ? 1 : 0;
  g_bOsciAxisDirty = 1;

  const std::int32_t upper = zoomLimits ? z.nMax : c.nScaleMax;
  const std::int32_t lower = zoomLimits ? z.nMin : c.nScaleMin;
  const std::string full = OsciTextGet(c.szName);
  // The drive's name is the part before the first backslash: "D1\Speed" gives "D1". Without a
  // backslash the whole text is taken.
  const std::string name = full.substr(0, full.find('\\'));
  const std::string model = OsciTextGet(c.szModel);
  const std::string version = OsciTextGet(c.szVersion);
  for (int i = 0; i < drives.DriveCount(); ++i) {
    const tagOsciDriveIdentity d = drives.Identity(i);
    // All four must match, as the row number below only has meaning in the table of that model,
    // version and link kind.
    if (d.name != name || d.linkKind != c.nLinkType || d.model != model || d.version != version) continue;
    tagSignalTable* table = drives.SignalTable(i);
    // The row comes from the channel record and may not fit this table, so it is checked against
    // both the count and the entries held.
    if (table && c.nRow >= 0 && c.nRow < std::min<int>(table->count, static_cast<int>(table->entries.size()))) {
      table->entries[static_cast<std::size_t>(c.nRow)].value6 = upper;
      table->entries[static_cast<std::size_t>(c.nRow)].value7 = lower;
    }
    std::string path;
    // The order matters: the table is tested before it is dereferenced, and the path is built
    // before it is used.
    if (!table ||
        osci_settings::DriveFilePath(projectPath, d.name, osci_settings::kMaxMinFileName, path) !=
            osci_settings::enPathResult::Ok ||
        !osci_settings::SaveMaxMinFile(path, *table)) {
      // Drives earlier in the loop keep their written files. If no path could be built, the
      // drive's name is reported instead.
      if (failedPath) *failedPath = path.empty() ? d.name : path;
      return enSignalPropertyResult::RangeFileFailed;
    }
    if (saveChannelFile) saveChannelFile();
  }
  return enSignalPropertyResult::Done;
}

bool OsciShiftRing(int k, double ms, bool left) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused as well.
  if (!(ms >= 0 && ms <= kMaxShiftMs)) return false;
  // The cast drops fractions of a millisecond: 1.9 ms moves 2 samples, and 0.9 ms moves none but
  // still returns true.
  const auto n = static_cast<std::ptrdiff_t>(ms) * kSamplesPerMs;
  if (n > 0) {
    std::int32_t* ring = g_OsciStore.Ring[k];
    // Samples pushed out at one end come back in at the other, so none are lost. The blocks are
    // derived from the ring and must be rebuilt after it.
    std::rotate(ring, left ? ring + n : ring + kOsciRingLength - n, ring + kOsciRingLength);
    RebuildOsciBlocks(k);
  }
  return true;
}
