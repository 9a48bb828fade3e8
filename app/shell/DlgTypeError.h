#pragma once
// Lists every drive whose model identity, read from the drive, differs from what its model
// expects (m_modelIdState 1). OK keeps them (state 2, accepted); Cancel sets them back to 0 and
// disconnects them.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CDlgTypeError;
}
class CMachine;
class CTreeListCtrl;

class CDlgTypeError : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 441;
  static constexpr int kButtonBand = 30;

  explicit CDlgTypeError(QWidget* parent = nullptr);
  ~CDlgTypeError() override;

  // Fills the list from m_pDriveList; exec() runs it when it was not run before.
  void OnInitDialog();
  int exec() override;
  void OnBnClickedOk();
  void OnBnClickedCancel();
  void reject() override { OnBnClickedCancel(); }

  CTreeListCtrl* List() const { return m_list; }

  // The drives to report on (g_DriveList); not owned.
  std::vector<CMachine*>* m_pDriveList = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PlaceControls();

  std::unique_ptr<Ui::CDlgTypeError> ui;
  CTreeListCtrl* m_list = nullptr;
};

// "0X %04X" of a 16-bit identity.
std::string FormatModelId(int id);
