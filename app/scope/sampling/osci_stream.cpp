// Stream reception: live packets into the chart on the receive thread, the fault-waveform upload
// on the user-interface thread (body check, channel creation, the dump of rejected bodies).
#include <algorithm>
#include <cstdio>

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/settings.h"
#include "app/model/text_format.h"
#include "app/model/view_services.h"
#include "app/scope/files/trend_signal_row.h"
#include "app/scope/sampling/osci_sampling.h"
#include "app/scope/settings/osci_paths.h"
#include "app/scope/settings/settings_file.h"
#include "filebase/ConverterFile.h"
#include "platform/clock.h"

namespace {

// Dumps since program start, for the dump file's running number.
std::atomic<int> g_nDumpCount{0};

// The drive's signal table with at least one row, or null.
const tagSignalTable* RowsOf(CMachine* drive) {
  const tagSignalTable* t = drive ? BindOsciSignalTable(*drive) : nullptr;
  return t && t->count > 0 ? t : nullptr;
}

// The highest register the stream may name: each group of 17 bit rows counts as one register.
std::int64_t LastUploadSignal(const tagSignalTable& t) {
  const int rows = std::min<int>(t.count, static_cast<int>(t.entries.size()));
  return static_cast<std::int64_t>(osci_files::SignalRegister(t.entries[0])) + (rows - t.flaggedCount) +
         t.flaggedCount / 17;
}

}  // namespace

void COsciSampling::OnOscilloData(void* user, std::uint32_t srcIp, std::uint16_t bodyCount, std::uint16_t,
                                  std::uint32_t seq, const std::uint8_t* bodies) {
  const auto* ctx = static_cast<const tagStreamContext*>(user);
  if (!ctx || !ctx->owner) return;
  // One buffer per receive thread, kept: live packets are stored without allocating.
  thread_local std::vector<tagEthernetOscilloBody> decoded;
  decoded.resize(bodyCount);
  for (std::uint16_t i = 0; i < bodyCount; ++i) decoded[i] = ReadOscilloBody(bodies, i);
  ctx->owner->ReceiveDatagram(ctx->manager, srcIp, seq, decoded);
}

void COsciSampling::ReceiveDatagram(const CCommuManage* manager, std::uint32_t srcIp, std::uint32_t seq,
                                    std::vector<tagEthernetOscilloBody>& bodies) {
  bool streaming = false;
  const bool known = FindOsciStreamSender(manager, srcIp, &streaming);
  if (g_bOsciFaultUpload.load()) {
    // The upload makes channels and may show messages: the user-interface thread handles it,
    // from the current drive only.
    if (!known) {
      ++m_nForeign;
      return;
    }
    std::weak_ptr<int> alive = m_alive;
    PostToUiThread([this, alive, manager, srcIp, seq, bodies]() mutable {
      if (alive.expired() || !g_bOsciFaultUpload.load()) return;
      CMachine* current = m_ui.CurrentDrive();
      const int position = PositionOf(current);
      if (!current || current->m_pManager.load() != manager ||
          static_cast<std::uint32_t>(current->m_deviceAddress.load()) != srcIp) {
        ++m_nForeign;
        return;
      }
      HandleUploadDatagram(position + 1, seq, bodies);
    });
    return;
  }
  if (!known || !streaming) {
    ++m_nForeign;
    return;
  }
  if (!m_bRunning.load() && !(seq <= kPendingStartSeq && m_bStartPending.load())) return;
  for (tagEthernetOscilloBody& b : bodies) {
    --b.channel;
    m_Trend.AddPacket(b, seq);
    ++m_nPacketCount;
  }
}

