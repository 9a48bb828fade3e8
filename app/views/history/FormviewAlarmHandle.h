#pragma once
// The alarm-handling view (bottom tab 5, ZQ5500 only): the bound drive's alarm-handling records
// of one day, one row each with the time and the alarms handled. It also keeps the control
// panel's alarm label in step with the alarm-handling state of the panel's drive.
#include "app/model/view_services.h"
#include "app/views/history/FormViewDayHistory.h"

struct tagValueInfo;

class CFormviewAlarmHandle : public CFormViewDayHistory, public IFormviewAlarmHandle {
  Q_OBJECT

 public:
  explicit CFormviewAlarmHandle(QWidget* parent = nullptr);
  ~CFormviewAlarmHandle() override;

  void SetMachine(CMachine* drive) override;
  void UpdateToday() override;

  CMachine* GetMachine() const { return m_pMachine; }

 protected:
  bool ShowDay() override;
  void showEvent(QShowEvent* e) override;

 private:
  // The list and its two columns, made at the first showing or the first call that needs them.
  void EnsureColumns();
  // The rows for the selected day's records, reused; false when the store gives no list.
  bool ShowSelectedDay();
  void WriteRow(HTREEITEM item, const tagValueInfo& record);

  CMachine* m_pMachine = nullptr;
};
