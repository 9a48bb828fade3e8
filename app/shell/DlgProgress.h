#pragma once
// The modal progress dialog of long operations that wait for a drive (drive search, parameter
// download, read-all, import and export). The caller sets the steps that make 100 %, starts the
// work and runs the dialog; the work advances it, from any thread. The dialog ends by itself when
// the steps reach the total and, when the caller allows it, on Esc, Cancel, the close box or an
// inactivity time-out. Afterwards the caller reads m_bCompleted.
//
// Progress from another thread only writes the atomics and queues the rest (the bar's position,
// the completion message) to the user-interface thread; the dialog is ended only there.
#include "app/controls/WinMessageEvent.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Ui {
class CDlgProgress;
}
class QProgressBar;
class QTimer;

class CDlgProgress : public WinMessageHost<QDialog> {
  Q_OBJECT

 public:
  static constexpr int IDD = 374;
  static constexpr int IDC_PROGRESS = 1115;
  static constexpr int kTimerPeriodMs = 10;

  explicit CDlgProgress(QWidget* parent = nullptr);
  ~CDlgProgress() override;

  // m_position += n; then the update.
  void AddProgress(int n);
  // Nothing when n is the current position (the inactivity clock is not restamped either);
  // otherwise m_position := n, then the update.
  void SetProgress(int n);
  // Inactivity time-out in ms (0 none); restamps the inactivity clock.
  void SetTimeOut(int ms);
  // The caption while the dialog runs; safe from any thread.
  void SetCaption(const std::string& text);

  // The cancel (Esc, the close box, the time-out): ends the dialog, not completed, only when
  // cancellable.
  void OnCancel();
  void reject() override { OnCancel(); }
  // One tick of timer 1 (the 10 ms timer calls it).
  void OnTimer();

  QProgressBar* Bar() const;

  std::atomic<int> m_position{0};
  std::atomic<int> m_total{0};
  bool m_bCancellable = false;
  std::atomic<bool> m_bCompleted{false};
  std::string m_strCaption;
  std::atomic<int> m_timeOut{0};
  std::atomic<std::int64_t> m_lastActivity{0};

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  // The dialog starts to run: its caption, timer 1, and the steps made before it ran.
  void OnInitDialog();
  void Update();
  void ShowPosition();
  LRESULT OnProgressDone(WPARAM, LPARAM);
  bool StepsReached() const;

  std::unique_ptr<Ui::CDlgProgress> ui;
  QTimer* m_pTimer = nullptr;
  bool m_bRunning = false;  // shown and not yet ended; UI thread only
};

// The local time of day in milliseconds, as the dialog's inactivity clock counts it.
std::int64_t ProgressNow();
// Milliseconds from then to now on the time of day, across midnight.
std::int64_t ProgressSilence(std::int64_t now, std::int64_t then);
