/*
 * Lists the failed parameter transfers of one drive. CollectFailures() copies the failed results,
 * and exec() builds the list from these copies on its first run, looking the registers up in the
 * drive's tables. Collect before the list is built, since a later collection does not change its
 * rows; the drive must still exist then, as m_pMachine is a plain pointer.
 */
#include "app/shell/DlgUpDownResult.h"

#include "app/model/language_text.h"
#include "app/controls/tree_list_hosts.h"
#include "app/shell/result_list.h"

#include <QResizeEvent>

#include <cstdio>
#include <mutex>

namespace {

// Group 3, index 7 gives "P03.07".
std::string ParaCode(int group, int index) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "P%02d.%02d", group, index);
  return buf;
}

std::string RegisterCode(int reg) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(reg) & 0xFFFFu);
  return buf;
}

std::string AccessText(const tagFunCode& code) {
  std::string text = GetLangText(code.batchMode == 2 ? "IDS_DlgUpDownResult_str8" : "IDS_DlgUpDownResult_str9");
  const char* attribute = code.attribute == 0   ? "IDS_DlgUpDownResult_str10"
                          : code.attribute == 1 ? "IDS_DlgUpDownResult_str11"
                                                : "IDS_DlgUpDownResult_str12";
  return text + GetLangText(attribute);
}

}  // namespace

CDlgUpDownResult::CDlgUpDownResult(QWidget* parent) : QDialog(parent) {
  setProperty("dialogId", IDD);
  resize(720, 320);
}

CDlgUpDownResult::~CDlgUpDownResult() { ClearResults(); }

void CDlgUpDownResult::ClearResults() { m_results.clear(); }

int CDlgUpDownResult::CollectFailures(CMachine* drive) {
  // The old copies go first, so a null drive leaves no results and the count 0.
  ClearResults();
  m_pMachine = drive;
  if (!drive) return 0;
  // The lock covers the copying alone; the list is later filled from m_results without it.
  std::lock_guard lock(drive->m_lock);
  for (const tagDownResult& r : drive->m_downResults) {
    if (!r.ok) m_results.push_back(r);
  }
  return static_cast<int>(m_results.size());
}

int CDlgUpDownResult::exec() {
  if (!m_list) OnInitDialog();
  return QDialog::exec();
}

void CDlgUpDownResult::OnInitDialog() {
  if (m_list) return;
  setWindowTitle(QString::fromStdString(GetLangText("IDS_DlgUpDownResult_str1")));
  m_list = CreateHostTreeList(this, TreeListHostRow(TreeListHost::DlgUpDownResult), 0, nullptr,
                              QRect(1, 1, std::max(0, width() - 2), std::max(0, height() - 2)));
  m_list->InsertColumn(0, GetLangText("IDS_DlgUpDownResult_str2"), 80, TLCFMT_CENTER);
  for (int c = 1; c <= 5; ++c) {
    const std::string key = "IDS_DlgUpDownResult_str" + std::to_string(c + 2);
    m_list->InsertColumn(c, GetLangText(key), -1, TLCFMT_LEFT);
  }
  for (const tagDownResult& r : m_results) AddResultRows(r);
}

// One row per register of the entry. A register that belongs to no parameter of the drive's
// tables is shown by its number, with the result text, so that no failure goes unlisted.
void CDlgUpDownResult::AddResultRows(const tagDownResult& result) {
  const int para = m_pMachine ? m_pMachine->FindParaByAddress(result.reg) : -1;
  // A count of 0 or less still yields one row.
  const int count = std::max(result.count, 1);
  for (int i = 0; i < count; ++i) {
    // Without a drive para is -1, so the first test also guards the access to m_pTables.
    if (para < 0 || !m_pMachine->m_pTables) {
      AddResultRow(m_list, {RegisterCode(result.reg + i), "", result.text, "", "", ""});
      continue;
    }
    // para holds the group in the high 16 bits and the index in the low 16: 0x00030007 with i = 1
    // is group 3, index 8. Only the first register is looked up; the others count on from its
    // index.
    const int group = para >> 16, index = (para & 0xFFFF) + i;
    const tagFunGroup& g = m_pMachine->m_pTables->groups[group];
    // Counting on can pass the end of the group; such a row shows the code and the result, and no
    // entry is read.
    if (index >= g.count || index >= kDriveGroupSize) {
      AddResultRow(m_list, {ParaCode(group, index), "", result.text, "", "", ""});
      continue;
    }
    const tagFunCode& code = g.entries[index];
    AddResultRow(m_list, {ParaCode(group, index), code.name, result.text, AccessText(code), code.minText, code.maxText});
  }
}

void CDlgUpDownResult::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (m_list) m_list->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
}
