/*
 * Lists the drives of g_DriveList with check boxes and turns the ticks into the delete list, the
 * drive to keep and the position marks. Row i shows the drive at position i and is addressed by
 * the item handle i + 1, which is how IsTicked and SetAllTicks reach the rows. accept gathers the
 * ticks, asks for confirmation, lets SettleOscilloscope deal with running sampling, and publishes
 * the marks in g_DeleteMarks last.
 */
#include "app/shell/SelectDelDlg.h"

#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/scope/osci_services.h"
#include "app/scope/osci_store.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "filebase/ConverterFile.h"
#include "ui_CSelectDelDlg.h"

#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

int g_DeleteMarks[kDeleteMarkCount] = {};

namespace {

constexpr int kBottomBand = 40;
// The state-image index sits in bits 12 to 15: image 1 is the empty box and image 2 the ticked
// one, so 2 << 12 gives 0x2000.
constexpr UINT kTicked = 0x2000;
constexpr UINT kUnticked = 0x1000;

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

std::string IpText(std::int32_t ip) {
  // Unsigned, so that the top byte shifts down without a sign: 0xC0 gives 192, not -64. For
  // 0x01020304 the parts come out as 1, 2, 3 and 4.
  const auto v = static_cast<std::uint32_t>(ip);
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
         "." + std::to_string(v & 0xFF);
}

std::string StateText(int connState) {
  if (connState == kConnOnline) return GetLangText("IDS_CSelectDelDlg_str2");
  if (connState == kConnConnecting) return GetLangText("IDS_CFormviewAlarm_str6");
  return GetLangText("IDS_CFormviewStatus_str2");
}

}  // namespace

CSelectDelDlg::CSelectDelDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CSelectDelDlg>()) {
  ui->setupUi(this);
  setProperty(kDialogIdProperty, IDD);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CSelectDelDlg::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CSelectDelDlg::reject);
  connect(ui->buttonTickAll, &QPushButton::clicked, this, &CSelectDelDlg::OnTickAll);
  connect(ui->buttonUntickAll, &QPushButton::clicked, this, &CSelectDelDlg::OnUntickAll);
  TranslateDialog(this, IDD);
  // Set after TranslateDialog, so these texts stand whatever it wrote.
  setWindowTitle(QString::fromStdString(GetLangText("IDD423_Title")));
  ui->buttonOk->setText(QString::fromStdString(GetLangText("IDD423_1")));
  ui->buttonCancel->setText(QString::fromStdString(GetLangText("IDD423_2")));
  ui->buttonTickAll->setText(QString::fromStdString(GetLangText("IDD423_1121")));
  ui->buttonUntickAll->setText(QString::fromStdString(GetLangText("IDD423_1014")));

  // Check boxes, the host's extended style and user-data area, all rows on the panel colour.
  m_pTreeList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::SelectDelDlg));
  AddColumns();
  for (int i = 0; i < static_cast<int>(g_DriveList.size()); ++i) AddRow(i, g_DriveList[i]);
  PlaceControls();
}

CSelectDelDlg::~CSelectDelDlg() = default;

void CSelectDelDlg::AddColumns() {
  struct Column {
    const char* key;
    int width;  // pixels, or -share for a variable column
    int fmt;
  };
  // One column per cell of AddRow, in the same order; the five after the first have equal shares.
  const Column columns[] = {{"IDS_CDownloadDlg_str2", 80, TLCFMT_CENTER},  {"IDS_CDownloadDlg_str3", -1, TLCFMT_LEFT},
                            {"IDS_CFindMachineDlg_str1", -1, TLCFMT_LEFT}, {"IDS_CFindMachineDlg_str2", -1, TLCFMT_LEFT},
                            {"IDS_CFindMachineDlg_str3", -1, TLCFMT_CENTER}, {"IDS_CSelectDelDlg_str1", -1, TLCFMT_CENTER}};
  int index = 0;
  for (const Column& c : columns) m_pTreeList->InsertColumn(index++, GetLangText(c.key), c.width, c.fmt);
}

