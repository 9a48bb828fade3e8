#pragma once
// The modified-parameters view: the current drive's modification records, newest first, with
// each code's name, limits and default. Rows change only when a drive is bound and when a change
// of the bound drive is recorded; what a row holds comes from the model (modify_records.h).
#include "app/controls/TreeListCtrl.h"
#include "app/controls/WinMessageEvent.h"
#include "app/model/view_services.h"

#include <QWidget>

struct tagModifyRow;

class CFormviewModifyPara : public WinMessageHost<QWidget>, public IFormviewModifyPara {
  Q_OBJECT

 public:
  static constexpr int IDD = 325;
  static constexpr UINT kListId = 123;
  static constexpr int kCommandHelp = 32896;

  explicit CFormviewModifyPara(QWidget* parent = nullptr);
  ~CFormviewModifyPara() override;

  void SetMachine(CMachine* drive) override;
  void OnHelp() override;
  void AddRecordRow(CMachine* drive, const tagModifyTexts& texts, int droppedOldest) override;

  // Builds the list and its columns (the first show does it when it has not been done).
  void OnInitialUpdate();
  CMachine* GetMachine() const { return m_pMachine; }
  CTreeListCtrl* TreeList() const { return m_TreeList; }
  // The help context of the focused row: 10000 + the code's group, 60000 without a code.
  int HelpContext();

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void InsertRow(const tagModifyRow& row);
  void DeleteOldestRows(int count);
  void ShowContextMenu();

  CTreeListCtrl* m_TreeList = nullptr;
  CMachine* m_pMachine = nullptr;
};
