#pragma once
// The splash shown while the model tables load: splash.bmp tiled over the window (or a plain
// light-blue panel of 580 x 395 without it) and a progress bar placed by the SPLASH-PROGRESS-*
// settings. The loader's thread moves the bar only through queued calls and ends the splash by
// posting WM_PROGRESS_DONE to its handle; a completion posted before the modal loop runs waits
// in the event queue, so it is never lost.
#include "app/controls/WinMessageEvent.h"
#include "app/model/table_loading.h"

#include <QDialog>
#include <QPixmap>

#include <atomic>
#include <memory>

namespace Ui {
class CDlgInitLoad;
}

class CDlgInitLoad : public WinMessageHost<QDialog>, public CLoadSplash {
  Q_OBJECT

 public:
  static constexpr int IDD = 442;
  static constexpr int IDC_PROGRESS = 1115;
  static constexpr COLORREF BACKGROUND = 0xFFEBDC;

  explicit CDlgInitLoad(QWidget* parent = nullptr);
  ~CDlgInitLoad() override;

  HWND GetSafeHwnd() const override { return m_hWnd; }
  void SetProgress(int percent) override;
  void RunModal() override;

  int Progress() const;
  bool HasBitmap() const { return !m_bitmap.isNull(); }
  bool ProgressShown() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  std::unique_ptr<Ui::CDlgInitLoad> ui;
  QPixmap m_bitmap;
  HWND m_hWnd = nullptr;
  bool m_bDone = false;
};
