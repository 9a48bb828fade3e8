/*
 * Builds the window's content, wires its parts together and divides the height between the two
 * rows. The constructor works in order of need: view and lower pane, then prompts and file
 * commands, then the list bar, which takes references to the view and the file commands and is
 * initialised once it sits in its pane. The destructor takes the parts down the other way round.
 */
#include "app/views/scope/FormViewFrameOsci.h"

#include "app/shell/drive_dispatch.h"
#include "app/views/scope/FormviewOsciListBar.h"
#include "app/views/scope/FormviewOsciView.h"
#include "app/views/scope/osci_qt_prompts.h"
#include "app/views/scope/osci_view_files.h"

#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

CFormViewFrameOsci::CFormViewFrameOsci(QWidget* parent) : QWidget(parent) {
  setObjectName("FormViewFrameOsci");
  m_pSplitter = new QSplitter(Qt::Vertical, this);
  m_pSplitter->setChildrenCollapsible(false);
  m_pView = new CFormviewOsciView(m_pSplitter);
  m_pListBarPane = new QWidget(m_pSplitter);
  m_pListBarPane->setObjectName("OsciListBarPane");
  auto* paneLayout = new QVBoxLayout(m_pListBarPane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  m_pSplitter->addWidget(m_pView);
  m_pSplitter->addWidget(m_pListBarPane);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pSplitter);
  m_pPrompts = std::make_unique<COsciQtPrompts>(this);
  m_pFiles = std::make_unique<COsciViewFiles>(*m_pView, *m_pPrompts);
  m_pView->SetFiles(m_pFiles.get());
  m_pListBar = new CFormviewOsciListBar(*m_pView, *m_pFiles, m_pListBarPane);
  CFormviewOsciView* view = m_pView;
  m_pListBar->SetPrintHandlers([view] { view->OnFilePrint(); }, [view] { view->OnFilePrintPreview(); });
  SetListBar(m_pListBar);
  m_pListBar->OnInitialUpdate();
}

CFormViewFrameOsci::~CFormViewFrameOsci() {
  // The bar and the view go before the file commands they use.
  delete m_pListBar;
  // m_pFiles is a member and goes after this body has run, so the view lets go of it before the
  // splitter deletes the view.
  m_pView->SetFiles(nullptr);
  delete m_pSplitter;
}

void CFormViewFrameOsci::SetListBar(QWidget* listBar) { m_pListBarPane->layout()->addWidget(listBar); }

void CFormViewFrameOsci::SetRowSevenths(int sevenths) {
  // The handle belongs to neither row. With h = 705 and 6 sevenths, upper is 604 and the lower row
  // takes the remaining 101, rounding included.
  const int h = m_pSplitter->height() - m_pSplitter->handleWidth();
  const int upper = h * sevenths / 7;
  m_pSplitter->setSizes({upper, h - upper});
}

void CFormViewFrameOsci::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The split is set once, at the first resize with a real height, so later resizes keep a split
  // the user has dragged.
  if (m_bRowsSet || e->size().height() <= 0) return;
  // The rows are shared out of the splitter's own height, which the layout may not have set yet.
  m_pSplitter->resize(e->size());
  SetRowSevenths(6);
  m_bRowsSet = true;
}

void RegisterOsciDocView() {
  SetDocViewFactory(enDocWindow::Osci, [](const std::string&, const std::string&) { return new CFormViewFrameOsci; });
}
