/*
 * Turns a list of failed loads into table rows and lets the user continue or exit. The constructor
 * copies the results, builds the list control and fills it, deriving the file name and then the
 * model from each path; PlaceControls lays everything out, once at the end of construction and
 * again on each resize.
 */
#include "app/shell/DlgLoadResult.h"

#include "app/controls/translate_dialog.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/language_text.h"
#include "app/shell/result_list.h"
#include "ui_CDlgLoadResult.h"

#include <QResizeEvent>

namespace {

constexpr int kBottomBand = 30;

}  // namespace

std::string LoadResultFileName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LoadResultModel(const std::string& fileName) {
  // Tested before the prefix rule, which would cut this name to "HINE_LIST.db" and return "HINE".
  if (fileName == "MACHINE_LIST.db") return "All";
  // A name this short has nothing after its prefix, and substr(3) would throw for fewer than three
  // characters.
  if (fileName.size() <= 3) return {};
  std::string rest = fileName.substr(3);
  std::size_t u = rest.find('_');
  // "EN_X1_PARA.db" has become "X1_PARA.db" here and yields "X1"; "EN_X1.db" has no further '_'
  // and yields an empty model.
  return u == std::string::npos ? std::string() : rest.substr(0, u);
}

CDlgLoadResult::CDlgLoadResult(const std::vector<tagLoadResult>& failed, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CDlgLoadResult>()), m_results(failed) {
  ui->setupUi(this);
  connect(ui->buttonContinue, &QPushButton::clicked, this, &CDlgLoadResult::accept);
  connect(ui->buttonExit, &QPushButton::clicked, this, &CDlgLoadResult::reject);
  TranslateDialog(this, IDD);
  setWindowTitle(QString::fromStdString(GetLangText("IDS_CDlgLoadResult_str4")));
  ui->labelHint->setText(QString::fromStdString(GetLangText("IDS_CDlgLoadResult_str5")));
  ui->buttonContinue->setText(QString::fromStdString(GetLangText("IDS_CDlgLoadResult_str6")));
  ui->buttonExit->setText(QString::fromStdString(GetLangText("IDS_CDlgLoadResult_str7")));

  m_pList = CreateHostTreeList(this, TreeListHostRow(TreeListHost::DlgLoadResult));
  m_pList->InsertColumn(0, GetLangText("IDS_CDownloadDlg_str2"), 80, TLCFMT_CENTER);
  m_pList->InsertColumn(1, GetLangText("IDS_CDlgLoadResult_str1"), -1, TLCFMT_CENTER);
  m_pList->InsertColumn(2, GetLangText("IDS_CDlgLoadResult_str2"), -1, TLCFMT_CENTER);
  m_pList->InsertColumn(3, GetLangText("IDS_CDlgLoadResult_str3"), -1, TLCFMT_CENTER);
  for (std::size_t i = 0; i < m_results.size(); ++i) {
    const std::string name = LoadResultFileName(m_results[i].path);
    // The cells follow the column order set above; the number starts at 1.
    AddResultRow(m_pList, {std::to_string(i + 1), name, m_results[i].message, LoadResultModel(name)});
  }
  m_pList->show();
  PlaceControls();
}

CDlgLoadResult::~CDlgLoadResult() = default;

void CDlgLoadResult::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceControls();
}

// The list fills the window but a 1-pixel edge and the band of the buttons at the bottom.
void CDlgLoadResult::PlaceControls() {
  int w = width(), h = height();
  // The list is null until the constructor has created it. At 600 x 400 it gets 598 x 369 from (1,
  // 1), ending just above the band that starts at 370.
  if (m_pList) m_pList->setGeometry(1, 1, std::max(0, w - 2), std::max(0, h - kBottomBand - 1));
  int y = h - kBottomBand + 2;
  // Placed from right to left: Continue needs the x of Exit, and the hint takes the width left
  // over, less 8 pixels at either end.
  ui->buttonExit->move(w - ui->buttonExit->width() - 8, y);
  ui->buttonContinue->move(ui->buttonExit->x() - ui->buttonContinue->width() - 8, y);
  ui->labelHint->setGeometry(8, y, std::max(0, ui->buttonContinue->x() - 16), ui->buttonContinue->height());
}
