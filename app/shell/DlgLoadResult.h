#pragma once
// The list of table files that failed to load: number, file name, the loader's or parser's
// message and the model. Continue goes on without those models (OK), Exit ends start-up
// (Cancel; closing the window is the same).
#include "app/controls/TreeListCtrl.h"
#include "loaddata/load_result.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CDlgLoadResult;
}

class CDlgLoadResult : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 435;
  static constexpr int IDC_TREELIST = 125;
  static constexpr int IDC_HINT = 1202;
  static constexpr int IDC_CONTINUE = 1142;
  static constexpr int IDC_EXIT = 1179;

  explicit CDlgLoadResult(const std::vector<tagLoadResult>& failed, QWidget* parent = nullptr);
  ~CDlgLoadResult() override;

  CTreeListCtrl* List() const { return m_pList; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PlaceControls();

  std::unique_ptr<Ui::CDlgLoadResult> ui;
  CTreeListCtrl* m_pList = nullptr;
  std::vector<tagLoadResult> m_results;
};

// The file name of a path (after the last '/' or '\').
std::string LoadResultFileName(const std::string& path);
// The model a failed file belongs to: "All" for the model list, else the name without its
// language prefix up to the first '_' (empty when there is none).
std::string LoadResultModel(const std::string& fileName);
