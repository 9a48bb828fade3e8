#pragma once
// The view of the parameter document window: the editing view (tab 0), the modified-parameters
// view (tab 1) and the 50 group pages (tab 2 + group). It binds them to the current drive and
// shows only the tabs of the groups the drive's model has; which those are is the model's
// decision (para_pages.h).
#include "app/model/view_services.h"

#include <QTabWidget>

#include <array>

class CFormViewMould;
class CFormviewParaEdit;
class CFormviewModifyPara;

class CAllParaTabPane : public QTabWidget, public IAllParaTabPane {
  Q_OBJECT

 public:
  explicit CAllParaTabPane(QWidget* parent = nullptr);
  ~CAllParaTabPane() override;

  void SetMachine(CMachine* drive) override;
  int GetPageTabIndex(int page) override;
  void UpdateGroupTabs() override;
  IFormViewMould* GetGroupPage(int group) override;
  IFormViewMould* GetCurrentGroupPage() override { return m_pCurrentPage; }
  void SetCurrentGroupPage(IFormViewMould* page) override { m_pCurrentPage = page; }

  CMachine* GetMachine() const { return m_pMachine; }
  CFormViewMould* Page(int group) const;
  CFormviewParaEdit* EditView() const { return m_pEdit; }
  CFormviewModifyPara* ModifyView() const { return m_pModify; }

 private:
  void AddGroupPages();

  CFormviewParaEdit* m_pEdit = nullptr;
  CFormviewModifyPara* m_pModify = nullptr;
  std::array<CFormViewMould*, 50> m_pages{};
  IFormViewMould* m_pCurrentPage = nullptr;
  CMachine* m_pMachine = nullptr;
};
