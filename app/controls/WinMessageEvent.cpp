/*
 * Carries window messages over Qt's event system: sending delivers the event before it returns,
 * posting queues it, and WinMessageMap picks the handler and stores its answer in the event.
 */
#include "app/controls/WinMessageEvent.h"

#include <QCoreApplication>

LRESULT SendWinMessage(QObject* target, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (target == nullptr || msg > WinMessageEvent::kMaxMessage) {
    return 0;
  }
  WinMessageEvent e(msg, wParam, lParam);
  QCoreApplication::sendEvent(target, &e);
  return e.result();
}

bool PostWinMessage(QObject* target, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (target == nullptr || msg > WinMessageEvent::kMaxMessage) {
    return false;
  }
  // The event queue takes ownership and deletes the event, so it must be on the heap.
  QCoreApplication::postEvent(target, new WinMessageEvent(msg, wParam, lParam));
  return true;
}

bool WinMessageMap::HandleWinMessage(QEvent* e) {
  auto* m = dynamic_cast<WinMessageEvent*>(e);
  if (m == nullptr) {
    return false;
  }
  if (m->msg() == WM_NOTIFY && m->lParam() != 0) {
    auto* hdr = reinterpret_cast<NMHDR*>(m->lParam());
    auto it = m_notify.find({static_cast<UINT>(hdr->idFrom), hdr->code});
    if (it != m_notify.end()) {
      m->setResult(it->second(hdr));
      return true;
    }
  }
  // A WM_NOTIFY without a matching id and code falls through to the handler for its message
  // number.
  auto it = m_messages.find(m->msg());
  if (it != m_messages.end()) {
    m->setResult(it->second(m->wParam(), m->lParam()));
  }
  return true;
}
