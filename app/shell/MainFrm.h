#pragma once
// The main window. For now a plain frame: the program title, an empty MDI area and the
// settings read at construction; the panes, bars, menus and drive handling come with the full
// frame, which replaces this class.
#include <QMainWindow>

class QMdiArea;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  ~CMainFrame() override;

  QMdiArea* MdiArea() const { return m_pMdiArea; }

 private:
  QMdiArea* m_pMdiArea = nullptr;
};
