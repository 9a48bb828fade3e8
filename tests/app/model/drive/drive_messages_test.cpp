/*
 * Pins the drive messages' numbers and the packing of their lParams against literal values, so
 * that poster and receiver cannot drift apart unnoticed. Helpers that build an lParam are checked
 * against hand-made shifts, against their matching getters, or through DecodeDriveMessage.
 */
#include "app/model/drive_messages.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(DriveMessages, NumbersAreTheSystemsOwn) {
  const std::pair<UINT, UINT> numbers[] = {
      {WM_DRIVE_STATUS, 0x500},      {WM_DRIVE_STATE_RECORD, 0x501}, {WM_DRIVE_PARAM, 0x502},
      {WM_DRIVE_FAULT, 0x503},       {WM_DRIVE_LINK_STATE, 0x504},   {WM_DRIVE_LINK_LOST, 0x505},
      {WM_HIDDEN_MODE, 0x506},       {WM_DOWNLOAD_PROGRESS, 0x507},  {WM_DRIVE_MESSAGE, 0x50A},
      {WM_UNIT_INFO, 0x51A},         {WM_ALARM_HANDLE, 0x51B},       {WM_UNIT_STATE, 0x51C},
      {WM_UNIT_STATE2, 0x51D},       {WM_WRITE_RESULT, 0x446},
  };
  for (const auto& [actual, expected] : numbers) EXPECT_EQ(actual, expected);
}

TEST(DriveMessages, EncodingsRoundTrip) {
  // Group in bits 24 and up, index in bits 16 to 23, count below: 3, 10 and 4 give 0x030A0004.
  EXPECT_EQ(DriveParamLParam(3, 10, 4), (3 << 24) | (10 << 16) | 4);
  EXPECT_EQ(DriveParamGroup(DriveParamLParam(49, 99, 100)), 49);
  EXPECT_EQ(DriveParamIndex(DriveParamLParam(49, 99, 100)), 99);
  EXPECT_EQ(DriveParamCount(DriveParamLParam(49, 99, 100)), 100);
  EXPECT_EQ(DriveStatusLParam(6, 0x3000), (6 << 16) | 0x3000);
  EXPECT_EQ(WriteResultLParam(0x3213, 2), (0x3213 << 16) | 2);

  struct Case {
    LPARAM l;
    DriveMessageKind kind;
    // Its meaning follows the kind: a register for TaskFailed, an identity for ModelMismatch, and
    // group * 256 + index for InvalidValue, so P01.03 gives 259.
    int value;
    int result;
  } const cases[] = {
      {0, DriveMessageKind::Online, 0, 0},
      {0xFE00, DriveMessageKind::OpenFailed, 0, 0},
      {0xFC00, DriveMessageKind::Disconnected, 0, 0},
      {TaskFailedLParam(0x2000, 100), DriveMessageKind::TaskFailed, 0x2000, 100},
      {TaskFailedLParam(0xF123, 2), DriveMessageKind::TaskFailed, 0xF123, 2},
      {ModelMismatchLParam(0x4514), DriveMessageKind::ModelMismatch, 0x4514, 0},
      {ModelMismatchLParam(0xC001), DriveMessageKind::ModelMismatch, 0xC001, 0},
      {InvalidValueLParam(1, 3), DriveMessageKind::InvalidValue, 259, 0},
  };
  for (const auto& c : cases) {
    const DriveMessageInfo info = DecodeDriveMessage(c.l);
    EXPECT_EQ(info.kind, c.kind) << c.l;
    EXPECT_EQ(info.value, c.value) << c.l;
    EXPECT_EQ(info.result, c.result) << c.l;
  }
  // An identity or register with its top bit set stays a positive lParam.
  EXPECT_GT(ModelMismatchLParam(0xC001), 0);
  // Register in the upper half, result in the lower: 100 is 0x64.
  EXPECT_EQ(TaskFailedLParam(0x2000, 100), 0x20000064);
}

}  // namespace