void CSelectDelDlg::AddRow(int i, const CMachine* drive) {
  CConverterFile* store = drive->m_pRecordStore.load();
  // Without a record store the row is still added, from a default entry, which keeps rows and
  // drive positions paired.
  const tagConverterInfo entry = store ? store->GetInfo() : tagConverterInfo{};
  std::array<std::string, 6> cells{std::to_string(i + 1), entry.name, entry.model};
  if (entry.linkKind == kLinkEthernet) {
    cells[3] = GetLangText("IDS_CFindMachineDlg_str4");
    cells[4] = IpText(entry.ip);
  } else if (entry.linkKind == kLinkSerial) {
    cells[3] = GetLangText("IDS_CFindMachineDlg_str5");
    // Port 3 and station 1 give "COM3--1".
    cells[4] = "COM" + std::to_string(entry.comPort) + "--" + std::to_string(entry.station);
  } else {
    cells[3] = cells[4] = GetLangText("IDS_CMachine_str47");
  }
  cells[5] = StateText(drive->m_connState);

  // ins holds a pointer into this string, so it has to live until the message has been sent.
  std::u16string first = Utf16(cells[0]);
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_STATE;
  ins.item.state = kUnticked;
  ins.item.stateMask = TVIS_STATEIMAGEMASK;
  ins.item.pszText = first.data();
  ins.item.cchTextMax = 256;
  const auto item = static_cast<HTREEITEM>(m_pTreeList->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!item) return;
  for (int column = 1; column < 6; ++column) m_pTreeList->SetItemText(item, column, cells[static_cast<std::size_t>(column)]);
}

void CSelectDelDlg::SetAllTicks(bool on) {
  const auto count = static_cast<HTREEITEM>(m_pTreeList->SendMessage(TVM_GETCOUNT, 0, 0));
  for (HTREEITEM item = 1; item <= count; ++item) {
    TVITEMW it{};
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = item;
    it.state = on ? kTicked : kUnticked;
    it.stateMask = TVIS_STATEIMAGEMASK;
    m_pTreeList->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
}

bool CSelectDelDlg::IsTicked(int row) const {
  return m_pTreeList->GetItemState(static_cast<HTREEITEM>(row + 1), TVIS_STATEIMAGEMASK) == kTicked;
}

// Results of an earlier refused try are dropped first. With the second and fourth of four drives
// ticked, the delete list holds those two, the third is kept as the last unticked one, and entries
// 1 and 3 of marks are set. With nothing ticked, no question is asked and the dialog closes with
// all marks zero.
void CSelectDelDlg::accept() {
  m_delList.clear();
  m_pKeepMachine = nullptr;
  // Collected locally, so that a refusal leaves g_DeleteMarks as it was.
  int marks[kDeleteMarkCount] = {};
  const int rows = std::min(static_cast<int>(m_pTreeList->SendMessage(TVM_GETCOUNT, 0, 0)),
                            static_cast<int>(g_DriveList.size()));
  for (int i = 0; i < rows; ++i) {
    if (IsTicked(i)) {
      m_delList.push_back(g_DriveList[i]);
      if (i < kDeleteMarkCount) marks[i] = 1;
    } else {
      m_pKeepMachine = g_DriveList[i];
    }
  }
  if (!m_delList.empty() && !m_pKeepMachine) {
    m_delList.clear();
    ShowMessage(this, GetLangText("IDS_CSelectDelDlg_str3"));
    return;
  }
  if (!m_delList.empty()) {
    // The oscilloscope is touched only after the deletion itself was confirmed.
    if (!AskYesNo(this, GetLangText("IDS_CSelectDelDlg_str4")) || !SettleOscilloscope()) {
      m_delList.clear();
      return;
    }
  }
  std::copy(std::begin(marks), std::end(marks), g_DeleteMarks);
  QDialog::accept();
}

// Sampling on ticked drives is stopped as soon as the first question is confirmed, before the
// channel question comes. The channels are only asked about, not removed here. A "no" to either
// question returns false; accept then empties the delete list and the dialog stays open.
bool CSelectDelDlg::SettleOscilloscope() {
  if (g_OsciStore.nChannels < 1) return true;
  const auto position = [](const CMachine* d) {
    return static_cast<int>(std::find(g_DriveList.begin(), g_DriveList.end(), d) - g_DriveList.begin());
  };
  const bool sampling = std::any_of(m_delList.begin(), m_delList.end(), [](CMachine* d) { return d->m_bOsciSampling != 0; });
  if (sampling) {
    if (!AskYesNo(this, GetLangText("IDS_CFormviewOsciView_str18"))) return false;
    for (CMachine* d : m_delList) {
      if (!d->m_bOsciSampling || !g_pOsciView) continue;
      g_pOsciView->OnMachineStopped(position(d));
      g_pOsciView->StopMachine(position(d));
    }
  }
  const bool channels = std::any_of(m_delList.begin(), m_delList.end(), [](CMachine* d) { return d->m_osciChannelCount > 0; });
  return !channels || AskYesNo(this, GetLangText("IDS_CFormviewOsciView_str19"));
}

void CSelectDelDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceControls();
}

// The list fills the window but a 1-pixel edge at the left, top and right and the band of the
// buttons at the bottom.
void CSelectDelDlg::PlaceControls() {
  // At 400 by 300 pixels the list is 398 by 259. The sizes are held at 0 for a window smaller than
  // its margins, and the null test covers a resize before the list exists.
  if (m_pTreeList) m_pTreeList->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - kBottomBand - 1));
}
