/*
 * Builds the find dialog and carries out one search step per press. A press reads the keyword,
 * lets the owner's callback show the editing view, then hands keyword and direction to that view,
 * which does the searching. The dialog keeps no search position of its own and stays open between
 * presses. BringEditingViewForward stands apart from the class and does the window work such a
 * callback needs.
 */
#include "app/views/parameters/DlgFindCode.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/view_services.h"
#include "app/shell/MainFrm.h"
#include "app/shell/ProjectView.h"
#include "app/views/parameters/AllParaTabPane.h"
#include "app/views/parameters/FormviewParaEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
template <typename W>
W* Numbered(W* widget, int id) {
  widget->setProperty(kCtrlIdProperty, id);
  return widget;
}
}  // namespace

CDlgFindCode::CDlgFindCode(QWidget* parent, std::function<void()> bringForward)
    : QDialog(parent), m_bringForward(std::move(bringForward)) {
  setObjectName("CDlgFindCode");
  setModal(false);
  setProperty(kDialogIdProperty, IDD);
  setWindowTitle("Find function code");
  auto* label = Numbered(new QLabel("Keyword:", this), IDC_KEYWORD_LABEL);
  m_pKeyword = Numbered(new QLineEdit(this), IDC_KEYWORD);
  auto* direction = Numbered(new QGroupBox("Direction", this), IDC_DIRECTION);
  // Qt makes radio buttons with the same parent exclusive, so both belong to the group box:
  // checking one clears the other.
  m_pUp = Numbered(new QRadioButton("Up", direction), IDC_UP);
  m_pDown = Numbered(new QRadioButton("Down", direction), IDC_DOWN);
  m_pDown->setChecked(true);
  m_pFindNext = Numbered(new QPushButton("Find next", this), IDC_FIND_NEXT);
  m_pFindNext->setDefault(true);
  m_pCancel = Numbered(new QPushButton("Cancel", this), 2);

  auto* radios = new QHBoxLayout(direction);
  radios->addWidget(m_pUp);
  radios->addWidget(m_pDown);
  auto* keyRow = new QHBoxLayout;
  keyRow->addWidget(label);
  keyRow->addWidget(m_pKeyword, 1);
  auto* left = new QVBoxLayout;
  left->addLayout(keyRow);
  left->addWidget(direction);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_pFindNext);
  buttons->addWidget(m_pCancel);
  buttons->addStretch(1);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(buttons);

  connect(m_pFindNext, &QPushButton::clicked, this, &CDlgFindCode::OnFindNext);
  connect(m_pCancel, &QPushButton::clicked, this, &CDlgFindCode::OnCancel);
  TranslateDialog(this, IDD);
}

bool CDlgFindCode::IsSearchUp() const { return m_pUp->isChecked() && !m_pDown->isChecked(); }

void CDlgFindCode::OnFindNext() {
  const std::string keyword = m_pKeyword->text().toStdString();
  // Calling an empty std::function throws, hence the test. The view comes forward first so that
  // the caret moves where the user can see it.
  if (m_bringForward) m_bringForward();
  if (auto* view = dynamic_cast<CFormviewParaEdit*>(g_pFormviewParaEdit)) view->FindParamCode(keyword, IsSearchUp());
  // Showing the parameter window can take the focus; the dialog takes it back so that Enter
  // searches again.
  raise();
  activateWindow();
}

// Escape, Cancel and the window's close button end here; the owner's guarded pointer then reads
// null and the next find makes a new dialog.
void CDlgFindCode::OnCancel() {
  // Qualified because reject() is overridden to call OnCancel: a plain call would recurse without
  // end. deleteLater waits for the event loop, as the Cancel button's click may still be in
  // delivery.
  QDialog::reject();
  deleteLater();
}

// The casts give null for a null or foreign object, so a missing main or parameter window ends in
// the early return.
void BringEditingViewForward(QWidget* main) {
  auto* frame = qobject_cast<CMainFrame*>(main);
  QMdiSubWindow* sub = frame ? frame->m_pParamFrame.data() : nullptr;
  auto* pane = sub ? qobject_cast<CAllParaTabPane*>(sub->widget()) : nullptr;
  if (!pane) return;
  if (frame->MdiArea()->activeSubWindow() != sub) {
    frame->MdiArea()->setActiveSubWindow(sub);
    pane->setCurrentIndex(0);
  }
  if (frame->ProjectPane()) frame->ProjectPane()->SelectParameterListNode();
  // The search's result must be seen: the editing view's tab comes forward from any other.
  if (pane->currentIndex() != 0) pane->setCurrentIndex(0);
}
