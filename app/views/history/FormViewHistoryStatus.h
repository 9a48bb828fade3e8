#pragma once
// The run-status history (bottom tab 3): the bound drive's state records of one day, one row
// each with the time and the recorded status signals, in pages of 1000 rows. While today's last
// page is shown, every state record of the drive appears as it is stored.
#include "app/model/status_history.h"
#include "app/model/view_services.h"
#include "app/views/history/FormViewDayHistory.h"
#include "filebase/ValueInfo.h"

#include <memory>
#include <vector>

class QComboBox;

class CFormViewHistoryStatus : public CFormViewDayHistory, public IFormViewHistoryStatus {
  Q_OBJECT

 public:
  explicit CFormViewHistoryStatus(QWidget* parent = nullptr);
  ~CFormViewHistoryStatus() override;

  void SetBoundMachine(CMachine* drive) override { m_pMachine = drive; }
  void BuildColumns() override;
  void ShowToday() override;
  void SetMachine(CMachine* drive) override;
  void UpdateToday() override;

  CMachine* GetMachine() const { return m_pMachine; }
  const CStatusHistoryPages& Pages() const { return m_pages; }

 protected:
  bool ShowDay() override;

 private:
  QComboBox* PageList() const;
  void SyncPageList();
  void OnPageList(int index);
  std::shared_ptr<const CValueList> SelectedDayRecords() const;
  // The rows of the page shown; rows before fromRow keep their texts.
  void ShowRows(const CValueList& records, bool ensureLastVisible, int fromRow = 0);

  CMachine* m_pMachine = nullptr;
  std::vector<int> m_rows;  // the STATUS row of each signal column
  CStatusHistoryPages m_pages;
};
