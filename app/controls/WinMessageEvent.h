#pragma once
// Window messages between Qt objects. A control notifies its parent, and a worker posts to the
// main window, with one event class that carries the message number, its two parameters and the
// receiver's answer. Sending is synchronous and returns the answer (0 when nobody handled it);
// posting is queued and may come from any thread.
#include "platform/message.h"
#include "platform/wintypes.h"

#include <QEvent>
#include <QPointer>

#include <functional>
#include <map>
#include <utility>

class QObject;

constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_COMMAND = 0x0111;

// The header every notification record starts with.
struct NMHDR {
  HWND hwndFrom;
  std::uintptr_t idFrom;
  UINT code;
};

class WinMessageEvent : public QEvent {
 public:
  // Message numbers map one to one onto user event types, as the main frame's posted messages do.
  static constexpr UINT kMaxMessage = QEvent::MaxUser - QEvent::User;
  static QEvent::Type TypeOf(UINT msg) { return static_cast<QEvent::Type>(QEvent::User + msg); }

  WinMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
      : QEvent(TypeOf(msg)), m_msg(msg), m_wParam(wParam), m_lParam(lParam) {}

  UINT msg() const { return m_msg; }
  WPARAM wParam() const { return m_wParam; }
  LPARAM lParam() const { return m_lParam; }
  LRESULT result() const { return m_result; }
  void setResult(LRESULT r) { m_result = r; }

 private:
  UINT m_msg;
  WPARAM m_wParam;
  LPARAM m_lParam;
  LRESULT m_result = 0;
};

// The receiver's answer; 0 for a null receiver, a message number out of range or no handler.
LRESULT SendWinMessage(QObject* target, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message to the receiver's thread; false for a null receiver or a bad number.
bool PostWinMessage(QObject* target, UINT msg, WPARAM wParam, LPARAM lParam);

// A platform message sink that turns every message posted to its handle into a WinMessageEvent
// posted to a Qt object (the main frame registers one for the drive messages). The object must
// outlive the registration: unregister the handle before the object goes.
class WinMessageSink : public platform::MessageSink {
 public:
  explicit WinMessageSink(QObject* target) : m_target(target) {}
  void Post(const platform::PostedMessage& m) override {
    PostWinMessage(m_target, m.msg, m.wParam, m.lParam);
  }

 private:
  QObject* m_target;
};

// A handle naming a Qt object inside notification records (hwndFrom). Never dereferenced by
// the receiver; ObjectFromHandle turns it back for code that knows what it names.
inline HWND HandleOfObject(QObject* o) { return reinterpret_cast<HWND>(o); }
inline QObject* ObjectFromHandle(HWND h) { return reinterpret_cast<QObject*>(h); }

// What a host keeps in place of a message map: handlers per message number, and for WM_NOTIFY
// per (control id, notification code). A host calls HandleWinMessage from its event().
class WinMessageMap {
 public:
  using NotifyHandler = std::function<LRESULT(NMHDR*)>;
  using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

  void OnNotify(UINT controlId, UINT code, NotifyHandler handler) {
    m_notify[{controlId, code}] = std::move(handler);
  }
  void OnMessage(UINT msg, MessageHandler handler) { m_messages[msg] = std::move(handler); }

  // True when the event is a window message (handled or not: an unhandled one answers 0).
  bool HandleWinMessage(QEvent* e);

 private:
  std::map<std::pair<UINT, UINT>, NotifyHandler> m_notify;
  std::map<UINT, MessageHandler> m_messages;
};

// A widget (or any QObject) with a message map: WinMessageHost<QDialog>.
template <class Base>
class WinMessageHost : public Base, public WinMessageMap {
 public:
  using Base::Base;

 protected:
  bool event(QEvent* e) override { return HandleWinMessage(e) || Base::event(e); }
};
