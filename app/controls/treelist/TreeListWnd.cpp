// The Qt side of the control: turns widget events into the control's window messages and gives
// the control's code what it needs of its window (repainting, scroll bars, focus, timers).
#include "app/controls/treelist/TreeListWnd.h"

#include "app/controls/treelist/TreeListData.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// Each Qt event is converted to a Win32-style message and run at once through TreeListWindowProc
// on m_data. SendMessage is the gate: until creation succeeds, and after destruction, it drops
// everything and returns 0. In the other direction the control's code calls back for repainting,
// scroll bars, focus and timers. The scroll bars run in a loop, where a user action becomes a
// scroll message and the position the control settles on is written back to the bar. During a key
// press the event's modifiers are kept, so that KeyHeld answers for that key.
UINT VirtualKeyOf(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    default:
      break;
  }
  // Function keys are consecutive in both numberings, so the offset carries over: Key_F5 gives
  // VK_F1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
    return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  }
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
    return static_cast<UINT>(key);  // digits and letters share their codes with the keys
  }
  // Zero means no virtual key: keyPressEvent then sends only characters, and keyReleaseEvent sends
  // nothing.
  return 0;
}

// Packs x into the low 16 bits and y into the high 16, the layout PointOf takes apart. Fractions
// are cut toward zero, so 10.7 becomes 10.
LPARAM PointParam(const QPointF& p) {
  return MAKELPARAM(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

}  // namespace

// m_created stays false until the last line, so events raised by the setup itself never reach the
// window procedure. If WM_CREATE answers anything but 0 it stays false for good and the widget
// ignores all messages.
TreeListWnd::TreeListWnd(QWidget* parent, UINT style, UINT controlId)
    : QAbstractScrollArea(parent),
      m_data(std::make_unique<tagTreeListData>()),
      m_id(controlId),
      m_style(style) {
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background before a paint, so WM_PAINT has to cover the whole
  // rectangle it is given.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  if (style & WS_DISABLED) {
    setEnabled(false);
  }
  // The scroll bars change the view only through the control, and only for user actions; the
  // control sets them back under a signal blocker.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(true, action); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(false, action); });
  // Letting go of the thumb is not one of Qt's slider actions, so -1 stands for it; Qt's own
  // action numbers start at 0.
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
          [this] { OnScrollAction(true, -1); });
  connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
          [this] { OnScrollAction(false, -1); });
  m_data->hWnd = this;
  // Called directly because SendMessage would refuse while m_created is false. hWnd has to be set
  // first, since the control reaches its window through it.
  m_created = TreeListWindowProc(m_data.get(), WM_CREATE, 0, 0) == 0;
}

// Both messages must go out before m_created is cleared, or SendMessage would drop them. m_data
// and the scroll area still exist at this point.
TreeListWnd::~TreeListWnd() {
  if (m_created) {
    SendMessage(WM_DESTROY, 0, 0);
    SendMessage(WM_NCDESTROY, 0, 0);
    m_created = false;
  }
}

// Gives null when the handle's object is of another class.
TreeListWnd* TreeListWnd::FromHandle(HWND h) {
  return qobject_cast<TreeListWnd*>(ObjectFromHandle(h));
}

QObject* TreeListWnd::NotifyTarget() const {
  // The QPointer turns null when the target is destroyed, so notifications then fall back to the
  // parent, which may itself be null.
  if (m_notifyTarget) {
    return m_notifyTarget.data();
  }
  return parentWidget();
}

LRESULT TreeListWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!m_created) {
    return 0;
  }
  return TreeListWindowProc(m_data.get(), msg, wParam, lParam);
}

void TreeListWnd::SetStyle(UINT style) {
  STYLESTRUCT ss{m_style, style};
  // Stored before the message, so a handler that calls GetStyle already sees the new style.
  m_style = style;
  SendMessage(WM_STYLECHANGED, GWL_STYLE, reinterpret_cast<LPARAM>(&ss));
  bool bDisabled = (style & WS_DISABLED) != 0;
  // Equal values mean that widget and style disagree. The setEnabled call comes back as WM_ENABLE,
  // but by then TreeListOnStyleChanged has updated bEnabled, so OnEnable stops the loop.
  if (isEnabled() == bDisabled) {
    setEnabled(!bDisabled);
  }
}

int TreeListWnd::LockViolations() const { return m_data->hLock.nViolations; }

void TreeListWnd::InvalidateRect(const RECT* pRect) {
  if (pRect == nullptr) {
    viewport()->update();
    return;
  }
  // RECT's right and bottom lie outside the area, so the differences are the width and height. An
  // empty or inverted rectangle is not valid and causes no repaint.
  QRect r(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top);
  if (r.isValid()) {
    viewport()->update(r);
  }
}

