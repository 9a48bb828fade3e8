/*
 * Runs the control panel: a list of drives with ticks, a link section, and command buttons that
 * act on the ticked drives. UpdateLinkPanel turns the ticks into the command mask, the tick count
 * and, with a single tick, the current drive. UpdateLayout then places the buttons from those
 * values, so it has to run second. Commands collect the ticked drives at the moment of the click
 * and pass them to model functions together with callbacks for questions and messages. Controls
 * are created from tables and found again by their numeric id through m_controls.
 */
#include "app/views/control/ViewControl.h"

#include "app/controls/TreeListCtrl.h"
#include "app/controls/panel_background.h"
#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/alarm_handle.h"
#include "app/model/control_commands.h"
#include "app/model/control_panel.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/param_transfer_services.h"
#include "app/model/param_values.h"
#include "app/model/unit_rows.h"
#include "app/shell/DlgSetCommu.h"
#include "app/shell/drive_dispatch.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "app/views/parameters/DlgSetHex.h"

#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kListWidth = 200;
constexpr int kLeft = 230;  // left edge of label 1034; the list sits 230 pixels left of it

enum class enKind { Label, Button, Combo, Group };
struct tagControlSpec {
  int id;
  enKind kind;
  int x, y, w, h;  // relative to label 1034
};
// The template's controls beside the command buttons (which the layout places).
constexpr tagControlSpec kSpecs[] = {
    {1180, enKind::Label, 0, 0, 300, 20},    {1138, enKind::Button, 0, 24, 100, 30},
    {1139, enKind::Button, 130, 24, 100, 30}, {1176, enKind::Button, 260, 24, 100, 30},
    {1140, enKind::Button, 390, 24, 100, 30}, {1142, enKind::Button, 390, 60, 100, 30},
    {1181, enKind::Label, 0, 100, 300, 20},  {1143, enKind::Label, 0, 124, 120, 20},
    {1144, enKind::Label, 130, 124, 240, 20}, {1145, enKind::Label, 0, 148, 120, 20},
    {1146, enKind::Label, 130, 148, 240, 20}, {1147, enKind::Label, 0, 172, 120, 20},
    {1149, enKind::Label, 130, 172, 240, 20}, {1148, enKind::Label, 0, 196, 120, 20},
    {1150, enKind::Label, 130, 196, 240, 20}, {1182, enKind::Label, 0, 228, 300, 20},
    {1035, enKind::Group, 0, 252, 536, 150},  {1034, enKind::Label, 10, 258, 300, 20},
    {1037, enKind::Combo, 10, 284, 250, 26},  {1038, enKind::Label, 270, 284, 120, 26},
    {1175, enKind::Button, 400, 282, 120, 30}, {1039, enKind::Button, 400, 318, 120, 30},
    {1040, enKind::Label, 10, 316, 380, 80},  {1216, enKind::Label, 10, 284, 250, 20},
    {1217, enKind::Label, 10, 308, 250, 20},  {1218, enKind::Label, 10, 332, 250, 20},
    {1219, enKind::Label, 270, 284, 100, 20}, {1089, enKind::Combo, 370, 282, 156, 26},
    {1220, enKind::Label, 270, 318, 100, 20}, {1092, enKind::Combo, 370, 316, 156, 26},
    {1042, enKind::Group, 0, 412, 536, 20},   {1041, enKind::Label, 10, 418, 300, 20},
};
// Offsets like those in kSpecs: UpdateLayout adds 230 and 10, so the button grid starts at 248,
// 454.
constexpr int kGridTop = 444;

// A mouse notification of the list names the row hit, 0 off the rows.
bool OnItem(NMHDR* h) { return h && reinterpret_cast<NMTREEVIEWW*>(h)->itemNew.hItem != 0; }
constexpr int kGridLeft = 18;


}  // namespace

