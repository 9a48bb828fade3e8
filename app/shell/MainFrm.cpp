#include "app/shell/MainFrm.h"

#include "app/model/settings.h"
#include "app/shell/shell_message.h"

#include <QMdiArea>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  LoadSettings();
  setWindowTitle(ProgramTitle());
  m_pMdiArea = new QMdiArea(this);
  setCentralWidget(m_pMdiArea);
}

CMainFrame::~CMainFrame() = default;
