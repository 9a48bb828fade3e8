/*
 * Lets the user edit and pick the drives a search found, and wraps the progress dialog of the
 * search. SetFoundDrives() fills m_in, the first show builds one list row per record, and an
 * accepted edit goes to both the cell and the record. A click sets the edit mode and remembers the
 * old text in m_editText, with which the end of the edit compares the new text. accept() reads the
 * ticks from the list and the data from m_in, and puts the chosen records in m_out. Item handles
 * are taken as row + 1, so rows must not be removed or reordered.
 */
#include "app/shell/FindMachineDlg.h"

#include "app/controls/TreeListCtrl.h"
#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/drive_list.h"
#include "app/model/file_name_rule.h"
#include "app/model/language_text.h"
#include "app/model/model_choice.h"
#include "app/shell/DlgProgress.h"
#include "app/shell/shell_message.h"
#include "app/shell/shell_question.h"
#include "ui_CFindMachineDlg.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr COLORREF kRowColor = 0xFFEBDC;
constexpr int kBottomBand = 40;
// Tree-view state image numbers shifted left by 12 bits: 2 is ticked, 1 is unticked.
constexpr UINT kTicked = 0x2000;
constexpr UINT kUnticked = 0x1000;
constexpr UINT kTextChanged = 0x20000000;
// These must match the order of the columns in AddColumns(); column 0 is the row number.
constexpr UINT kNameColumn = 1;
constexpr UINT kModelColumn = 2;
constexpr UINT kVersionColumn = 3;

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }
std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

std::string IpText(std::int32_t ip) {
  // Unsigned, so that the shift brings in no sign bits: a top byte of 0xC0 reads 192, not -64.
  const auto v = static_cast<std::uint32_t>(ip);
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
         "." + std::to_string(v & 0xFF);
}

// Every occurrence of from in text replaced by to (nothing for an empty from).
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search goes on after the inserted text, so a replacement that contains the old text, such
  // as "1" to "11", does not loop without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A name that a drive of the open project already has: the conflict test of a record without a
// link compares nothing but the name.
bool IsProjectDriveName(const std::string& name) {
  tagConverterInfo probe;
  probe.name = name;
  probe.linkKind = 3;
  // CheckMachineConflict() returns true when there is no conflict, hence the negation.
  return !CheckMachineConflict(&probe, nullptr);
}

}  // namespace

CFindMachineProgress::CFindMachineProgress() : m_pDlg(std::make_unique<CDlgProgress>(nullptr)) {}

CFindMachineProgress::~CFindMachineProgress() = default;

void CFindMachineProgress::Begin(int total, const std::string& caption) {
  // Totals add up over repeated calls: 10 and then 5 raise m_total by 15.
  m_pDlg->m_total += total;
  m_pDlg->m_strCaption = caption;
  m_pDlg->setWindowTitle(QString::fromStdString(caption));
  m_pDlg->m_bCancellable = true;
}

// Blocks in the dialog's own event loop until the dialog closes.
void CFindMachineProgress::Wait() { m_pDlg->exec(); }

void CFindMachineProgress::AddProgress(int steps) { m_pDlg->AddProgress(steps); }

void CFindMachineProgress::SetCaption(const std::string& text) { m_pDlg->SetCaption(text); }

CFindMachineDlg::CFindMachineDlg(QWidget* parent)
    : WinMessageHost<QDialog>(parent), ui(std::make_unique<Ui::CFindMachineDlg>()) {
  ui->setupUi(this);
  setProperty(kDialogIdProperty, IDD);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CFindMachineDlg::accept);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CFindMachineDlg::reject);
  OnNotify(IDC_LIST, NM_CLICK, [this](NMHDR* h) { return OnClickList(reinterpret_cast<NMTREEVIEWW*>(h)); });
  OnNotify(IDC_LIST, TVN_SELCHANGEDW, [this](NMHDR* h) { return OnSelChangedList(reinterpret_cast<NMTREEVIEWW*>(h)); });
  OnNotify(IDC_LIST, NM_DBLCLK, [](NMHDR*) -> LRESULT { return 0; });
  OnNotify(IDC_LIST, TVN_ENDLABELEDITW,
           [this](NMHDR* h) { return OnEndLabelEditList(reinterpret_cast<NMTVDISPINFOW*>(h)); });
}

