#pragma once
// The "TreeList" window: a grid of tree rows and cells under a header. Hosts talk to it only
// through SendMessage with the tree-view and TLM_ messages of TreeListTypes.h; it answers its
// parent (or the notify target) with WM_NOTIFY window messages carrying the usual records.
#include "app/controls/treelist/TreeListTypes.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

struct tagTreeListData;

class TreeListWnd : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Creates the control (the window's creation step); style holds the tree-view styles.
  TreeListWnd(QWidget* parent, UINT style, UINT controlId);
  ~TreeListWnd() override;

  // The window procedure: every message the control understands, with its documented result.
  LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  UINT GetDlgCtrlID() const { return m_id; }
  HWND Handle() { return HandleOfObject(this); }
  static TreeListWnd* FromHandle(HWND h);

  // Where notifications go: the parent widget unless a target was set (tests set one).
  void SetNotifyTarget(QObject* target) { m_notifyTarget = target; }
  QObject* NotifyTarget() const;

  UINT GetStyle() const { return m_style; }
  // Changes the window style as SetWindowLong(GWL_STYLE) would; the control sees WM_STYLECHANGED.
  void SetStyle(UINT style);

  // Handlers that were entered while the control's lock was held; 0 in a sound run.
  int LockViolations() const;
  // The control's records, for tests that check their consistency and drive inner operations.
  const tagTreeListData* Data() const { return m_data.get(); }
  tagTreeListData* Data() { return m_data.get(); }

  // Services the control's code uses on its window.
  void InvalidateRect(const RECT* pRect);  // null: the whole client area
  void SetScrollInfo(bool bVertical, int nMax, int nPage, int nPos);
  void SetScrollPos(bool bVertical, int nPos);
  void TakeFocus();
  // What the default window procedure does on a right-button release.
  void SendContextMenuToParent(POINT pt);
  void SetTimer(UINT id, int ms);
  // Whether Shift (VK_SHIFT) or Ctrl (VK_CONTROL) is held: during a key press as that key
  // event says, otherwise as the application last saw it.
  bool KeyHeld(UINT vk) const;
  // Where the mouse is, in screen coordinates; tests may put it anywhere.
  QPoint CursorPos() const;
  static void SetCursorSource(std::function<QPoint()> source);
  // The scroll bar's own thumb position (the message's 16 bits cannot carry large rows).
  int ScrollTrackPos(bool bVertical) const;
  void KillTimer(UINT id);

 protected:
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  void OnScrollAction(bool bVertical, int action);
  void SendMouse(QMouseEvent* e, UINT leftMsg, UINT rightMsg);
  WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) const;

  std::unique_ptr<tagTreeListData> m_data;
  UINT m_id;
  UINT m_style;
  QPointer<QObject> m_notifyTarget;
  std::map<UINT, std::unique_ptr<QBasicTimer>> m_timers;
  bool m_created = false;
  bool m_inKey = false;
  Qt::KeyboardModifiers m_keyMods;
};
