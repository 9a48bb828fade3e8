#pragma once
// The main window's sink for the drive messages. A drive message names its drive by address;
// an address can be taken again by a new drive once the old one is freed. The sink therefore
// stamps each drive message, on the posting thread, with the serial number of the drive that
// posted it (a number never reused), and the receiver drops a message whose drive no longer
// lives under that number.
#include "app/controls/WinMessageEvent.h"

#include <cstdint>

// A drive message with the serial number of the drive it was posted for.
class DriveMessageEvent : public WinMessageEvent {
 public:
  DriveMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam, std::uint64_t serial)
      : WinMessageEvent(msg, wParam, lParam), m_serial(serial) {}
  std::uint64_t serial() const { return m_serial; }

 private:
  std::uint64_t m_serial;
};

// The messages that carry a drive object in wParam.
bool IsDriveMessage(UINT msg);

// Posts every message to the target as a window-message event; drive messages with a drive go
// as DriveMessageEvents. Every poster posts for a drive it holds alive (the drive's own threads
// and task callbacks, or a view on the user-interface thread that is bound to it), so the
// serial number is read while the drive exists.
class DriveMessageSink : public platform::MessageSink {
 public:
  explicit DriveMessageSink(QObject* target) : m_target(target) {}
  void Post(const platform::PostedMessage& m) override;

 private:
  QObject* m_target;
};

// False for a drive message whose drive is gone or was replaced since it was posted; true for
// every other event.
bool DriveMessageStillValid(const QEvent* e);
