/*
 * Turns toolbar clicks, list edits and drive events into calls on the view, the file commands and
 * the channel rows, and shows the resulting state on the buttons. A command enters through
 * OnCommand, which dispatches it and ends in UpdateCommandUi; a timer repeats that update, so
 * changes made elsewhere show too. ToolbarState gathers the inputs and OsciCommandUi decides from
 * them. Several commands run in free functions that get the bar itself and call back through its
 * interface methods. The constructor registers the bar with its partners, the destructor withdraws
 * it, and OnInitialUpdate loads the files in between.
 */
#include "app/views/scope/FormviewOsciListBar.h"

#include <QAction>
#include <QHeaderView>
#include <QResizeEvent>
#include <QSplitter>

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/scope/channels/osci_channel_format.h"
#include "app/scope/commands/osci_view_flags.h"
#include "app/shell/MFCToolBarToolTip.h"
#include "app/shell/MainFrm.h"
#include "app/shell/command_ids.h"
#include "app/views/oscidialogs/DlgAddSingal.h"
#include "app/views/oscidialogs/DlgColorSet.h"
#include "app/views/oscidialogs/SignalProperty.h"
#include "app/views/scope/FormViewFrameOsci.h"
#include "app/views/scope/FormviewOsciView.h"
#include "app/views/scope/ReportCtrl.h"
#include "app/views/scope/osci_qt_prompts.h"
#include "app/views/scope/osci_view_files.h"

namespace {

// Toolbar 382: the buttons in order, 0 for a separator.
constexpr int kToolbarOrder[] = {
    ID_OSC_RUN,       ID_OSC_PAUSE,          ID_OSC_STOP,        0, ID_OSC_PREV_WAVE, ID_OSC_PAGE_BACK,
    ID_OSC_PAGE_FORWARD, ID_OSC_NEXT_WAVE,   0, ID_OSC_BOX_ZOOM,  ID_OSC_TIME_AXIS, ID_OSC_INVERT, 0,
    ID_OSC_ADD_CHANNEL, ID_OSC_DELETE_CHANNEL, 0, ID_OSC_CHANNEL_UP, ID_OSC_CHANNEL_DOWN, 0, ID_OSC_FAULT_WAVE, 0,
    ID_OSC_OPEN,      ID_OSC_SAVE,           0, ID_OSC_PRINT_PREVIEW, ID_OSC_PRINT, ID_OSC_COLOURS, 0,
    ID_OSC_BAR_FULLSCREEN,
};

// One list column. InitColumns reads the entries by index, so their order is the column order.
struct tagColumnSpec {
  const char* key;  // null: no header text
  int width;
  bool centred;
};
constexpr tagColumnSpec kColumns[kOsciListColumns] = {
    {nullptr, 25, false},
    {nullptr, 15, false},
    {"IDS_CFormviewOsciListBar_str1", 130, false},
    {"IDS_CFormviewOsciListBar_str2", 65, true},
    {"IDS_CFormviewOsciListBar_str3", 80, true},
    {"IDS_CFormViewMould_str1", 65, true},
    {"IDS_CFormviewOsciListBar_str4", 65, true},
    {"IDS_CFormviewOsciListBar_str5", 65, true},
    {"IDS_CFormviewOsciListBar_str6", 65, true},
    {"IDS_CFormviewOsciListBar_str7", 70, true},
    {"IDS_CFormviewModifyPara_str5", 60, true},
    {"IDS_CFormviewModifyPara_str4", 60, true},
    {"IDS_CFormViewMould_str2", 40, true},
    {"IDS_CFormviewOsciListBar_str10", 65, true},
    {"IDS_CFormviewOsciListBar_str11", 70, true},
};

constexpr char kKeyFileNotWritten[] = "IDS_CFormviewOsciView_str4";

// The drive's place in g_DriveList, or -1 when it is not there. Only pointers are compared and the
// drive is not dereferenced, so callers use this to test m_pMachine before they touch it.
int PositionOf(const CMachine* drive) {
  const auto it = std::find(g_DriveList.begin(), g_DriveList.end(), drive);
  return it == g_DriveList.end() ? -1 : static_cast<int>(it - g_DriveList.begin());
}

}  // namespace

