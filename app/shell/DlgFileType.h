#pragma once
// Asks which kind of file an export writes: a parameter file (1) or a report (2). The caller
// sets m_nFileType to 0 before running it; Esc or the close box leaves it 0.
#include <QDialog>

#include <memory>

namespace Ui {
class CDlgFileType;
}

class CDlgFileType : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 436;
  static constexpr int IDC_PARA_FILE = 1222;
  static constexpr int IDC_REPORT = 1223;

  explicit CDlgFileType(QWidget* parent = nullptr);
  ~CDlgFileType() override;

  void OnBnClickedParaFile();
  void OnBnClickedReport();

  int m_nFileType = 0;

 private:
  std::unique_ptr<Ui::CDlgFileType> ui;
};
