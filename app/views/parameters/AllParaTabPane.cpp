#include "app/views/parameters/AllParaTabPane.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/para_pages.h"
#include "app/views/parameters/FormViewMould.h"
#include "app/views/parameters/FormviewModifyPara.h"
#include "app/views/parameters/FormviewParaEdit.h"

#include <cstdio>


CAllParaTabPane::CAllParaTabPane(QWidget* parent) : QTabWidget(parent) {
  setObjectName("CAllParaTabPane");
  g_pAllParaTabPane = this;
  m_pEdit = new CFormviewParaEdit(this);
  addTab(m_pEdit, QString::fromStdString(GetLangText("IDS_CAllParaTabPane_str1")));
  m_pModify = new CFormviewModifyPara(this);
  addTab(m_pModify, QString::fromStdString(GetLangText("IDS_CAllParaTabPane_str2")));
  AddGroupPages();
}

CAllParaTabPane::~CAllParaTabPane() {
  if (g_pAllParaTabPane == this) g_pAllParaTabPane = nullptr;
}

void CAllParaTabPane::AddGroupPages() {
  for (int g = 0; g < static_cast<int>(m_pages.size()); ++g) {
    auto* page = new CFormViewMould(this);
    page->SetGroup(g);
    char caption[16];
    std::snprintf(caption, sizeof caption, "P%.2d", g);
    addTab(page, caption);
    setTabVisible(kParaFirstGroupTab + g, false);
    m_pages[static_cast<std::size_t>(g)] = page;
  }
}

CFormViewMould* CAllParaTabPane::Page(int group) const {
  return group >= 0 && group < static_cast<int>(m_pages.size()) ? m_pages[static_cast<std::size_t>(group)] : nullptr;
}

// A page keeps a drive only while that drive's model has codes in its group: no page is left
// holding a drive that may be deleted while its tab is hidden.
void CAllParaTabPane::SetMachine(CMachine* drive) {
  if (drive == m_pMachine) return;
  m_pMachine = drive;
  m_pEdit->FillParamTree(drive, false);
  for (CFormViewMould* page : m_pages) {
    CMachine* bound = drive && HasGroupCodes(*drive, page->GetGroup()) ? drive : nullptr;
    if (!bound && !page->GetMachine()) continue;
    page->SetMachine(bound);
    page->FillPage();
  }
  // Help and the information list are routed to the current page: never to one that lost its drive.
  if (auto* current = dynamic_cast<CFormViewMould*>(m_pCurrentPage); current && !current->GetMachine())
    m_pCurrentPage = nullptr;
  if (drive) {
    UpdateGroupTabs();
  } else {
    for (int g = 0; g < static_cast<int>(m_pages.size()); ++g) setTabVisible(kParaFirstGroupTab + g, false);
  }
}

int CAllParaTabPane::GetPageTabIndex(int page) { return PageTabIndex(page, static_cast<int>(m_pages.size())); }

IFormViewMould* CAllParaTabPane::GetGroupPage(int group) {
  CFormViewMould* page = Page(group);
  return page && page->GetMachine() ? page : nullptr;
}

// Showing a tab never changes the current one: the user stays where he is.
void CAllParaTabPane::UpdateGroupTabs() {
  if (!m_pMachine) return;
  m_pEdit->RefreshAllRows();
  const bool hidden = g_bHiddenMode.load();
  const int current = currentIndex();
  for (CFormViewMould* page : m_pages) {
    const int tab = kParaFirstGroupTab + page->GetGroup();
    const bool shown = IsGroupTabShown(*m_pMachine, page->GetGroup(), hidden);
    setTabVisible(tab, shown);
    if (shown) page->RefreshAllRows();
  }
  if (isTabVisible(current)) setCurrentIndex(current);
}
