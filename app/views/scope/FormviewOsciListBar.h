#pragma once
// The oscilloscope window's lower pane: the oscilloscope toolbar (21 buttons) over the channel
// list. The bar keeps the selection keys, the channel records and the list rows in step (through
// COsciChannelRows), carries every toolbar command with its enabling rule, takes the drive events
// the main frame hands the oscilloscope, and toggles a channel's sign and radix from the list.
// Sampling is reached through the view's sampling seam; printing through handlers set from
// outside (the buttons stay disabled without them). User-interface thread only.
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "app/scope/channels/osci_channel_rows.h"
#include "app/scope/commands/osci_command_ids.h"
#include "app/scope/commands/osci_command_rules.h"
#include "app/scope/commands/osci_toolbar_commands.h"
#include "app/scope/osci_services.h"
#include "app/views/scope/osci_view_hooks.h"

class CFormviewOsciView;
class CFormViewFrameOsci;
class CMFCToolBarToolTip;
class CReportCtrl;
class QAction;
class COsciViewFiles;

class CFormviewOsciListBar : public QWidget,
                             public IFormviewOsciListBar,
                             public IOsciViewListBar,
                             public IOsciBarActions,
                             private IOsciChannelHooks {
  Q_OBJECT

 public:
  static constexpr int IDD = 381;
  static constexpr int kToolbarId = 382;
  static constexpr int kToolbarHeight = 33;
  static constexpr int kMinWidth = 550;
  // The toolbar's update handlers run this often (and after every command).
  static constexpr int kUpdatePeriodMs = 200;

  CFormviewOsciListBar(CFormviewOsciView& view, COsciViewFiles& files, QWidget* parent = nullptr);
  ~CFormviewOsciListBar() override;

  // The window's initialisation: columns, the drives' signal tables, the per-drive files and
  // the channel set.
  void OnInitialUpdate();

  // ---- IFormviewOsciListBar ----
  void SetCurrentMachine(CMachine* drive) override { m_pMachine = drive; }
  void OnFullScreen() override;
  void RemoveOrphanChannels() override;
  void RemoveMachineChannels(CMachine* drive) override;
  void OnMachineValues(CMachine* drive, LPARAM lParam) override;
  void OnMachineLinkState(CMachine* drive, int state) override;

  // ---- IOsciViewListBar ----
  void RefreshValueCells() override { RefreshValues(); }
  void RenumberDisplayOrder() override { RenumberOrder(); }
  bool ZoomToggle() const override { return m_bBoxZoom != 0; }
  void RebuildRows() override { RebuildChannels(); }
  CMachine* CurrentDrive() const override { return m_pMachine; }

  // ---- The list ----
  void RebuildChannels() override;
  void RefreshValues();
  void RenumberOrder() override;
  // A channel's sign (column 13) or radix (column 14) from the list's double-click.
  void SetChannelFormat(int direction, int column, int slot);
  // The row's colour mark after the signal property dialog.
  void UpdateRowColour(int row);
  // WM_OSCI_LIST_REFRESH, posted by the stream callback.
  void OnListRefresh();

  // ---- Commands ----
  void OnCommand(int id);
  // Every button's enabled and check state from the enabling table.
  void UpdateCommandUi();
  tagOsciToolbarState ToolbarState() const;
  QAction* Action(int id) const;
  CMFCToolBarToolTip* ToolBar() const { return m_wndToolBar; }
  CReportCtrl& List() const { return *m_ctrlChannels; }
  COsciChannelRows& Rows() { return m_rows; }
  void SetPrompts(IOsciPrompts* prompts);
  void SetPrintHandlers(std::function<void()> print, std::function<void()> preview);
  // One 200 ms tick of the two short locks: the delete lock lifts on the third tick after it was
  // set, the fault-waveform lock on the sixth.
  void OnLockTick();
  static constexpr int kDeleteLockTicks = 3;
  static constexpr int kFaultLockTicks = 6;

  // ---- Fields (the design's names) ----
  std::int32_t m_bBoxZoom = 1;
  std::int32_t m_bDeleteLock = 0;
  std::int32_t m_bFaultRequested = 0;
  CMachine* m_pMachine = nullptr;
  std::int32_t m_bMovingRow = 0;

 protected:
  // The dialogs, modal; tests replace them.
  virtual bool RunSignalDialog() override;
  virtual bool RunPropertyDialog(int slot);
  virtual bool RunColourDialog();
  void resizeEvent(QResizeEvent* e) override;

 private:
  // ---- IOsciBarActions ----
  void DeleteAllRows() override;
  void DeleteSelectedChannel() override;
  void MoveRow(int from, int to) override;
  void RepaintBar() override { update(); }
  void SetDeleteLock() override {
    m_bDeleteLock = 1;
    m_nDeleteLockTicks = 0;
  }
  void SetFaultRequested() override {
    m_bFaultRequested = 1;
    m_nFaultTicks = 0;
  }
  void RegisterStreamCallback() override;
  void OnRun() override;
  void SaveRecordingAs() override;
  void ClearAll() override;
  void UndoZoom() override;
  void RebindChannels() override;
  void RefreshChannelScaling() override;
  void SaveChannelFile() override;
  void InvalidatePlot() override;
  void InvalidateAxisMargins() override;
  bool ViewInitialised() const override { return m_bInitialised; }
  bool WriteFaultTrigger(int reg) override;
  // ---- IOsciChannelHooks ----
  void ClearWriteBack() override;
  bool IsSampling() const override;
  void SendSelection(int position, const OsciSelectionWords& words) override;
  void StopMachine(int position) override;
  void OnMachineStopped(int position) override;
  void ClearChartData() override;
  void ResetCursors() override;
  void AddSerialSample(int row, int position, int endRow) override;
  int SerialSteps(int position) const override;

  void InitColumns();
  void BuildToolBar();
  void OnCheckChanged(int row, bool checked);
  void OnProperties(int row, int slot);
  CFormViewFrameOsci* Frame() const;

  CFormviewOsciView& m_view;
  COsciViewFiles& m_files;
  CMFCToolBarToolTip* m_wndToolBar = nullptr;
  CReportCtrl* m_ctrlChannels = nullptr;
  std::map<int, QAction*> m_actions;
  std::unique_ptr<IOsciPrompts> m_ownPrompts;
  IOsciPrompts* m_pPrompts = nullptr;
  std::unique_ptr<COsciPlotRowTexts> m_texts;
  COsciChannelRows m_rows;
  std::function<void()> m_print;
  std::function<void()> m_preview;
  QTimer m_updateTimer;
  bool m_bInitialised = false;
  bool m_bRunWasEnabled = false;
  int m_nDeleteLockTicks = 0;
  int m_nFaultTicks = 0;
};