CFindMachineDlg::~CFindMachineDlg() = default;

void CFindMachineDlg::SetFoundDrives(const tagConverterInfo* records, int n) {
  // A negative count becomes 0, and records past kMaxRows are dropped. m_count is the number found
  // until accept() makes it the number chosen.
  n = std::clamp(n, 0, kMaxRows);
  m_in.assign(records, records + n);
  m_count = n;
}

void CFindMachineDlg::showEvent(QShowEvent* e) {
  if (!m_bInitDone) OnInitDialog();
  WinMessageHost<QDialog>::showEvent(e);
}

void CFindMachineDlg::OnInitDialog() {
  if (m_bInitDone) return;
  // Set before the controls are built, so that a call arriving meanwhile cannot build them twice.
  m_bInitDone = true;
  TranslateDialog(this, IDD);
  const tagTreeListHost& host = TreeListHostRow(TreeListHost::FindMachineDlg);
  m_list = CreateHostTreeList(this, host, 0, nullptr,
                              QRect(1, 1, std::max(0, width() - 2), std::max(0, height() - kBottomBand - 1)));
  AddColumns();
  for (int row = 0; row < static_cast<int>(m_in.size()); ++row) AddRow(row);
  for (WPARAM slot : {0, 1, 2}) m_list->SendMessage(TVM_SETBKCOLOR, slot, kRowColor);
  setWindowTitle(QString::fromStdString(GetLangText("IDD425_Title")));
  ui->buttonOk->setText(QString::fromStdString(GetLangText("IDD425_1")));
  ui->buttonCancel->setText(QString::fromStdString(GetLangText("IDD425_2")));
  m_list->show();
  PlaceControls();
}

void CFindMachineDlg::AddColumns() {
  struct Column {
    const char* key;
    int width;  // pixels, or -share for a variable column
    int fmt;
  };
  const Column columns[] = {{"IDS_CDownloadDlg_str2", 80, TLCFMT_CENTER},    {"IDS_CDownloadDlg_str3", -1, TLCFMT_LEFT},
                            {"IDS_CFindMachineDlg_str1", -1, TLCFMT_LEFT},   {"IDS_CFindMachineDlg_str10", -1, TLCFMT_LEFT},
                            {"IDS_CFindMachineDlg_str2", -1, TLCFMT_LEFT},   {"IDS_CFindMachineDlg_str3", -1, TLCFMT_CENTER}};
  int index = 0;
  for (const Column& c : columns) m_list->InsertColumn(index++, GetLangText(c.key), c.width, c.fmt);
}

void CFindMachineDlg::AddRow(int row) {
  const tagConverterInfo& r = m_in[static_cast<std::size_t>(row)];
  const std::string unknown = GetLangText("IDS_CMachine_str47");
  std::array<std::string, 6> cells{std::to_string(row + 1), r.name, r.model, r.version};
  // Kind 1 shows the network address, kind 0 the port and station, as in "COM3--12"; other kinds
  // show the unknown text in both cells.
  if (r.linkKind == 1) {
    cells[4] = GetLangText("IDS_CFindMachineDlg_str4");
    cells[5] = IpText(r.ip);
  } else if (r.linkKind == 0) {
    cells[4] = GetLangText("IDS_CFindMachineDlg_str5");
    cells[5] = "COM" + std::to_string(r.comPort) + "--" + std::to_string(r.station);
  } else {
    cells[4] = cells[5] = unknown;
  }
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_STATE;
  // An unidentified drive starts unticked. It is recognised by comparing its model text with the
  // translated unknown text, as accept() does too, so both must come from the same language key.
  ins.item.state = r.model == unknown ? kUnticked : kTicked;
  ins.item.stateMask = TVIS_STATEIMAGEMASK;
  ins.item.pszText = const_cast<LPWSTR>(u"");
  const auto item = static_cast<HTREEITEM>(m_list->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!item) return;
  for (int column = 0; column < 6; ++column) m_list->SetItemText(item, column, cells[static_cast<std::size_t>(column)]);
}