void TreeListWnd::SetScrollInfo(bool bVertical, int nMax, int nPage, int nPos) {
  QScrollBar* bar = bVertical ? verticalScrollBar() : horizontalScrollBar();
  QSignalBlocker blocker(bar);
  // nMax is the last position, not a count. With nMax 99 and nPage 20 the bar runs from 0 to 80,
  // where positions 80 to 99 fill the last page. The range must be set before the value, because
  // setValue clamps to it.
  int qMax = std::max(0, nMax - nPage + 1);
  bar->setRange(0, qMax);
  bar->setPageStep(std::max(1, nPage));
  bar->setSingleStep(bVertical ? 1 : 16);
  bar->setValue(nPos);
  bar->setEnabled(qMax > 0);
}

void TreeListWnd::SetScrollPos(bool bVertical, int nPos) {
  QScrollBar* bar = bVertical ? verticalScrollBar() : horizontalScrollBar();
  QSignalBlocker blocker(bar);
  bar->setValue(nPos);
}

void TreeListWnd::TakeFocus() { setFocus(Qt::OtherFocusReason); }

void TreeListWnd::SetTimer(UINT id, int ms) {
  // The first use of an id creates an empty slot. Starting a timer that is already running
  // restarts it with the new interval.
  auto& timer = m_timers[id];
  if (!timer) {
    timer = std::make_unique<QBasicTimer>();
  }
  timer->start(ms, this);
}

void TreeListWnd::KillTimer(UINT id) {
  auto it = m_timers.find(id);
  if (it != m_timers.end()) {
    // The stopped timer stays in the map for reuse; an unknown id is ignored.
    it->second->stop();
  }
}

bool TreeListWnd::KeyHeld(UINT vk) const {
  // Alt is answered as well as Shift and Ctrl; any other key reads as not held.
  Qt::KeyboardModifiers mods = m_inKey ? m_keyMods : QGuiApplication::keyboardModifiers();
  if (vk == VK_SHIFT) {
    return mods & Qt::ShiftModifier;
  }
  if (vk == VK_CONTROL) {
    return mods & Qt::ControlModifier;
  }
  if (vk == VK_MENU) {
    return mods & Qt::AltModifier;
  }
  return false;
}

namespace {
// One source shared by all instances, returned by reference so that SetCursorSource can assign to
// it. While it is empty, CursorPos reads the real cursor.
std::function<QPoint()>& CursorSource() {
  static std::function<QPoint()> source;
  return source;
}
}  // namespace

QPoint TreeListWnd::CursorPos() const {
  return CursorSource() ? CursorSource()() : QCursor::pos();
}

void TreeListWnd::SetCursorSource(std::function<QPoint()> source) {
  CursorSource() = std::move(source);
}

int TreeListWnd::ScrollTrackPos(bool bVertical) const {
  return (bVertical ? verticalScrollBar() : horizontalScrollBar())->sliderPosition();
}

void TreeListWnd::SendContextMenuToParent(POINT pt) {
  QWidget* parent = parentWidget();
  if (parent == nullptr) {
    return;
  }
  QPoint local(pt.x, pt.y);
  // pt is in viewport coordinates, while the event needs the position both in the parent and on
  // the screen.
  QContextMenuEvent e(QContextMenuEvent::Mouse, viewport()->mapTo(parent, local),
                      viewport()->mapToGlobal(local));
  QCoreApplication::sendEvent(parent, &e);
}

// Qt has already moved sliderPosition, but not value, when it reports an action. The control makes
// its own decision, and the result replaces Qt's tentative position.
void TreeListWnd::OnScrollAction(bool bVertical, int action) {
  QScrollBar* bar = bVertical ? verticalScrollBar() : horizontalScrollBar();
  int code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      code = SB_THUMBTRACK;
      break;
    case -1:
      code = SB_THUMBPOSITION;
      break;
    default:
      return;
  }
  // The message keeps only 16 bits of the position: row 70000 would arrive as 4464. ScrollTrackPos
  // supplies the full number.
  SendMessage(bVertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, bar->sliderPosition()), 0);
  // Whatever the control decided is what the bar shows.
  int pos = bVertical ? static_cast<int>(m_data->nTopRow) : m_data->xScroll;
  // Without the blocker setSliderPosition could trigger another slider action and enter this
  // method again.
  QSignalBlocker blocker(bar);
  bar->setSliderPosition(pos);
  bar->setValue(pos);
}

WPARAM TreeListWnd::MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) const {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

bool TreeListWnd::event(QEvent* e) {
  // Messages sent or posted to the control itself go to its window procedure.
  if (auto* m = dynamic_cast<WinMessageEvent*>(e)) {
    // The result is left on the event for the sender to read.
    m->setResult(SendMessage(m->msg(), m->wParam(), m->lParam()));
    return true;
  }
  return QAbstractScrollArea::event(e);
}

bool TreeListWnd::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Resize) {
    // The client area is the viewport, without the scroll bars.
    QSize s = viewport()->size();
    SendMessage(WM_SIZE, 0, MAKELPARAM(s.width(), s.height()));
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void TreeListWnd::paintEvent(QPaintEvent* e) {
  QPainter painter(viewport());
  QRect r = e->rect();
  // QRect's right() and bottom() are the last pixels inside, RECT's edges lie one beyond: a width
  // of 100 from 0 gives right() 99 and a RECT edge of 100.
  RECT rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&painter), reinterpret_cast<LPARAM>(&rect));
}