CViewControl::CViewControl(QWidget* parent) : WinMessageHost<QWidget>(parent) {
  setObjectName("CViewControl");
  // The global names the panel created last; the destructor clears it only if it still points to
  // the panel being destroyed.
  g_pViewControl = this;
  SetPanelBackground(this);
  // The order matters: ConnectCommands looks its buttons up by id and uses them unchecked, and
  // translation needs the controls to exist.
  CreateControls();
  ConnectCommands();
  TranslateDialog(this, IDD);
  // The ticks are read once the click has been handled by the list.
  OnNotify(kListId, NM_CLICK, [this](NMHDR* h) {
    // The row test is made now, because the notification data cannot be relied on once the handler
    // has returned; the delayed call carries the result as a copy. With this panel as the timer's
    // context, the call is dropped if the panel is destroyed first.
    const bool onItem = OnItem(h);
    QTimer::singleShot(0, this, [this, onItem] { OnDriveListClick(onItem); });
    return LRESULT{0};
  });
  OnNotify(kListId, NM_DBLCLK, [this](NMHDR* h) {
    if (!OnItem(h)) return LRESULT{0};
    // Deferred like the click, so that the ticks are read after the list has finished with the
    // event.
    QTimer::singleShot(0, this, [this] {
      UpdateLinkPanel();
      UpdateLayout();
    });
    return LRESULT{0};
  });
  OnNotify(kListId, NM_RCLICK, [this](NMHDR*) {
    ShowContextMenu();
    return LRESULT{0};
  });
  UpdateLinkPanel();
  UpdateLayout();
}

CViewControl::~CViewControl() {
  if (g_pViewControl == this) g_pViewControl = nullptr;
}

void CViewControl::CreateControls() {
  m_TreeList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::ViewControl), 0, nullptr,
                                  QRect(0, 0, kListWidth, std::max(height(), 100)));
  m_TreeList->InsertColumn(0, GetLangText("IDS_CViewControl_str1"), -1, TLCFMT_CENTER);
  for (const tagControlSpec& s : kSpecs) {
    QWidget* w = nullptr;
    switch (s.kind) {
      case enKind::Label: w = new QLabel(this); break;
      case enKind::Button: w = new QPushButton(this); break;
      case enKind::Combo: w = new QComboBox(this); break;
      case enKind::Group: w = new QGroupBox(this); break;
    }
    w->setObjectName(QString::number(s.id));
    w->setProperty("ctrlId", s.id);
    // Button 1139, listed at 130, 24, lands at 360, 34.
    w->setGeometry(kLeft + s.x, 10 + s.y, s.w, s.h);
    m_controls[s.id] = w;
  }
  if (QLabel* options = Label(1040)) {
    // Label 1040 holds the option text of a reference code, which can need several lines, so it
    // wraps and starts at the top.
    options->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    options->setWordWrap(true);
  }
  // This label is also the store of the reference value: OnSetRefValue sends whatever text it
  // shows.
  SetText(1038, "0");
  for (const tagControlSlot& slot : kControlSlots) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(slot.control));
    b->setProperty("ctrlId", slot.control);
    // The command buttons have no position yet; they stay hidden until UpdateLayout places those
    // the model and mask allow.
    b->hide();
    m_controls[slot.control] = b;
  }
  // The group boxes are siblings of the controls they frame, not their parents. Unless lowered, a
  // box could lie over controls created before it and take their mouse clicks.
  for (const auto& [id, w] : m_controls)
    if (qobject_cast<QGroupBox*>(w)) w->lower();
}

// Lets the model functions ask and report without knowing a widget. The callbacks capture this
// panel, so they must not be kept beyond its life.
tagControlPrompts CViewControl::Prompts() {
  return {[this](const std::string& q) { return AskYesNo(this, q); },
          [this](const std::string& t) { ShowMessage(this, t); }};
}

