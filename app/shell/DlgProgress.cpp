#include "app/shell/DlgProgress.h"

#include "app/model/window_messages.h"
#include "app/shell/shell_message.h"
#include "platform/clock.h"
#include "ui_CDlgProgress.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
constexpr std::int64_t kDayMs = 86'400'000;
}

std::int64_t ProgressNow() { return platform::MsSinceMidnight(); }

std::int64_t ProgressSilence(std::int64_t now, std::int64_t then) {
  std::int64_t d = now - then;
  return d < 0 ? d + kDayMs : d;
}

CDlgProgress::CDlgProgress(QWidget* parent)
    : WinMessageHost<QDialog>(parent), ui(std::make_unique<Ui::CDlgProgress>()) {
  ui->setupUi(this);
  setProperty("dialogId", IDD);
  m_strCaption = ProgramTitle().toStdString();
  m_lastActivity = ProgressNow();
  m_pTimer = new QTimer(this);
  m_pTimer->setInterval(kTimerPeriodMs);
  connect(m_pTimer, &QTimer::timeout, this, &CDlgProgress::OnTimer);
  OnMessage(WM_PROGRESS_DONE, [this](WPARAM w, LPARAM l) { return OnProgressDone(w, l); });
}

CDlgProgress::~CDlgProgress() = default;

QProgressBar* CDlgProgress::Bar() const { return ui->progress; }

void CDlgProgress::AddProgress(int n) {
  m_position += n;
  Update();
}

void CDlgProgress::SetProgress(int n) {
  if (m_position.exchange(n) == n) return;
  Update();
}

void CDlgProgress::SetTimeOut(int ms) {
  m_timeOut = ms;
  m_lastActivity = ProgressNow();
}

void CDlgProgress::SetCaption(const std::string& text) {
  QString caption = QString::fromStdString(text);
  QMetaObject::invokeMethod(this, [this, caption] { setWindowTitle(caption); }, Qt::AutoConnection);
}

// May run on any thread: the fields are atomics, the bar is moved on the user-interface thread
// and the completion is a posted message, which the dialog acts on only while it runs.
void CDlgProgress::Update() {
  m_lastActivity = ProgressNow();
  if (m_total.load() <= 0) return;
  QMetaObject::invokeMethod(this, [this] { ShowPosition(); }, Qt::AutoConnection);
  if (m_position.load() >= m_total.load()) PostWinMessage(this, WM_PROGRESS_DONE, 0, 0);
}

void CDlgProgress::ShowPosition() {
  const int total = m_total.load();
  if (total <= 0) return;
  const std::int64_t percent = static_cast<std::int64_t>(m_position.load()) * 100 / total;
  ui->progress->setValue(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100)));
}

bool CDlgProgress::StepsReached() const {
  const int total = m_total.load();
  return total <= 0 || m_position.load() >= total;
}

LRESULT CDlgProgress::OnProgressDone(WPARAM, LPARAM) {
  // Before the dialog runs, showEvent looks at the steps again; after it ended, further
  // completions (steps beyond the total) find nothing to end.
  if (!m_bRunning) return 0;
  m_bRunning = false;
  m_bCompleted = true;
  done(QDialog::Rejected);
  return 0;
}

void CDlgProgress::OnCancel() {
  if (!m_bCancellable) return;
  m_bRunning = false;
  m_bCompleted = false;
  QDialog::reject();
}

void CDlgProgress::OnTimer() {
  const int timeOut = m_timeOut.load();
  if (timeOut > 0 && ProgressSilence(ProgressNow(), m_lastActivity.load()) > timeOut) OnCancel();
}

void CDlgProgress::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  OnInitDialog();
}

void CDlgProgress::OnInitDialog() {
  if (!m_strCaption.empty()) setWindowTitle(QString::fromStdString(m_strCaption));
  m_bRunning = true;
  ShowPosition();
  m_pTimer->start();
  // Steps that were all made before the dialog ran, or a count of none, complete it at once.
  if (StepsReached()) PostWinMessage(this, WM_PROGRESS_DONE, 0, 0);
}

void CDlgProgress::hideEvent(QHideEvent* e) {
  m_pTimer->stop();
  m_bRunning = false;
  QDialog::hideEvent(e);
}
