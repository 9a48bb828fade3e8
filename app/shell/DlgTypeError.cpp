/*
 * Shows the drives with a reported mismatch in a modal list and turns the user's answer into a new
 * state on the drives. exec() builds the list on its first run from m_pDriveList, and either
 * button then walks the same vector again, so it must be set before exec() and its drives must
 * live until the dialog closes. A click acts on the drives that are in the reported state at that
 * moment, not on the rows listed.
 */
#include "app/shell/DlgTypeError.h"

#include "app/controls/translate_dialog.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/shell/drive_message_text.h"
#include "app/controls/tree_list_hosts.h"
#include "app/shell/result_list.h"
#include "filebase/ConverterFile.h"
#include "ui_CDlgTypeError.h"

#include <QPushButton>
#include <QResizeEvent>

#include <cstdio>

namespace {

constexpr int kMismatchReported = 1;
constexpr int kAccepted = 2;
constexpr int kUndecided = 0;

QString Text(const char* key) { return QString::fromStdString(GetLangText(key)); }

std::string DriveName(const CMachine& drive) {
  CConverterFile* store = drive.m_pRecordStore.load();
  return store ? store->GetInfo().name : std::string();
}

}  // namespace

// Keeps the low 16 bits, so 18 gives "0X 0012" and -1 gives "0X FFFF".
std::string FormatModelId(int id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0X %04X", static_cast<unsigned>(id) & 0xFFFFu);
  return buf;
}

CDlgTypeError::CDlgTypeError(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CDlgTypeError>()) {
  ui->setupUi(this);
  connect(ui->buttonOk, &QPushButton::clicked, this, &CDlgTypeError::OnBnClickedOk);
  connect(ui->buttonCancel, &QPushButton::clicked, this, &CDlgTypeError::OnBnClickedCancel);
}

CDlgTypeError::~CDlgTypeError() = default;

int CDlgTypeError::exec() {
  if (!m_list) OnInitDialog();
  return QDialog::exec();
}

void CDlgTypeError::OnInitDialog() {
  // A second call ends here, so columns and rows are not doubled; the rows are not refreshed
  // either.
  if (m_list) return;
  TranslateDialog(this, IDD);
  m_list = CreateHostTreeList(this, TreeListHostRow(TreeListHost::DlgTypeError));
  m_list->InsertColumn(0, GetLangText("IDS_CDlgTypeError_str1"), 80, TLCFMT_CENTER);
  for (int c = 1; c <= 4; ++c) {
    const std::string key = "IDS_CDlgTypeError_str" + std::to_string(c + 1);
    m_list->InsertColumn(c, GetLangText(key), -1, TLCFMT_CENTER);
  }
  int row = 0;
  if (m_pDriveList) {
    for (CMachine* drive : *m_pDriveList) {
      if (!drive || drive->m_modelIdState.load() != kMismatchReported) continue;
      // A drive without a list item shows 0 as the expected identity.
      const int expected = drive->m_pListItem ? drive->m_pListItem->expectedModelId : 0;
      AddResultRow(m_list, {std::to_string(++row), DriveName(*drive), ModelWithVersion(*drive),
                            FormatModelId(expected), FormatModelId(drive->m_modelId.load())});
    }
  }
  setWindowTitle(Text("IDS_CDlgTypeError_str8"));
  ui->buttonOk->setText(Text("IDS_CDlgTypeError_str6"));
  ui->buttonCancel->setText(Text("IDS_CDlgTypeError_str7"));
  PlaceControls();
}

void CDlgTypeError::OnBnClickedOk() {
  if (m_pDriveList) {
    for (CMachine* drive : *m_pDriveList) {
      if (drive && drive->m_modelIdState.load() == kMismatchReported) drive->m_modelIdState = kAccepted;
    }
  }
  done(QDialog::Accepted);
}

void CDlgTypeError::OnBnClickedCancel() {
  if (m_pDriveList) {
    for (CMachine* drive : *m_pDriveList) {
      if (!drive || drive->m_modelIdState.load() != kMismatchReported) continue;
      drive->m_modelIdState = kUndecided;
      drive->Disconnect();
    }
  }
  // Closes through done(), because reject() is overridden to call this method and would recurse
  // without end.
  done(QDialog::Rejected);
}

void CDlgTypeError::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceControls();
}

// The list leaves 1 pixel at the left, top and right and the buttons' band at the bottom.
void CDlgTypeError::PlaceControls() {
  const int w = width(), h = height();
  // A resize can come before OnInitDialog() has made the list. At 400 by 300 the list gets 398 by
  // 269 and ends at y 270, where the button band starts.
  if (m_list) m_list->setGeometry(1, 1, std::max(0, w - 2), std::max(0, h - 1 - kButtonBand));
  const int y = h - kButtonBand + 2;
  ui->buttonCancel->move(w - ui->buttonCancel->width() - 8, y);
  ui->buttonOk->move(ui->buttonCancel->x() - ui->buttonOk->width() - 8, y);
}