void CViewControl::ConnectCommands() {
  const tagControlPrompts prompts = Prompts();
  for (const tagControlSlot& slot : kControlSlots) {
    QPushButton* b = Button(slot.control);
    switch (slot.kind) {
      case enSlotKind::Run:
        // The code is copied into the handler, while CheckedMachines runs at each click and so
        // sees the ticks of that moment.
        connect(b, &QPushButton::clicked, this, [this, prompts, code = slot.code] {
          SendRunCommand(CheckedMachines(), code, prompts);
        });
        break;
      case enSlotKind::JogStop:
        connect(b, &QPushButton::clicked, this, [this] { StopJog(CheckedMachines()); });
        break;
      case enSlotKind::Jog:
        // The ZQ5500 jogs while the button is held; the other models jog by a click.
        connect(b, &QPushButton::pressed, this, [this, prompts, code = slot.code] {
          if (IsZQ5500Panel()) StartJog(CheckedMachines(), code, prompts);
        });
        connect(b, &QPushButton::released, this, [this] {
          if (IsZQ5500Panel()) StopJog(CheckedMachines());
        });
        connect(b, &QPushButton::clicked, this, [this, prompts, code = slot.code] {
          if (!IsZQ5500Panel()) JogClick(CheckedMachines(), code, prompts);
        });
        break;
      case enSlotKind::Cabinet:
        connect(b, &QPushButton::clicked, this, [this, prompts, code = slot.code] {
          QComboBox* list = Combo(1092);
          // -1 stands for no cabinet selected and is passed on as such.
          const int cabinet = list && list->currentIndex() >= 0 ? list->currentData().toInt() : -1;
          SendCabinetCommand(CheckedMachines(), cabinet, code, prompts);
        });
        break;
    }
  }
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so showing
  // the drive's own channel sends nothing back to it.
  connect(Combo(1089), &QComboBox::activated, this, [this, prompts](int index) {
    QComboBox* list = Combo(1089);
    SendControlChannel(CheckedMachines(), m_pMachine, index >= 0 ? list->itemData(index).toInt() : -1, prompts);
  });
  connect(Combo(1037), &QComboBox::activated, this, [this](int) { OnRefCodeChange(); });
  connect(Button(1175), &QPushButton::clicked, this, [this] { OnEnterRefValue(); });
  connect(Button(1039), &QPushButton::clicked, this, [this] { OnSetRefValue(); });
  connect(Button(1138), &QPushButton::clicked, this, [this] {
    ConnectDrives(CheckedMachines());
    UpdateLinkPanel();
  });
  connect(Button(1139), &QPushButton::clicked, this, [this] { DisconnectDrives(CheckedMachines()); });
  connect(Button(1176), &QPushButton::clicked, this, [this] { OnModifyLink(); });
  connect(Button(1140), &QPushButton::clicked, this, [this] {
    // The transfer service is reached through a global pointer that can be null; the button then
    // has no effect.
    if (g_pParamTransfer) g_pParamTransfer->ExportParameters(CheckedMachines());
  });
  connect(Button(1142), &QPushButton::clicked, this, [this] {
    if (g_pParamTransfer) g_pParamTransfer->ImportParameters(CheckedMachines());
  });
}