void CFindMachineDlg::resizeEvent(QResizeEvent* e) {
  WinMessageHost<QDialog>::resizeEvent(e);
  PlaceControls();
}

// The list fills the window but a 1-pixel edge at the left, top and right and the buttons' band.
void CFindMachineDlg::PlaceControls() {
  // At a height of 340 the list takes 299 pixels and ends at 300, and the buttons start at 307.
  if (m_list) m_list->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - kBottomBand - 1));
  const int top = height() - kBottomBand + 7;
  ui->buttonCancel->move(width() - ui->buttonCancel->width() - 16, top);
  ui->buttonOk->move(ui->buttonCancel->x() - ui->buttonOk->width() - 14, top);
}

std::string CFindMachineDlg::CellText(HTREEITEM item, int column) const {
  LPCWSTR text = m_list->GetItemText(item, column);
  return text ? Utf8(text) : std::string();
}

bool CFindMachineDlg::IsTicked(int row) const {
  // Handles are taken to start at 1 in insertion order, so row 0 is item 1.
  return (m_list->GetItemState(static_cast<HTREEITEM>(row + 1), TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) == kTicked;
}

void CFindMachineDlg::SetTicked(int row, bool on) {
  TVITEMW it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = static_cast<HTREEITEM>(row + 1);
  it.state = on ? kTicked : kUnticked;
  it.stateMask = TVIS_STATEIMAGEMASK;
  m_list->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

LRESULT CFindMachineDlg::OnClickList(NMTREEVIEWW* nm) {
  if (!m_list || !nm) return 0;
  // The focused item comes first; the one in the notification is the fallback when nothing has the
  // focus.
  auto item = static_cast<HTREEITEM>(m_list->SendMessage(TVM_GETNEXTITEM, TLGN_FOCUS, 0));
  if (item == 0) item = nm->itemNew.hItem;
  if (item == 0) return 0;
  // The clicked column arrives in the cChildren field.
  const auto column = static_cast<UINT>(nm->itemNew.cChildren);
  if (column == kNameColumn) {
    m_editText = CellText(item, kNameColumn);
    m_list->SendMessage(TLM_SETCOLUMNEDITMODE, EditModeWord(kEditNumber, kNameColumn), 0);
  } else if (column == kVersionColumn) {
    const int count = GetModelVersions(CellText(item, kModelColumn));
    if (count > 0) {
      m_editText = CellText(item, kVersionColumn);
      // The list receives raw pointers, so the texts and the pointer array are members and outlive
      // this call.
      m_list->SendMessage(TLM_SETCOLUMNEDITMODE, EditModeWord(kEditChoice, kVersionColumn, static_cast<UINT>(count)),
                          reinterpret_cast<LPARAM>(m_versionPointers.data()));
    }
  }
  return 0;
}

LRESULT CFindMachineDlg::OnSelChangedList(NMTREEVIEWW*) {
  // Turns editing off when the selection moves; OnClickList() turns it on again for the cell
  // clicked.
  if (m_list) m_list->SendMessage(TLM_SETCOLUMNEDITMODE, EditModeWord(kEditNone, kNameColumn), 0);
  return 0;
}

bool CFindMachineDlg::IsNameTaken(const std::string& name, int row) const {
  for (int i = 0; i < static_cast<int>(m_in.size()); ++i) {
    // Stored names are trimmed for the comparison, so the caller must pass a trimmed name too; the
    // row's own name is skipped.
    if (i != row && TrimSpaces(m_in[static_cast<std::size_t>(i)].name) == name) return true;
  }
  return IsProjectDriveName(name);
}

// A non-zero answer keeps the cell's old text.
LRESULT CFindMachineDlg::OnEndLabelEditList(NMTVDISPINFOW* di) {
  if (!di || !di->item.pszText || (di->item.mask & kTextChanged) == 0) return 0;
  const std::string text = Utf8(di->item.pszText);
  if (text == m_editText) return 0;
  const int row = static_cast<int>(di->item.hItem) - 1;
  if (row < 0 || row >= static_cast<int>(m_in.size())) return 1;
  tagConverterInfo& record = m_in[static_cast<std::size_t>(row)];
  const auto column = static_cast<UINT>(di->item.cChildren);
  if (column == kNameColumn) {
    const std::string name = TrimSpaces(text);
    if (name.empty()) return 1;
    if (IsNameTaken(name, row)) {
      ShowMessage(this, GetLangText("IDS_CFindMachineDlg_str9"));
      return 1;
    }
    if (!IsValidFileName(text)) {
      ShowMessage(this, GetLangText("IDS_CNewProjectDlg_str5"));
      return 1;
    }
    record.name = name;
    m_list->SetItemText(di->item.hItem, kNameColumn, name);
    return 1;  // the trimmed name is already in the cell
  }
  if (column == kVersionColumn) {
    record.version = text;
    // The name follows the version: when 1.02 changes to 1.05, "Pump 1.02" becomes "Pump 1.05". A
    // name that does not contain the old version stays as it is, and so does any name when the old
    // version was empty.
    const std::string renamed = ReplaceAll(CellText(di->item.hItem, kNameColumn), m_editText, text);
    m_list->SetItemText(di->item.hItem, kNameColumn, renamed);
    record.name = renamed;
    // A further edit without a new click is then compared with the present text.
    m_editText = text;
  }
  return 0;
}

int CFindMachineDlg::GetModelVersions(const std::string& model) {
  const std::vector<std::string> versions = ModelVersions(model);
  m_versionTexts.clear();
  m_versionPointers.clear();
  for (const std::string& v : versions) {
    if (static_cast<int>(m_versionTexts.size()) >= kMaxVersions) break;
    m_versionTexts.push_back(Utf16(v.substr(0, 255)));
  }
  // Pointers are taken only after all texts are in place: growth of the vector moves the strings,
  // and a short string's characters can move with it. The null pointer at the end is not counted
  // in the result.
  for (const std::u16string& v : m_versionTexts) m_versionPointers.push_back(v.c_str());
  m_versionPointers.push_back(nullptr);
  return static_cast<int>(m_versionTexts.size());
}

void CFindMachineDlg::accept() {
  // The ticks are kept only in the list, so it must exist even if the dialog was not shown before.
  if (!m_list) OnInitDialog();
  const std::string unknown = GetLangText("IDS_CMachine_str47");
  std::vector<tagConverterInfo> chosen;
  for (int row = 0; row < static_cast<int>(m_in.size()); ++row) {
    // Unticked rows are not checked, so an unidentified drive may simply stay in the list.
    if (!IsTicked(row)) continue;
    const tagConverterInfo& record = m_in[static_cast<std::size_t>(row)];
    if (record.model == unknown) {
      ShowMessage(this, GetLangText("IDS_CFindMachineDlg_str6"));
      return;
    }
    if (!CheckMachineConflict(&record, nullptr)) {
      ShowMessage(this, GetLangText("IDS_CFindMachineDlg_str7"));
      return;
    }
    chosen.push_back(record);
  }
  if (chosen.empty() && !AskYesNo(this, GetLangText("IDS_CFindMachineDlg_str8"))) return;
  // Reached only when every ticked row passed; an earlier return leaves the dialog open and m_out
  // as it was.
  m_out = std::move(chosen);
  m_count = static_cast<int>(m_out.size());
  WinMessageHost<QDialog>::accept();
}