// Members are initialised in the order the class declares them. m_rows takes references to the
// list control and the row texts, so both must stay declared before it, and m_ownPrompts before
// m_pPrompts.
CFormviewOsciListBar::CFormviewOsciListBar(CFormviewOsciView& view, COsciViewFiles& files, QWidget* parent)
    : QWidget(parent),
      m_view(view),
      m_files(files),
      m_wndToolBar(new CMFCToolBarToolTip(QString(), kToolbarId, this)),
      m_ctrlChannels(new CReportCtrl(this)),
      m_ownPrompts(std::make_unique<COsciQtPrompts>(this)),
      m_pPrompts(m_ownPrompts.get()),
      m_texts(std::make_unique<COsciPlotRowTexts>(view.Plot())),
      m_rows(*m_ctrlChannels, ProjectOsciChannelDrives(), *m_texts, *this) {
  setObjectName("FormviewOsciListBar");
  g_pOsciListBar = this;
  m_pMachine = g_pCurMachine;
  BuildToolBar();
  QFont font("Arial");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(15);
  m_ctrlChannels->setFont(font);
  m_ctrlChannels->onFormatToggled = [this](int direction, int column, int slot) {
    SetChannelFormat(direction, column, slot);
  };
  m_ctrlChannels->onProperties = [this](int row, int slot) { OnProperties(row, slot); };
  m_ctrlChannels->onCheckChanged = [this](int row, bool checked) { OnCheckChanged(row, checked); };
  InitColumns();
  // From here on the view and the file commands can call back into the bar, so the toolbar actions
  // and the columns are built before.
  m_view.SetListBar(this);
  m_files.SetListBar(this);
  m_updateTimer.setInterval(kUpdatePeriodMs);
  // The locks are counted down first, so a lock that ends on this tick frees its button in the
  // same pass.
  connect(&m_updateTimer, &QTimer::timeout, this, [this] {
    OnLockTick();
    UpdateCommandUi();
  });
  m_updateTimer.start();
}

// The view and the file commands hold plain pointers to the bar, so both are told before it goes.
// The global is cleared only if it still names this bar; a later bar's registration stays intact.
CFormviewOsciListBar::~CFormviewOsciListBar() {
  m_updateTimer.stop();
  m_view.SetListBar(nullptr);
  m_files.SetListBar(nullptr);
  if (g_pOsciListBar == this) g_pOsciListBar = nullptr;
}

void CFormviewOsciListBar::BuildToolBar() {
  tagToolbarLayout layout;
  for (int id : kToolbarOrder) {
    // A separator takes a place in the layout but gets no action, so m_actions holds real commands
    // only.
    layout.buttons.push_back({id == 0 ? ID_SEPARATOR : id, true});
    if (id == 0) continue;
    auto* action = new QAction(this);
    action->setData(id);
    const char* tipKey = ToolTipKeyOf(id);
    const QString tip = tipKey ? QString::fromStdString(GetLangText(tipKey)) : QString();
    action->setToolTip(tip);
    action->setStatusTip(tip);
    action->setText(tip.isEmpty() ? QString::number(id) : tip);
    // The first enabled state comes from the rules applied to a default state; UpdateCommandUi
    // replaces it with the real one.
    const tagOsciCommandUi ui = OsciCommandUi(static_cast<enOsciCommandId>(id), tagOsciToolbarState{});
    // These three show an on/off state. Qt flips the check mark itself on a click, and the
    // UpdateCommandUi call after the command sets it from the rules again. That raises toggled and
    // not triggered, so the command does not run a second time.
    action->setCheckable(id == ID_OSC_BOX_ZOOM || id == ID_OSC_INVERT || id == ID_OSC_BAR_FULLSCREEN);
    action->setEnabled(ui.enabled);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions[id] = action;
  }
  m_wndToolBar->setMovable(false);
  m_wndToolBar->SetLayout(layout, m_actions, nullptr);
}

void CFormviewOsciListBar::InitColumns() {
  QStringList headers;
  for (const tagColumnSpec& c : kColumns) headers << (c.key ? QString::fromStdString(GetLangText(c.key)) : QString());
  m_ctrlChannels->setColumnCount(kOsciListColumns);
  m_ctrlChannels->setHeaderLabels(headers);
  for (int i = 0; i < kOsciListColumns; ++i) {
    m_ctrlChannels->setColumnWidth(i, kColumns[i].width);
    m_ctrlChannels->headerItem()->setTextAlignment(i, kColumns[i].centred ? Qt::AlignCenter : Qt::AlignLeft);
  }
}