void COsciSampling::HandleUploadDatagram(int driveNo, std::uint32_t seq, std::vector<tagEthernetOscilloBody>& bodies) {
  if (seq != 0) {
    for (tagEthernetOscilloBody& b : bodies) {
      --b.channel;
      m_Trend.AddPacket(b, seq);
      ++m_nPacketCount;
    }
    if (seq > 3) {
      m_ui.RefreshListValues();
      m_ui.InvalidateValueAxes();
    }
    return;
  }
  int handled = 0;
  for (tagEthernetOscilloBody& b : bodies) {
    --b.channel;
    if (!CheckUploadBody(driveNo, b.channel, b.signalIndex)) DumpRejectedBodies(bodies);
    if (!CreateUploadChannel(driveNo, b.channel, b.signalIndex)) break;
    m_Trend.AddPacket(b, 0);
    ++m_nPacketCount;
    ++handled;
  }
  m_ui.RebuildListRows();
  if (handled > 0) {
    m_bNewReplayFile = 0;
    m_bUnsaved = 1;
  }
}

int COsciSampling::CheckUploadBody(int driveNo, int channel, int signal) const {
  if (!IsOsciDriveNo(driveNo) || channel < 0 || channel >= kOsciChannelSlots) return 0;
  const tagSignalTable* t = RowsOf(GetMachineAt(driveNo - 1));
  if (!t) return 0;
  return signal >= osci_files::SignalRegister(t->entries[0]) && signal <= LastUploadSignal(*t) ? 1 : 0;
}

int COsciSampling::CreateUploadChannel(int driveNo, int channel, int signal) {
  CMachine* drive = IsOsciDriveNo(driveNo) ? GetMachineAt(driveNo - 1) : nullptr;
  if (!drive) {
    PostMessageBoxText(FormatText("设备站点号为%d错误!", {driveNo}));
    return 0;
  }
  if (channel < 0 || channel >= kOsciChannelSlots) {
    PostMessageBoxText(FormatLangText("IDS_CFormviewOsciView_str1", channel));
    return 0;
  }
  const tagSignalTable* t = RowsOf(drive);
  // A register inside the range that no row of its own carries (a bit group counts as one
  // register) is refused like one outside it: no row would describe the samples truly.
  if (!t || signal < osci_files::SignalRegister(t->entries[0]) || signal > LastUploadSignal(*t) ||
      !CreateChannelFromSignal(driveNo - 1, signal, channel)) {
    PostMessageBoxText(FormatLangText("IDS_CFormviewOsciView_str2", signal));
    return 0;
  }
  ++g_OsciStore.nChannels;
  ++drive->m_osciChannelCount;
  m_Trend.m_nChannels = g_OsciStore.nChannels;
  return 1;
}

bool COsciSampling::CreateChannelFromSignal(int position, int signal, int slot) {
  CMachine* drive = GetMachineAt(position);
  const tagSignalTable* t = RowsOf(drive);
  if (!t || slot < 0 || slot >= kOsciChannelSlots) return false;
  const int rows = std::min<int>(t->count, static_cast<int>(t->entries.size()));
  int row = 0;
  while (row < rows && osci_files::SignalRegister(t->entries[static_cast<std::size_t>(row)]) != signal) ++row;
  if (row == rows) return false;
  tagOsciChannel& c = g_OsciStore.Channel[slot];
  FillOsciChannelFromRow(c, *drive, position, row);
  c.nBit = 0;
  for (tagOsciSelect& s : g_OsciSelect) {
    if (s.nKey != 0) continue;
    s = {MakeOsciKey(position + 1, 0, row), 0};
    break;
  }
  return true;
}

bool COsciSampling::DumpRejectedBodies(const std::vector<tagEthernetOscilloBody>& bodies, std::string* path) {
  const platform::LocalTime now = platform::LocalNow();
  char name[64];
  std::snprintf(name, sizeof name, "%d%d%d-%d-WrongOsc.ows", now.hour, now.minute, now.second, ++g_nDumpCount);
  std::string file;
  if (osci_settings::ProjectFilePath(GetProjectPath(), name, file) != osci_settings::enPathResult::Ok) return false;
  std::string text = "WrongOsci:   0,\r\n";
  for (const tagEthernetOscilloBody& b : bodies) {
    text += std::to_string(b.channel) + "," + std::to_string(b.signalIndex) + ",";
    for (const std::uint16_t s : b.samples) text += std::to_string(s) + ",";
    text += "\r\n";
  }
  if (!osci_settings::ReplaceSettingsFile(file, text)) return false;
  if (path) *path = file;
  return true;
}
