#pragma once
// The fault history (bottom tab 4): the bound drive's fault records of one day, one row each,
// with the time, the fault and the values of the model's fault-record parameters. While today
// is shown, every fault message of the drive brings the rows up to date.
#include "app/model/fault_history.h"
#include "app/model/view_services.h"
#include "app/views/history/FormViewDayHistory.h"

#include <vector>

struct tagValueInfo;

class CFormViewHistoryAlarm : public CFormViewDayHistory, public IFormViewHistoryAlarm {
  Q_OBJECT

 public:
  explicit CFormViewHistoryAlarm(QWidget* parent = nullptr);
  ~CFormViewHistoryAlarm() override;

  void SetMachine(CMachine* drive) override;
  void UpdateToday() override;

  CMachine* GetMachine() const { return m_pMachine; }

 protected:
  bool ShowDay() override;

 private:
  void DeleteColumns();
  void MakeColumns();
  // The rows for the selected day's records, reused; false when the store gives no list.
  bool ShowSelectedDay();
  void WriteRow(HTREEITEM item, const tagValueInfo& record);

  CMachine* m_pMachine = nullptr;
  std::vector<tagFaultColumn> m_columns;
};
