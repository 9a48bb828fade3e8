#pragma once
// The drive control panel: every drive of the project in a list with check boxes, the command
// buttons the ticked drives share, the link panel of a single ticked drive, the reference value
// and, for the ZQ5500, the cabinet, control channel and state labels. The decisions come from
// the core (control_panel.h, control_commands.h); this widget only shows them and forwards the
// user's input. Commands react to user activation only, never to a programmatic selection.
#include "app/controls/WinMessageEvent.h"
#include "app/model/view_services.h"

#include <QWidget>

#include <map>
#include <vector>

class CTreeListCtrl;
struct tagControlPrompts;
class QComboBox;
class QLabel;
class QPushButton;

class CViewControl : public WinMessageHost<QWidget>, public IViewControl {
  Q_OBJECT

 public:
  static constexpr int IDD = 326;
  static constexpr UINT kListId = 123;
  static constexpr int kSelectAll = 32876;
  static constexpr int kClearAll = 32877;

  explicit CViewControl(QWidget* parent = nullptr);
  ~CViewControl() override;

  // ---- IViewControl ----
  CMachine* GetMachine() override { return m_pMachine; }
  // Transfer progress is routed by drive (transfer_progress.h), not through the panel.
  bool HasOpenProgressDialog() override { return false; }
  void AdvanceProgress(LPARAM) override {}
  void SetRunStateText(const std::string& text) override;
  // Label 1217, rewritten only when its text changes.
  void SetUnitStateText(const std::string& text) override;
  void SetAlarmStateText(const std::string& text, bool alarm) override;
  void SetControlChannelIndex(int value) override;
  void SetMachine(CMachine* drive) override;
  void RebuildMachineTree() override;
  void UpdateCabinetList() override;

  void UpdateLinkPanel();
  void UpdateLayout();
  // A click on the list; off the rows only the ZQ5500 labels are refreshed.
  void OnDriveListClick(bool onItem = true);
  void SetAllChecks(bool on);
  // The ticked rows' drives, in row order.
  std::vector<CMachine*> CheckedMachines();

  CTreeListCtrl* TreeList() const { return m_TreeList; }
  QWidget* Control(int id) const;
  QPushButton* Button(int id) const;
  QComboBox* Combo(int id) const;
  QLabel* Label(int id) const;
  std::uint32_t ButtonMask() const { return m_nButtonMask; }
  bool AlarmFlag() const { return m_bAlarm; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // The questions and boxes of the commands, owned by the panel.
  tagControlPrompts Prompts();
  void CreateControls();
  void ConnectCommands();
  void Relabel();
  void SetText(int id, const std::string& text);
  void Show(int id, bool shown);
  void Enable(int id, bool enabled);
  void FillControlChannelList(CMachine* drive);
  void RefreshUnitLabels();
  void OnRefCodeChange();
  void OnEnterRefValue();
  void OnSetRefValue();
  void OnModifyLink();
  void ShowContextMenu();
  bool IsZQ5500Panel() const;

  CTreeListCtrl* m_TreeList = nullptr;
  CMachine* m_pMachine = nullptr;
  bool m_bSkipRefresh = true;
  bool m_bAlarm = false;
  int m_nCheckedCount = 1;
  std::uint32_t m_nButtonMask = 0;
  std::map<int, QWidget*> m_controls;
};

// Registers the panel as the view of the control document window.
void RegisterControlDocView();