void CFormviewOsciListBar::OnInitialUpdate() {
  // The link kind picks the drive's signal table: Ethernet or serial. A drive without model
  // tables, or with another link kind, gets null, so readers of m_pSignalTable must expect that.
  for (CMachine* drive : g_DriveList) {
    const tagModelTables* tables = drive->m_pTables;
    const int kind = drive->GetLinkKind();
    drive->m_pSignalTable = !tables                 ? nullptr
                            : kind == kLinkEthernet ? tables->ethSignals
                            : kind == kLinkSerial   ? tables->comSignals
                                                    : nullptr;
  }
  // ViewInitialised() answers from this flag, so it is already true while the clearing and loading
  // below run.
  m_bInitialised = true;
  ClearAll();
  m_files.Commands().LoadScaleHexFiles();
  m_files.Commands().LoadChannelFile();
  m_files.Commands().LoadMaxMinFiles();
  UpdateCommandUi();
}

void CFormviewOsciListBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // There is no layout manager here; both children are placed by hand. A pane of 800 x 120 gives
  // an 800 x 33 toolbar and an 800 x 87 list. A pane of 400 x 20 keeps them 550 wide, cut off at
  // the right, and the list gets height 0 instead of a negative one.
  const int w = std::max(width(), kMinWidth);
  m_wndToolBar->setGeometry(m_wndToolBar->x(), 0, w, kToolbarHeight);
  m_ctrlChannels->setGeometry(m_wndToolBar->x(), kToolbarHeight, w, std::max(0, height() - kToolbarHeight));
}

// Null brings back the bar's own prompts. The file commands are switched along with the bar, so
// both ask through the same object. A caller's object is not owned and must live as long as it is
// set.
void CFormviewOsciListBar::SetPrompts(IOsciPrompts* prompts) {
  m_pPrompts = prompts ? prompts : m_ownPrompts.get();
  m_files.SetPrompts(*m_pPrompts);
}

// The buttons depend on whether a handler is present, hence the immediate refresh.
void CFormviewOsciListBar::SetPrintHandlers(std::function<void()> print, std::function<void()> preview) {
  m_print = std::move(print);
  m_preview = std::move(preview);
  UpdateCommandUi();
}

