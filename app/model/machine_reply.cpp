#include "app/model/machine.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"

// Replies of the drive's reads and single-register writes, on the link's manage thread.
void OnTaskReply(void* user, std::uint32_t, std::uint32_t, std::uint8_t function,
                 std::uint32_t reg, std::uint32_t count, std::uint16_t* data, std::uint32_t,
                 enCommuType, enCommuState, std::uint8_t result) {
  if (!GetDriveLinkPort().IsRegistered(user)) return;
  CMachine* drive = static_cast<CMachine*>(user);
  if (function == 6) drive->CompleteParamWrite(static_cast<int>(reg), data ? data[0] : 0, result);
  if (result != kTaskResultOk) {
    if (drive->m_connState != kConnOffline)
      PostDriveMessage(drive, WM_DRIVE_MESSAGE, TaskFailedLParam(static_cast<int>(reg), result));
    return;
  }
  if (function == 3 && count == 1 && data && drive->ApplyRefLimits(static_cast<int>(reg), data[0])) return;
}
