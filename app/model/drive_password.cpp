/*
 * Checks a typed drive password and queues it as a single register write. The register comes from
 * the model's list entry, the task goes out through the drive link port, and OnPasswordReply later
 * reports the outcome. WriteDrivePassword therefore only says whether the write was queued, not
 * whether the drive took it.
 */
#include "app/model/drive_password.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/radix_value.h"
#include "app/model/view_services.h"

namespace {

// Its own tag, so that a parameter write of the same register queued meanwhile never merges
// with it (the library lets the last value of an unsent write with the same tag win).
constexpr std::uint32_t kPasswordTag = 0x0B000000;

void OnPasswordReply(void* user, std::uint32_t, std::uint32_t, std::uint8_t, std::uint32_t reg, std::uint32_t,
                     std::uint16_t*, std::uint32_t, enCommuType, enCommuState, std::uint8_t result) {
  // The drive may have been destroyed while the write was pending, so its pointer is only looked
  // up in the registry until this test has passed.
  if (!GetDriveLinkPort().IsRegistered(user)) return;
  if (result == kTaskResultOk) {
    PostMessageBoxText(GetLangText("IDS_CDlgSetPassWord_str3"));
    return;
  }
  PostDriveMessage(static_cast<CMachine*>(user), WM_DRIVE_MESSAGE, TaskFailedLParam(static_cast<int>(reg), result));
  PostMessageBoxText(GetLangText("IDS_CDlgSetPassWord_str4"));
}

}  // namespace

enPasswordCheck CheckDrivePassword(const std::string& entry, const std::string& confirm, std::uint16_t& value) {
  // Compared as text, so "7" and "07" count as different.
  if (entry != confirm) return enPasswordCheck::Different;
  const std::optional<std::uint64_t> v = ReadDigits(entry, 10);
  if (!v || *v > 0xFFFF) return enPasswordCheck::TooLarge;
  // Set only on acceptance; on the other results the caller's value stays untouched.
  value = static_cast<std::uint16_t>(*v);
  return enPasswordCheck::Accepted;
}

int DrivePasswordRegister(const CMachine& drive) {
  if (!drive.m_pListItem) return -1;
  const int code = drive.m_pListItem->passwordPara;
  if (code < 0) return -1;
  // The code packs group * 256 + index: 773 means group 3, index 5.
  return drive.GetParaAddress(code / 256, code % 256);
}

enPasswordWrite WriteDrivePassword(CMachine& drive, std::uint16_t value) {
  const int reg = DrivePasswordRegister(drive);
  if (reg < 0) return enPasswordWrite::NoRegister;
  CCommuManage* manager = drive.m_pManager.load();
  if (!manager) return enPasswordWrite::NotQueued;
  // The register fills the tag's low 16 bits: register 0x0205 gives the tag 0x0B010205.
  tagTaskItem task = drive.MakeTask(manager, TaskType_Once0, kPasswordTag | 1u << 16 | (static_cast<std::uint32_t>(reg) & 0xFFFF),
                                    6, reg, 1, 0, OnPasswordReply);
  task.data[0] = value;
  const bool queued = GetDriveLinkPort().AddTask(manager, task);
  // Clears the password from this local task on both outcomes, and has to follow AddTask, which is
  // given the task by reference.
  task.data[0] = 0;
  return queued ? enPasswordWrite::Queued : enPasswordWrite::NotQueued;
}

const char* PasswordWriteMessage(enPasswordWrite result) {
  switch (result) {
    case enPasswordWrite::Queued:
      return nullptr;
    case enPasswordWrite::NoRegister:
      return "IDS_CDlgSetPassWord_str5";
    case enPasswordWrite::NotQueued:
      return "IDS_CDlgSetPassWord_str6";
  }
  return nullptr;
}
