#pragma once
// The messages a drive object posts to the main window, with the parameter encodings that the
// posters and the main frame's handlers share. Every drive message carries the drive object in
// wParam (except WM_HIDDEN_MODE); the handler treats it as a key and checks that the drive still
// belongs to the project before it uses it.
#include "platform/message.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>

class CMachine;

// The main frame's window; set once when the main frame is created, read by every poster.
extern std::atomic<HWND> g_hMainWnd;

constexpr UINT WM_DRIVE_STATUS = 0x500;        // count << 16 | first register
constexpr UINT WM_DRIVE_STATE_RECORD = 0x501;  // 0
constexpr UINT WM_DRIVE_PARAM = 0x502;         // group << 24 | index << 16 | count
constexpr UINT WM_DRIVE_FAULT = 0x503;         // 1 a fault appeared or was recorded, 0 cleared
constexpr UINT WM_DRIVE_LINK_STATE = 0x504;    // the new connection state
constexpr UINT WM_DRIVE_LINK_LOST = 0x505;     // 0
constexpr UINT WM_HIDDEN_MODE = 0x506;         // wParam 0, lParam 0
constexpr UINT WM_DOWNLOAD_PROGRESS = 0x507;   // records answered so far, or -1: ended
constexpr UINT WM_DRIVE_MESSAGE = 0x50A;       // see the codes below
constexpr UINT WM_UNIT_INFO = 0x51A;           // 1
constexpr UINT WM_ALARM_HANDLE = 0x51B;        // 1
constexpr UINT WM_UNIT_STATE = 0x51C;          // 1
constexpr UINT WM_UNIT_STATE2 = 0x51D;         // 1
constexpr UINT WM_WRITE_RESULT = 0x446;        // register << 16 | result (8-bit)

// Low 16 bits of a WM_DRIVE_MESSAGE lParam that is not a task failure.
constexpr std::uint32_t kDriveMsgOpenFailed = 0xFE00;    // opening the link failed (whole lParam)
constexpr std::uint32_t kDriveMsgDisconnected = 0xFC00;  // the drive was disconnected (whole lParam)
constexpr std::uint32_t kDriveMsgModelMismatch = 0xFF00; // model ID << 16 | 0xFF00
constexpr std::uint32_t kDriveMsgInvalidValue = 0xFFFF;  // (group * 256 + index) << 16 | 0xFFFF
constexpr std::uint32_t kDriveMsgOnline = 0;             // the drive went online (whole lParam)

// lParam values are built as unsigned 32-bit words and widened without sign, so a register or
// model identity with its top bit set decodes the same on every poster and handler.
constexpr LPARAM MakeDriveLParam(std::uint32_t high16, std::uint32_t low16) {
  return static_cast<LPARAM>(((high16 & 0xFFFFu) << 16) | (low16 & 0xFFFFu));
}
constexpr LPARAM DriveParamLParam(int group, int index, int count) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(group & 0xFF) << 24) |
                             (static_cast<std::uint32_t>(index & 0xFF) << 16) |
                             (static_cast<std::uint32_t>(count) & 0xFFFFu));
}
constexpr LPARAM DriveStatusLParam(int count, int firstRegister) {
  return MakeDriveLParam(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(firstRegister));
}
constexpr LPARAM WriteResultLParam(int reg, int result) {
  return MakeDriveLParam(static_cast<std::uint32_t>(reg), static_cast<std::uint32_t>(result) & 0xFFu);
}
constexpr LPARAM TaskFailedLParam(int reg, int result) { return WriteResultLParam(reg, result); }
constexpr LPARAM ModelMismatchLParam(int modelId) {
  return MakeDriveLParam(static_cast<std::uint32_t>(modelId), kDriveMsgModelMismatch);
}
constexpr LPARAM InvalidValueLParam(int group, int index) {
  return MakeDriveLParam(static_cast<std::uint32_t>(group * 256 + index), kDriveMsgInvalidValue);
}

// Decoding, for the handlers.
constexpr int LParamHigh16(LPARAM l) { return static_cast<int>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFFu); }
constexpr int LParamLow16(LPARAM l) { return static_cast<int>(static_cast<std::uint32_t>(l) & 0xFFFFu); }
constexpr int DriveParamGroup(LPARAM l) { return static_cast<int>((static_cast<std::uint32_t>(l) >> 24) & 0xFFu); }
constexpr int DriveParamIndex(LPARAM l) { return static_cast<int>((static_cast<std::uint32_t>(l) >> 16) & 0xFFu); }
constexpr int DriveParamCount(LPARAM l) { return LParamLow16(l); }

// What a WM_DRIVE_MESSAGE lParam says.
enum class DriveMessageKind { Online, OpenFailed, Disconnected, ModelMismatch, InvalidValue, TaskFailed };
struct DriveMessageInfo {
  DriveMessageKind kind;
  int value;   // register (task failed), model identity, or group * 256 + index
  int result;  // the task's 8-bit result (task failed only)
};
constexpr DriveMessageInfo DecodeDriveMessage(LPARAM l) {
  const int high = LParamHigh16(l);
  const int low = LParamLow16(l);
  if (static_cast<std::uint32_t>(l) == kDriveMsgOnline) return {DriveMessageKind::Online, 0, 0};
  if (static_cast<std::uint32_t>(l) == kDriveMsgOpenFailed) return {DriveMessageKind::OpenFailed, 0, 0};
  if (static_cast<std::uint32_t>(l) == kDriveMsgDisconnected) return {DriveMessageKind::Disconnected, 0, 0};
  if (low == static_cast<int>(kDriveMsgInvalidValue)) return {DriveMessageKind::InvalidValue, high, 0};
  if (low == static_cast<int>(kDriveMsgModelMismatch)) return {DriveMessageKind::ModelMismatch, high, 0};
  return {DriveMessageKind::TaskFailed, high, low & 0xFF};
}

// Posts a drive message to g_hMainWnd with the drive as wParam; never waits. False when no main
// window is registered (the message is lost, as a post to a vanished window is).
bool PostDriveMessage(const CMachine* drive, UINT msg, LPARAM lParam);