// Null for an id without a button. find is used because operator[] would add an empty entry to the
// map.
QAction* CFormviewOsciListBar::Action(int id) const {
  const auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

// ---- The list ----

void CFormviewOsciListBar::RebuildChannels() { m_rows.RebuildChannels(); }
void CFormviewOsciListBar::RefreshValues() { m_rows.RefreshValues(); }
void CFormviewOsciListBar::RenumberOrder() { m_rows.RenumberOrder(); }

void CFormviewOsciListBar::OnListRefresh() {
  // The handler runs on the user-interface thread like every other caller of the rebuild, so
  // the thread itself serialises them.
  RebuildChannels();
}

// OsciApplyChannelFormat makes the change and reports what is left to do. The channel file is
// written only if the channel table changed. A failed write is shown to the user, but the list and
// the plot are refreshed all the same.
void CFormviewOsciListBar::SetChannelFormat(int direction, int column, int slot) {
  const tagOsciFormatResult r =
      OsciApplyChannelFormat(slot, direction, column, ProjectOsciFileDrives(), GetProjectPath());
  if (r.changedTable) SaveChannelFile();
  if (r.fileFailed)
    m_pPrompts->ShowMessage(kKeyFileNotWritten, FormatLangText(kKeyFileNotWritten, r.failedPath));
  RefreshValues();
  InvalidatePlot();
}

// Rows and channel slots are numbered separately, so the row is translated first. A negative slot
// means that the row has no channel, and nothing happens.
void CFormviewOsciListBar::UpdateRowColour(int row) {
  const int slot = m_rows.SlotOfRow(row);
  if (slot < 0) return;
  m_ctrlChannels->SetItemBkColor(row, g_OsciStore.Channel[slot].crColour);
  RefreshValues();
  InvalidatePlot();
}

// While MoveRow is shifting an item, check notifications are ignored; otherwise a move could
// overwrite a channel's bShown.
void CFormviewOsciListBar::OnCheckChanged(int row, bool checked) {
  if (m_bMovingRow) return;
  const int slot = m_rows.SlotOfRow(row);
  if (slot < 0) return;
  g_OsciStore.Channel[slot].bShown = checked ? 1 : 0;
  InvalidateAxisMargins();
}

// A false result from the dialog leaves row and plot as they are. The channel file is saved
// through the callback that RunPropertyDialog hands to the dialog.
void CFormviewOsciListBar::OnProperties(int row, int slot) {
  if (!RunPropertyDialog(slot)) return;
  UpdateRowColour(row);
  InvalidatePlot();
}

// ---- Drive events ----

void CFormviewOsciListBar::RemoveOrphanChannels() { m_rows.RemoveOrphanChannels(); }

// The position is looked up in g_DriveList, so the drive must still be listed when this is called;
// afterwards the rows would get -1 and not its position.
void CFormviewOsciListBar::RemoveMachineChannels(CMachine* drive) { m_rows.RemoveMachineChannels(PositionOf(drive)); }

// A null drive stops here, while one that is no longer listed is passed on as position -1.
void CFormviewOsciListBar::OnMachineValues(CMachine* drive, LPARAM lParam) {
  if (!drive) return;
  m_rows.OnMachineValues(PositionOf(drive), lParam);
}

void CFormviewOsciListBar::OnMachineLinkState(CMachine* drive, int state) {
  if (!drive) return;
  m_rows.OnMachineLinkState(PositionOf(drive), state);
}

// ---- Commands ----

tagOsciToolbarState CFormviewOsciListBar::ToolbarState() const {
  // A snapshot of everything the enabling rules look at. Fields that do not apply, such as the
  // invert flags without a selected row, keep their defaults.
  tagOsciToolbarState s;
  const CTrend& trend = m_view.Trend();
  const tagOsciFileState& files = m_files.State();
  s.nChannels = g_OsciStore.nChannels;
  s.channelDriveOnline = OsciAnyChannelOnline(trend.Drives());
  s.running = m_view.IsRunning();
  s.paused = m_view.Sampling().IsPaused();
  s.machineListChanging = g_bMachineListChanging != 0;
  s.runWasEnabled = m_bRunWasEnabled;
  s.segment = files.m_nSegment;
  s.segmentCount = files.m_nSegmentCount;
  const auto indexes = trend.GetIndexes();
  s.newest = indexes.nNewest;
  s.samplesPerScreen = indexes.nSamplesPerScreen;
  s.filled = indexes.nFilled;
  s.boxZoom = m_bBoxZoom != 0;
  const int slot = m_rows.SlotOfRow(m_ctrlChannels->SelectedRow());
  s.rowSelected = slot >= 0;
  if (slot >= 0) {
    s.selectedCanInvert = g_OsciStore.Channel[slot].bCanInvert != 0;
    s.selectedInvert = g_OsciStore.Channel[slot].bInvert != 0;
  }
  s.deleteLock = m_bDeleteLock != 0;
  s.faultRequested = m_bFaultRequested != 0;
  // m_pMachine is dereferenced only after it was found in the drive list, since the pointer is set
  // from outside and the list can change without it.
  s.currentDriveListed = PositionOf(m_pMachine) >= 0;
  if (s.currentDriveListed) {
    s.currentDriveOnline = m_pMachine->m_connState.load() == kConnOnline;
    s.currentDriveEthernet = m_pMachine->GetLinkKind() == kLinkEthernet;
  }
  // If the top-level window is not the main frame, the cast gives null and full screen counts as
  // off.
  const auto* frame = qobject_cast<const CMainFrame*>(window());
  s.fullScreen = frame && frame->IsFullScreen();
  return s;
}

// The state is taken once before the loop, so every button is judged on the same values, whatever
// the loop changes.
void CFormviewOsciListBar::UpdateCommandUi() {
  const tagOsciToolbarState s = ToolbarState();
  for (const auto& [id, action] : m_actions) {
    tagOsciCommandUi ui = OsciCommandUi(static_cast<enOsciCommandId>(id), s);
    if (id == ID_OSC_PRINT) ui.enabled = ui.enabled && m_print;
    if (id == ID_OSC_PRINT_PREVIEW) ui.enabled = ui.enabled && m_preview;
    action->setEnabled(ui.enabled);
    if (action->isCheckable()) action->setChecked(ui.checked);
    // Kept for the next pass: ToolbarState returns it as runWasEnabled, so the rules see the Run
    // button's previous state and not the one being worked out.
    if (id == ID_OSC_RUN) m_bRunWasEnabled = ui.enabled;
  }
}

// A counter moves only while its lock is set, and setting the lock again starts it from 0. As the
// first tick can come at once or after 200 ms, the delete lock lasts about 400 to 600 ms and the
// fault lock about 1000 to 1200 ms.
void CFormviewOsciListBar::OnLockTick() {
  if (m_bDeleteLock && ++m_nDeleteLockTicks >= kDeleteLockTicks) m_bDeleteLock = 0;
  if (m_bFaultRequested && ++m_nFaultTicks >= kFaultLockTicks) m_bFaultRequested = 0;
}

// The enabling rules are not checked here. A click cannot come from a disabled action, but a
// direct caller has to check for itself.
void CFormviewOsciListBar::OnCommand(int id) {
  CTrend& trend = m_view.Trend();
  switch (id) {
    case ID_OSC_RUN: RunOsciRun(*this, *m_pPrompts); break;
    case ID_OSC_PAUSE: {
      m_view.Sampling().Pause();
      // OsciPause needs a place for its flag, but the value is dropped: the toolbar reads the
      // paused state from the sampling object.
      std::int32_t paused = 0;
      OsciPause(trend, paused, m_view.IsRunning());
      break;
    }
    case ID_OSC_STOP: m_view.StopAll(); break;
    case ID_OSC_PREV_WAVE: m_files.Commands().OnPrevWave(); break;
    case ID_OSC_PAGE_BACK: m_view.OnPageBack(); break;
    case ID_OSC_PAGE_FORWARD: m_view.OnPageForward(); break;
    case ID_OSC_NEXT_WAVE: m_files.Commands().OnNextWave(); break;
    case ID_OSC_BOX_ZOOM:
      // The toggle is flipped before the call, because the view's OnBoxZoom reads it back through
      // ZoomToggle(). In the other order the view would take the old mode.
      m_bBoxZoom = m_bBoxZoom ? 0 : 1;
      m_view.OnBoxZoom();
      break;
    case ID_OSC_TIME_AXIS: m_view.OnTimeAxis(); break;
    case ID_OSC_INVERT: RunOsciInvert(*this, m_rows.SlotOfRow(m_ctrlChannels->SelectedRow())); break;
    case ID_OSC_ADD_CHANNEL: RunOsciAddChannels(*this, *m_pPrompts, trend); break;
    case ID_OSC_DELETE_CHANNEL: {
      // Built anew for each deletion in g_DriveList order, so an index into it is the drive's
      // position.
      std::vector<tagOsciDriveChannels> drives;
      for (const CMachine* d : g_DriveList) drives.push_back({d->GetModelName(), d->GetLinkKind(), d->m_osciChannelCount});
      RunOsciDeleteChannel(*this, *m_pPrompts, trend, drives);
      break;
    }
    case ID_OSC_CHANNEL_UP:
    case ID_OSC_CHANNEL_DOWN:
      RunOsciMoveChannel(*this, m_ctrlChannels->SelectedRow(), m_ctrlChannels->RowCount(), id == ID_OSC_CHANNEL_UP);
      break;
    case ID_OSC_FAULT_WAVE:
      // The model name is read from the drive, so the drive must still be listed.
      if (PositionOf(m_pMachine) >= 0) RunOsciFaultWave(*this, *m_pPrompts, trend, m_pMachine->GetModelName());
      break;
    case ID_OSC_OPEN: m_files.Commands().OnOpenRecording(); break;
    case ID_OSC_SAVE: m_files.Commands().SaveRecordingAs(); break;
    case ID_OSC_BAR_FULLSCREEN: OnFullScreen(); break;
    case ID_OSC_PRINT:
      if (m_print) m_print();
      break;
    case ID_OSC_PRINT_PREVIEW:
      if (m_preview) m_preview();
      break;
    case ID_OSC_COLOURS: RunColourDialog(); break;
    // An unknown id changes nothing, so the refresh is skipped as well.
    default: return;
  }
  // The buttons follow at once and do not wait for the next tick.
  UpdateCommandUi();
}

void CFormviewOsciListBar::OnFullScreen() {
  if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->ToggleFullScreen();
  if (CFormViewFrameOsci* osci = Frame()) osci->SetRowSevenths(4);
}

// The pane and the splitter lie between the bar and the frame, so the parent chain is climbed
// until the frame turns up. Null if the bar lives in some other window.
CFormViewFrameOsci* CFormviewOsciListBar::Frame() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = qobject_cast<CFormViewFrameOsci*>(w)) return f;
  return nullptr;
}