void TreeListWnd::scrollContentsBy(int, int) {
  // The control scrolls by its own top row and horizontal position, never by moving pixels.
}

void TreeListWnd::SendMouse(QMouseEvent* e, UINT leftMsg, UINT rightMsg) {
  UINT msg = e->button() == Qt::LeftButton    ? leftMsg
             : e->button() == Qt::RightButton ? rightMsg
                                              : 0;
  if (msg != 0) {
    SendMessage(msg, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position()));
  }
}

void TreeListWnd::mousePressEvent(QMouseEvent* e) { SendMouse(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN); }

// Qt delivers the second press here instead of as a press, so the control sees down, up,
// double-click, up.
void TreeListWnd::mouseDoubleClickEvent(QMouseEvent* e) {
  SendMouse(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK);
}

void TreeListWnd::mouseReleaseEvent(QMouseEvent* e) { SendMouse(e, WM_LBUTTONUP, WM_RBUTTONUP); }

void TreeListWnd::mouseMoveEvent(QMouseEvent* e) {
  SendMessage(WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position()));
}

void TreeListWnd::wheelEvent(QWheelEvent* e) {
  WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
  int delta = e->angleDelta().y();
  // One wheel notch is 120 in Qt as in Win32, so the delta passes unscaled; a downward notch of
  // -120 travels as 0xFF88 in the high word.
  SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys), delta),
              PointParam(e->globalPosition()));
  e->accept();
}

void TreeListWnd::keyPressEvent(QKeyEvent* e) {
  // The control asks only for arrows, characters and Enter; Escape belongs to the dialog
  // around it.
  if (e->key() == Qt::Key_Escape) {
    e->ignore();
    return;
  }
  UINT vk = VirtualKeyOf(e->key());
  // The low word is the repeat count, which OnChar loops over; bit 30 marks a key that was already
  // down.
  LPARAM flags = 1 | (e->isAutoRepeat() ? (1 << 30) : 0);
  m_inKey = true;
  m_keyMods = e->modifiers();
  if (vk != 0) {
    SendMessage(WM_KEYDOWN, vk, flags);
  } else {
    m_data->bKeyHandled = 0;  // no key press the parent could have answered for this character
  }
  const QString text = e->text();
  for (QChar ch : text) {
    // Control characters are dropped, so Backspace and Enter arrive only as WM_KEYDOWN. A
    // character outside the 16-bit range is sent as two WM_CHAR messages, one for each surrogate.
    if (ch.unicode() >= 32 && ch.unicode() != 127) {
      SendMessage(WM_CHAR, ch.unicode(), flags);
    }
  }
  m_inKey = false;
  e->accept();
}

void TreeListWnd::keyReleaseEvent(QKeyEvent* e) {
  UINT vk = VirtualKeyOf(e->key());
  if (vk != 0) {
    SendMessage(WM_KEYUP, vk, 0);
  }
  e->accept();
}

void TreeListWnd::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  SendMessage(WM_SETFOCUS, 0, 0);
}

void TreeListWnd::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  SendMessage(WM_KILLFOCUS, 0, 0);
}

void TreeListWnd::showEvent(QShowEvent* e) {
  QAbstractScrollArea::showEvent(e);
  SendMessage(WM_SHOWWINDOW, 1, 0);
}

void TreeListWnd::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  // This also fires when an ancestor is enabled or disabled; OnEnable then brings the style into
  // line.
  if (e->type() == QEvent::EnabledChange) {
    SendMessage(WM_ENABLE, isEnabled() ? 1 : 0, 0);
  } else if (e->type() == QEvent::PaletteChange) {
    SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  }
}

void TreeListWnd::contextMenuEvent(QContextMenuEvent* e) {
  // A mouse request reaches the parent after TLN_RBUTTONUP, from the button release; keyboard
  // requests go to the parent as usual.
  if (e->reason() == QContextMenuEvent::Mouse) {
    // Accepting stops the event from travelling up, so the parent gets one request, the one
    // OnRButtonUp sends.
    e->accept();
  } else {
    e->ignore();
  }
}

void TreeListWnd::timerEvent(QTimerEvent* e) {
  for (auto& [id, timer] : m_timers) {
    // Qt's timer id is translated back to the control's own. A stopped timer has id 0 and matches
    // no event.
    if (timer->timerId() == e->timerId()) {
      SendMessage(WM_TIMER, id, 0);
      return;
    }
  }
  QAbstractScrollArea::timerEvent(e);
}
