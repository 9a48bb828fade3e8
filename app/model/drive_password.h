#pragma once
// The drive's own password: the two entries of the password dialog checked, and the number
// written straight to the register of the code the model list names as the password parameter
// (column 14). The password is never stored in the drive object's value table, never recorded
// among the modified parameters and never read back; a failed write puts nothing back, since
// nothing was stored. The reply is reported by message box when it arrives.
#include <cstdint>
#include <string>

class CMachine;

enum class enPasswordCheck {
  Accepted,
  Different,  // the two entries differ (IDS_CDlgSetPassWord_str1)
  TooLarge,   // above 65535, or not a number (IDS_CDlgSetPassWord_str2)
};
// The entries as typed; an empty text is 0.
enPasswordCheck CheckDrivePassword(const std::string& entry, const std::string& confirm, std::uint16_t& value);

// The register of the model's password parameter for the drive's link kind; -1 when the model
// names no code its tables have, or the drive has no serial or Ethernet link kind.
int DrivePasswordRegister(const CMachine& drive);

enum class enPasswordWrite {
  Queued,      // the reply shows IDS_CDlgSetPassWord_str3 or, refused, IDS_CDlgSetPassWord_str4
  NoRegister,  // IDS_CDlgSetPassWord_str5: nothing written
  NotQueued,   // no link manager, or the library refused the task (IDS_CDlgSetPassWord_str6)
};
enPasswordWrite WriteDrivePassword(CMachine& drive, std::uint16_t value);
// The language key of a result that is not Queued (null for Queued).
const char* PasswordWriteMessage(enPasswordWrite result);