bool CFormviewOsciListBar::RunSignalDialog() { return CDlgAddSingal::Run(this); }

bool CFormviewOsciListBar::RunPropertyDialog(int slot) {
  return CSignalProperty::Run(slot, [this] { SaveChannelFile(); }, this);
}

bool CFormviewOsciListBar::RunColourDialog() {
  return CDlgColorSet::Run([this] { InvalidatePlot(); }, this);
}

// ---- IOsciBarActions ----

void CFormviewOsciListBar::DeleteAllRows() {
  m_ctrlChannels->DeleteAllRows();
  // The row count is kept apart from the control and has to be cleared together with it.
  m_rows.m_nRows = 0;
}

void CFormviewOsciListBar::DeleteSelectedChannel() { m_rows.DeleteSelectedChannel(); }

void CFormviewOsciListBar::MoveRow(int from, int to) {
  // The flag makes OnCheckChanged ignore what the control reports while the item moves.
  m_bMovingRow = 1;
  m_ctrlChannels->MoveItem(from, to);
  m_bMovingRow = 0;
}

// Goes to the view's OnCommand, where Run only registers the stream callback. The bar's own
// OnCommand would start RunOsciRun over again.
void CFormviewOsciListBar::RegisterStreamCallback() { m_view.OnCommand(ID_OSC_RUN); }
void CFormviewOsciListBar::OnRun() { m_view.Sampling().OnRun(); }
void CFormviewOsciListBar::SaveRecordingAs() { m_files.Commands().SaveRecordingAs(); }
void CFormviewOsciListBar::ClearAll() { m_files.ClearAll(); }
void CFormviewOsciListBar::UndoZoom() { m_view.UndoZoom(); }
void CFormviewOsciListBar::RebindChannels() { m_files.Commands().RebindChannels(); }