QWidget* CViewControl::Control(int id) const {
  auto it = m_controls.find(id);
  // An unknown id gives null. Button, Combo and Label also give null when the control is of
  // another type, so callers that dereference directly depend on the tables.
  return it == m_controls.end() ? nullptr : it->second;
}
QPushButton* CViewControl::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QComboBox* CViewControl::Combo(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
QLabel* CViewControl::Label(int id) const { return qobject_cast<QLabel*>(Control(id)); }

// Labels and buttons get the text and group boxes the title; a combo box or an unknown id is
// passed over.
void CViewControl::SetText(int id, const std::string& text) {
  QWidget* w = Control(id);
  const QString t = QString::fromStdString(text);
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
  else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(t);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
}
void CViewControl::Show(int id, bool shown) {
  if (QWidget* w = Control(id)) w->setVisible(shown);
}
void CViewControl::Enable(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

// False without a drive, so code behind this test may use m_pMachine unchecked.
bool CViewControl::IsZQ5500Panel() const { return m_pMachine && m_pMachine->GetModelName() == "ZQ5500"; }

// Row i of the list stands for g_DriveList[i], so both must keep the same order. If their lengths
// differ for a while, the shorter one counts: with 3 rows and 2 drives, row 2 is not looked at.
std::vector<CMachine*> CViewControl::CheckedMachines() {
  std::vector<CMachine*> out;
  const int rows = std::min(m_TreeList->GetRowCount(), static_cast<int>(g_DriveList.size()));
  for (int i = 0; i < rows; ++i)
    if (m_TreeList->GetCheck(m_TreeList->GetItemOfRow(i))) out.push_back(g_DriveList[static_cast<std::size_t>(i)]);
  return out;
}

// Making a drive current also ticks it alone and unticks the rest, so later commands go to this
// drive. Asking for the drive that is already current returns at once and keeps the user's ticks.
void CViewControl::SetMachine(CMachine* drive) {
  if (drive == m_pMachine) return;
  m_pMachine = drive;
  m_nButtonMask = drive ? DriveCommandMask(*drive) : 0;
  const int rows = std::min(m_TreeList->GetRowCount(), static_cast<int>(g_DriveList.size()));
  for (int i = 0; i < rows; ++i)
    m_TreeList->SetCheck(m_TreeList->GetItemOfRow(i), g_DriveList[static_cast<std::size_t>(i)] == drive);
  // The skip lasts for one change of drive: the flag is cleared below whether or not it was set.
  // When it is set, the mask taken from the drive above stands, since UpdateLinkPanel does not
  // recompute it.
  if (!m_bSkipRefresh) {
    UpdateLinkPanel();
    UpdateLayout();
  }
  m_bSkipRefresh = false;
}

void CViewControl::RebuildMachineTree() {
  // A deleted drive has left g_DriveList before the rebuild: the panel lets go of it here.
  if (std::find(g_DriveList.begin(), g_DriveList.end(), m_pMachine) == g_DriveList.end()) m_pMachine = nullptr;
  m_TreeList->DeleteItem(TVI_ROOT);
  m_nButtonMask = 0xFFFFFFFFu;
  for (CMachine* drive : g_DriveList) {
    const HTREEITEM item = m_TreeList->InsertItem(TVI_ROOT, TVI_LAST, 0);
    m_TreeList->SetItemText(item, 0, DriveEntry(drive).name);
    // Only the current drive is ticked again; other ticks do not survive a rebuild.
    m_TreeList->SetCheck(item, drive == m_pMachine);
  }
  UpdateLinkPanel();
  UpdateLayout();
  Relabel();
}

void CViewControl::Relabel() {
  const std::string model = m_pMachine ? m_pMachine->GetModelName() : std::string();
  const bool zq5500 = model == "ZQ5500";
  SetText(1034, GetLangText(zq5500 ? "IDS_CViewControl_str13" : "IDD326_1034"));
  SetText(1041, GetLangText(zq5500 ? "IDS_CViewControl_str12" : "IDD326_1041"));
  // The captions of these three buttons depend on the model as well as the language, so their keys
  // come from ButtonCaptionKey.
  for (int id : {1045, 1014, 1048}) SetText(id, GetLangText(ButtonCaptionKey(model, id)));
  // For the others the key follows from the id, for example IDD326_1175 for button 1175.
  for (int id : {1175, 1039, 1180, 1138, 1139, 1182, 1140, 1142, 1176, 1181, 1143, 1145, 1147, 1148, 1044, 1046,
                 1043, 1121, 1047, 1050})
    SetText(id, GetLangText("IDD326_" + std::to_string(id)));
}

// Derives the state of the link section from the ticks. Exactly one tick makes that drive current;
// with none or several, m_pMachine keeps its earlier value while the texts fall back to those for
// no single drive.
void CViewControl::UpdateLinkPanel() {
  Combo(1037)->clear();
  SetText(1040, "");
  // Taken once, so that mask, count and enabling below agree on the same set of drives.
  const std::vector<CMachine*> ticked = CheckedMachines();
  m_nButtonMask = CommonCommandMask(ticked);
  m_nCheckedCount = static_cast<int>(ticked.size());
  Enable(1138, !ticked.empty());
  Enable(1139, !ticked.empty());
  const bool single = ticked.size() == 1;
  if (single) m_pMachine = ticked.front();
  // A local copy, because LinkPanelTexts is given a pointer to it and that pointer has to stay
  // valid during the call.
  const tagConverterInfo entry = single ? DriveEntry(m_pMachine) : tagConverterInfo{};
  const tagLinkPanelTexts t = LinkPanelTexts(single ? &entry : nullptr);
  SetText(1144, t.kind);
  SetText(1146, t.address);
  SetText(1149, t.settings);
  SetText(1150, t.osciPort);
  // The port row is hidden only for a single drive that has none to show; with none or several
  // ticked it stays.
  Show(1150, !single || t.osciShown);
  Show(1148, !single || t.osciShown);
  if (single) {
    SetText(1147, GetLangText(t.addressCaptionKey));
    if (t.osciShown) SetText(1148, GetLangText("IDS_CViewControl_str9"));
    for (const std::string& name : ReferenceCodeNames(*m_pMachine)) Combo(1037)->addItem(QString::fromStdString(name));
    // Adding the first item to an empty combo box selects it, so the selection is taken back here;
    // the user has to pick a code.
    Combo(1037)->setCurrentIndex(-1);
  }
  for (int id : {1140, 1142, 1176, 1037}) Enable(id, single);
  // Entering and sending a value stay disabled until OnRefCodeChange has found a code for the
  // selection just cleared.
  Enable(1175, false);
  Enable(1039, false);
  update();
}

void CViewControl::UpdateLayout() {
  const std::string model = m_pMachine ? m_pMachine->GetModelName() : std::string();
  const std::string lang = g_pCurLanguage ? g_pCurLanguage->index : std::string();
  const tagControlLayout l = ComputeControlLayout(model, m_nButtonMask, m_nCheckedCount, lang, kLeft + kGridLeft,
                                                  10 + kGridTop);
  // Everything is hidden first, so buttons placed for an earlier model or mask vanish if the new
  // layout does not name them.
  for (const tagControlSlot& slot : kControlSlots) Show(slot.control, false);
  for (const tagButtonPlace& p : l.buttons) {
    // The slot of a placed button is an index into kControlSlots, not a control id.
    QWidget* b = Control(kControlSlots[static_cast<std::size_t>(p.slot)].control);
    b->setGeometry(p.x, p.y, p.width, p.height);
    b->show();
  }
  if (QWidget* group = Control(1042)) group->setGeometry(group->x(), group->y(), l.groupWidth, l.groupHeight + 12);
  Show(1034, l.referenceSection);
  Show(1035, l.referenceSection);
  // In kSpecs label 1216 and combo 1037 both sit at 10, 284, so the two sets would lie on top of
  // each other if both were shown.
  for (int id : {1216, 1217, 1218, 1219, 1220, 1089, 1092}) Show(id, l.zq5500Section);
  for (int id : {1037, 1175, 1039, 1038, 1040}) Show(id, l.referenceControls);
  if (l.referenceSection) {
    SetText(1034, GetLangText(l.referenceCaptionKey));
    SetText(1041, GetLangText(l.runCaptionKey));
  }
  for (int id : {1045, 1014, 1048}) SetText(id, GetLangText(ButtonCaptionKey(model, id)));
  if (l.zq5500Section) {
    FillControlChannelList(m_pMachine);
    // Emptied first because UpdateCabinetList returns early when the number of entries already
    // matches, which would leave another drive's selection in place.
    Combo(1092)->clear();
    UpdateCabinetList();
  }
}

void CViewControl::FillControlChannelList(CMachine* drive) {
  QComboBox* list = Combo(1089);
  list->clear();
  if (!drive) return;
  // The item's data holds the value to send and the text is for display, so the handler reads
  // itemData and not the position.
  for (const tagListEntry& e : ControlChannelEntries(*drive)) list->addItem(QString::fromStdString(e.text), e.value);
  SetControlChannelIndex(drive->m_controlChannel.load());
}

void CViewControl::SetControlChannelIndex(int value) {
  QComboBox* list = Combo(1089);
  // Shows the drive's channel; the list's activation alone writes one.
  list->setCurrentIndex(list->findData(value));
}

void CViewControl::UpdateCabinetList() {
  QComboBox* list = Combo(1092);
  list->show();
  const int count = m_pMachine ? m_pMachine->m_cabinetCount.load() : 0;
  // A matching count leaves the list alone, so repeated updates do not reset the cabinet the user
  // has picked.
  if (list->count() == count) return;
  list->clear();
  const std::vector<tagListEntry> entries = CabinetEntries(count);
  for (const tagListEntry& e : entries) list->addItem(QString::fromStdString(e.text), e.value);
  // After a refill the entry with value 0 is selected, or none if there is no such entry.
  list->setCurrentIndex(list->findData(0));
}

void CViewControl::SetRunStateText(const std::string& text) { SetText(1216, text); }

void CViewControl::SetUnitStateText(const std::string& text) {
  QLabel* label = Label(1217);
  const QString t = QString::fromStdString(text);
  // An unchanged text returns early and spares the label a repaint.
  if (!label || label->text() == t) return;
  label->setText(t);
  label->update();
}

void CViewControl::SetAlarmStateText(const std::string& text, bool alarm) {
  m_bAlarm = alarm;
  SetText(1218, text);
  // An empty style sheet takes the red away again once the alarm is over.
  Label(1218)->setStyleSheet(m_bAlarm ? "color: red" : "");
}

// A click off the rows leaves link section and layout alone and only refreshes the ZQ5500 labels.
// The test comes after UpdateLinkPanel because that call may have changed the current drive.
void CViewControl::OnDriveListClick(bool onItem) {
  if (onItem) {
    UpdateLinkPanel();
    UpdateLayout();
  }
  if (IsZQ5500Panel()) RefreshUnitLabels();
}

// Needs a current drive; OnDriveListClick ensures one through IsZQ5500Panel.
void CViewControl::RefreshUnitLabels() {
  CMachine* d = m_pMachine;
  if (d->m_connState.load() == kConnOnline) {
    SetText(1216, GetLangText("IDS_CMainFrame_str32") + d->GetRunStateText());
    SetUnitStateText(UnitStateLabel(*d));
    const tagAlarmLabel alarm = AlarmHandleLabel(*d);
    SetAlarmStateText(alarm.text, alarm.alarm);
  } else {
    // In any state but online the caption stands without a run state, and passing false also
    // clears a red alarm left from before.
    SetText(1216, GetLangText("IDS_CMainFrame_str32"));
    SetUnitStateText(GetLangText("IDS_CFormviewUnit_str9"));
    SetAlarmStateText(GetLangText("IDD326_1218"), false);
  }
}

void CViewControl::OnRefCodeChange() {
  const std::vector<CMachine*> ticked = CheckedMachines();
  m_nButtonMask = CommonCommandMask(ticked);
  // Drops the value entered for the previous code, so it cannot be sent for the newly chosen one.
  SetText(1038, "");
  // With no tick or several there is no single drive to look the code up in; the value has been
  // cleared by then.
  if (ticked.size() != 1) return;
  const tagFunCode* code = ReferenceCode(*ticked.front(), Combo(1037)->currentIndex());
  // Without a code the option text is emptied and both value buttons are disabled.
  SetText(1040, code ? ReferenceOptionText(*code) : std::string());
  Enable(1175, code != nullptr);
  Enable(1039, code != nullptr);
  update();
}

void CViewControl::OnEnterRefValue() {
  const std::vector<CMachine*> ticked = CheckedMachines();
  if (ticked.empty()) return;
  const tagFunCode* code = ReferenceCode(*ticked.front(), Combo(1037)->currentIndex());
  if (!code) return;
  // The limits come from the chosen code and are handed to the input dialog together with its
  // kind.
  const auto [lo, hi] = ReferenceValueLimits(*code);
  CDlgSetHex dlg;
  dlg.m_nKind = code->kind;
  dlg.m_dMin = lo;
  dlg.m_dMax = hi;
  // The accepted text only goes into the label; nothing reaches the drive until the set button is
  // pressed. Cancelling keeps the earlier value.
  if (dlg.exec() == QDialog::Accepted) SetText(1038, dlg.GetText());
}

void CViewControl::OnSetRefValue() {
  SendReferenceValue(CheckedMachines(), Combo(1037)->currentIndex(), Label(1038)->text().toStdString(), Prompts());
}

void CViewControl::OnModifyLink() {
  const std::vector<CMachine*> ticked = CheckedMachines();
  if (ticked.empty()) return;
  // Works on the first ticked drive; UpdateLinkPanel enables the button for a single tick only, so
  // there is normally no other.
  CDlgSetCommu dlg(ticked.front(), this);
  if (dlg.exec() != QDialog::Accepted) return;
  // The settings may have changed, so the link texts are read again before the layout is computed.
  UpdateLinkPanel();
  UpdateLayout();
}

void CViewControl::SetAllChecks(bool on) {
  // The panel is refreshed once after the loop and not per row, so intermediate sets of ticks do
  // not change the current drive.
  for (int i = 0; i < m_TreeList->GetRowCount(); ++i) m_TreeList->SetCheck(m_TreeList->GetItemOfRow(i), on);
  UpdateLinkPanel();
  UpdateLayout();
}

void CViewControl::ShowContextMenu() {
  // popup returns at once, so the menu has to outlive this function; it is allocated on the heap
  // and deletes itself on closing.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(QString::fromStdString(GetLangText("IDS_RBT_MENU_SELECT_ALL_Str")), this, [this] { SetAllChecks(true); });
  menu->addAction(QString::fromStdString(GetLangText("IDS_RBT_MENU_CLEAR_ALL_Str")), this, [this] { SetAllChecks(false); });
  menu->popup(QCursor::pos());
}

void CViewControl::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QWidget>::resizeEvent(e);
  // Only the list follows the window, in height; 230 - 230 puts it at the left edge, and the other
  // controls keep their places.
  if (m_TreeList) m_TreeList->setGeometry(kLeft - 230, 0, kListWidth, height());
}

void CViewControl::paintEvent(QPaintEvent*) {}

void RegisterControlDocView() {
  // The factory must be registered before a control window is asked for. It ignores both strings
  // and returns a view without a parent, which the caller has to take over.
  SetDocViewFactory(enDocWindow::Control, [](const std::string&, const std::string&) { return new CViewControl; });
}
