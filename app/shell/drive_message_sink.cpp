/*
 * Wraps posted window messages as Qt events and checks them again on receipt. Post gives a drive
 * message the serial number of its drive, and DriveMessageStillValid later tests that number
 * together with the address.
 */
#include "app/shell/drive_message_sink.h"

#include "app/model/drive_messages.h"
#include "app/model/machine.h"

#include <QCoreApplication>

bool IsDriveMessage(UINT msg) {
  switch (msg) {
    case WM_DRIVE_STATUS:
    case WM_DRIVE_STATE_RECORD:
    case WM_DRIVE_PARAM:
    case WM_DRIVE_FAULT:
    case WM_DRIVE_LINK_STATE:
    case WM_DRIVE_LINK_LOST:
    case WM_DOWNLOAD_PROGRESS:
    case WM_DRIVE_MESSAGE:
    case WM_UNIT_INFO:
    case WM_ALARM_HANDLE:
    case WM_UNIT_STATE:
    case WM_UNIT_STATE2:
    case WM_WRITE_RESULT:
      return true;
    default:
      return false;
  }
}

void DriveMessageSink::Post(const platform::PostedMessage& m) {
  if (!m_target || m.msg > WinMessageEvent::kMaxMessage) return;
  // A drive message with a zero wParam has no drive to read a serial number from, so it goes out
  // unstamped.
  if (IsDriveMessage(m.msg) && m.wParam) {
    const auto* drive = reinterpret_cast<const CMachine*>(m.wParam);
    QCoreApplication::postEvent(m_target, new DriveMessageEvent(m.msg, m.wParam, m.lParam, drive->Serial()));
    return;
  }
  PostWinMessage(m_target, m.msg, m.wParam, m.lParam);
}

bool DriveMessageStillValid(const QEvent* e) {
  if (e->type() < QEvent::User) return true;
  const auto* stamped = dynamic_cast<const DriveMessageEvent*>(e);
  if (!stamped) return true;
  // The address may be stale by now, so it is only passed on with the serial number and not read
  // through here.
  return CMachine::IsLive(reinterpret_cast<const CMachine*>(stamped->wParam()), stamped->serial());
}