void CFormviewOsciListBar::RefreshChannelScaling() {
  // A recording's channels take their drives' live reference values again once they are bound.
  for (int k = 0; k < kOsciChannelSlots; ++k) {
    tagOsciChannel& c = g_OsciStore.Channel[k];
    // Only kinds 2, 4, 5 and 6 take reference values from the drive; kind 3 is left out on purpose
    // of the test, like disabled slots and channels without a bound signal.
    const bool relative = c.nScaleKind == 2 || (c.nScaleKind >= 4 && c.nScaleKind <= 6);
    if (!c.bEnabled || !c.pSignal || !relative) continue;
    // nDriveNo counts from 1 and positions from 0, so drive 1 is looked up at position 0.
    OsciBindReferences(c, *c.pSignal, ProjectOsciChannelDrives(), c.nDriveNo - 1);
  }
}

void CFormviewOsciListBar::SaveChannelFile() { m_files.SaveChannelFile(); }
void CFormviewOsciListBar::InvalidatePlot() { m_view.InvalidatePlot(); }
void CFormviewOsciListBar::InvalidateAxisMargins() { m_view.InvalidateAxisMargins(); }

// Writes the single value 1 to the given register of the current drive. False without any write if
// that drive is not in the list.
bool CFormviewOsciListBar::WriteFaultTrigger(int reg) {
  if (PositionOf(m_pMachine) < 0) return false;
  const std::uint16_t one = 1;
  return m_pMachine->WriteRegisters(6, &one, reg, 1);
}

// ---- IOsciChannelHooks ----

void CFormviewOsciListBar::ClearWriteBack() { m_files.State().m_bCanWriteBack = 0; }
bool CFormviewOsciListBar::IsSampling() const { return m_view.IsRunning(); }
void CFormviewOsciListBar::SendSelection(int position, const OsciSelectionWords& words) {
  m_view.Sampling().SendSelection(position, words.data(), static_cast<int>(words.size()));
}
void CFormviewOsciListBar::StopMachine(int position) { m_view.StopMachine(position); }
void CFormviewOsciListBar::OnMachineStopped(int position) { m_view.OnMachineStopped(position); }
void CFormviewOsciListBar::ClearChartData() { m_view.Trend().ClearData(); }
void CFormviewOsciListBar::ResetCursors() { m_view.ResetCursors(); }
void CFormviewOsciListBar::AddSerialSample(int row, int position, int endRow) {
  m_view.Sampling().AddSerialSample(row, position, endRow);
}
int CFormviewOsciListBar::SerialSteps(int position) const { return m_view.Sampling().SerialSteps(position); }
