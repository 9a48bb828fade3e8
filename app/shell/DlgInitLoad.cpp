/*
 * Paints the start-up picture with a progress bar over it and stays up until WM_PROGRESS_DONE
 * arrives. The constructor registers a sink under the handle that GetSafeHwnd gives out; the sink
 * passes each post on to this object as a window message, and the handler set with OnMessage marks
 * the loading done and ends the dialog. Until then Enter, Esc and close requests have no effect.
 */
#include "app/shell/DlgInitLoad.h"

#include "app/model/settings.h"
#include "app/model/window_messages.h"
#include "app/shell/shell_message.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "ui_CDlgInitLoad.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Posts each message as a window message to the splash. The splash unregisters before it is
// destroyed, and no message reaches the sink after that.
class SplashSink : public platform::MessageSink {
 public:
  explicit SplashSink(QObject* target) : m_target(target) {}
  void Post(const platform::PostedMessage& m) override { PostWinMessage(m_target, m.msg, m.wParam, m.lParam); }

 private:
  QObject* m_target;
};

int SplashSetting(const char* key, int def) {
  return platform::GetProfileInt(g_strSettingFile, SETTING_SECTION, key, def);
}

// A COLORREF keeps red in its lowest byte: BACKGROUND 0xFFEBDC gives red 0xDC, green 0xEB and blue
// 0xFF.
QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CDlgInitLoad::CDlgInitLoad(QWidget* parent)
    : WinMessageHost<QDialog>(parent), ui(std::make_unique<Ui::CDlgInitLoad>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(ProgramTitle());
  // Qt no longer erases the background first, so paintEvent has to cover the whole rectangle, with
  // or without a bitmap.
  setAttribute(Qt::WA_OpaquePaintEvent);

  m_bitmap.load(QString::fromStdString(g_strAppDir + "splash.bmp"));
  QSize size = m_bitmap.isNull() ? QSize(580, 395) : m_bitmap.size();
  setFixedSize(size);
  QSize screenSize = size;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QPoint c = screen->geometry().center();
    move(c.x() - size.width() / 2, c.y() - size.height() / 2);
    screenSize = screen->geometry().size();
  }

  ui->progress->setRange(0, 100);
  ui->progress->setValue(0);
  // A place beyond the screen shows nothing, and values near the int limits would overflow the
  // geometry arithmetic: each is clamped to the screen.
  auto onScreen = [](int v, int extent) { return std::clamp(v, 0, std::max(extent, 0)); };
  // On a 1920 x 1080 screen a stored x of 5000 becomes 1920 and a negative one 0; without a screen
  // the splash's own size is the limit.
  ui->progress->setGeometry(onScreen(SplashSetting("SPLASH-PROGRESS-X", 90), screenSize.width()),
                            onScreen(SplashSetting("SPLASH-PROGRESS-Y", 300), screenSize.height()),
                            onScreen(SplashSetting("SPLASH-PROGRESS-WIDTH", 400), screenSize.width()), 18);
  ui->progress->setVisible(SplashSetting("SPLASH-PROGRESS-SHOW", 1) != 0);

  OnMessage(WM_PROGRESS_DONE, [this](WPARAM, LPARAM) -> LRESULT {
    m_bDone = true;
    done(QDialog::Rejected);
    return 0;
  });
  m_hWnd = platform::RegisterMessageSink(std::make_shared<SplashSink>(this));
}

CDlgInitLoad::~CDlgInitLoad() { platform::UnregisterMessageSink(m_hWnd); }

void CDlgInitLoad::SetProgress(int percent) {
  // Queued, so the call returns before the bar has moved, and Progress() may still give the old
  // value.
  QMetaObject::invokeMethod(ui->progress, "setValue", Qt::QueuedConnection, Q_ARG(int, percent));
}

void CDlgInitLoad::RunModal() {
  // A completion handled before this call is used up; exec() would then wait for a message that
  // has already come.
  if (!m_bDone) exec();
}

int CDlgInitLoad::Progress() const { return ui->progress->value(); }

// isHidden() gives the bar's own setting, while isVisible() would also be false whenever the
// splash itself is not on screen.
bool CDlgInitLoad::ProgressShown() const { return !ui->progress->isHidden(); }

void CDlgInitLoad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_bitmap.isNull()) p.fillRect(rect(), FromColorRef(BACKGROUND));
  else p.drawTiledPixmap(rect(), m_bitmap);
}

void CDlgInitLoad::keyPressEvent(QKeyEvent* e) {
  // The splash ends only when the loading does.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

void CDlgInitLoad::closeEvent(QCloseEvent* e) {
  if (!m_bDone) e->ignore();
}
