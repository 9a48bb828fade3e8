#include "app/shell/DlgLoadResult.h"

#include "app/controls/translate_dialog.h"
#include "app/controls/treelist/TreeListWnd.h"
#include "app/model/language_text.h"
#include "ui_CDlgLoadResult.h"

#include <QResizeEvent>

namespace {

constexpr UINT kListStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT;
// Grid lines, alternating rows, cell selection and the full-row caret, as every list shows.
constexpr LPARAM kListExStyle = 0xF0000;
constexpr COLORREF kPanelColor = 0xFFEBDC;
constexpr int kBottomBand = 30;

std::u16string Utf16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

}  // namespace

std::string LoadResultFileName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LoadResultModel(const std::string& fileName) {
  if (fileName == "MACHINE_LIST.db") return "All";
  if (fileName.size() <= 3) return {};
  std::string rest = fileName.substr(3);
  std::size_t u = rest.find('_');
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

  m_pList = new TreeListWnd(this, kListStyle, IDC_TREELIST);
  m_pList->SendMessage(TLM_SETUSERDATASIZE, 0, 256);
  m_pList->SendMessage(TVM_SETEXTENDEDSTYLE, 0, kListExStyle);
  for (WPARAM slot : {1, 2, 0}) m_pList->SendMessage(TVM_SETBKCOLOR, slot, kPanelColor);
  InsertColumn(0, GetLangText("IDS_CDownloadDlg_str2"), 80);
  InsertColumn(1, GetLangText("IDS_CDlgLoadResult_str1"), -1);
  InsertColumn(2, GetLangText("IDS_CDlgLoadResult_str2"), -1);
  InsertColumn(3, GetLangText("IDS_CDlgLoadResult_str3"), -1);
  for (std::size_t i = 0; i < m_results.size(); ++i) AddRow(static_cast<int>(i) + 1, m_results[i]);
  m_pList->show();
  PlaceControls();
}

CDlgLoadResult::~CDlgLoadResult() = default;

// A width of 0 or more is fixed in pixels; -s is a variable column with share s. Every column
// is centred.
void CDlgLoadResult::InsertColumn(int index, const std::string& text, int width) {
  std::u16string buffer = Utf16(text);
  tagTreeListColumn col{};
  col.mask = TLCF_TEXT | TLCF_FMT | TLCF_MARK | (width >= 0 ? TLCF_WIDTH : TLCF_VWIDTH);
  col.fmt = TLCFMT_CENTER;
  col.cx = width >= 0 ? width : -width;
  col.pszText = buffer.data();
  col.cchTextMax = 256;
  m_pList->SendMessage(TLM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
}

void CDlgLoadResult::AddRow(int number, const tagLoadResult& result) {
  std::u16string first = Utf16(std::to_string(number));
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = first.data();
  ins.item.cchTextMax = 256;
  auto item = static_cast<HTREEITEM>(m_pList->SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!item) return;
  std::string name = LoadResultFileName(result.path);
  const std::string cells[] = {name, result.message, LoadResultModel(name)};
  for (int column = 1; column <= 3; ++column) {
    std::u16string text = Utf16(cells[column - 1]);
    TVITEMW cell{};
    cell.mask = TLIF_COLUMN | TVIF_TEXT;
    cell.hItem = item;
    cell.cChildren = column;
    cell.pszText = text.data();
    cell.cchTextMax = 256;
    m_pList->SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&cell));
  }
}

void CDlgLoadResult::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceControls();
}

// The list fills the window but a 1-pixel edge and the band of the buttons at the bottom.
void CDlgLoadResult::PlaceControls() {
  int w = width(), h = height();
  if (m_pList) m_pList->setGeometry(1, 1, std::max(0, w - 2), std::max(0, h - kBottomBand - 1));
  int y = h - kBottomBand + 2;
  ui->buttonExit->move(w - ui->buttonExit->width() - 8, y);
  ui->buttonContinue->move(ui->buttonExit->x() - ui->buttonContinue->width() - 8, y);
  ui->labelHint->setGeometry(8, y, std::max(0, ui->buttonContinue->x() - 16), ui->buttonContinue->height());
}
