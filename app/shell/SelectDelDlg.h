#pragma once
// Choosing the drives to delete: every drive of the open project in a list with check boxes.
// Deleting every drive is refused, the deletion is confirmed, and the oscilloscope's sampling
// and channels on ticked drives are settled first. The dialog deletes nothing: after IDOK the
// main frame takes the ticked drives, the drive that stays current and the marks by position.
#include <QDialog>

#include <memory>
#include <vector>

class CMachine;
class CTreeListCtrl;

namespace Ui {
class CSelectDelDlg;
}

// One entry per position in g_DriveList: 1 where the drive is being deleted. Set by the
// dialog's accepted OK; read by the main frame's delete command when it renumbers the
// oscilloscope's channels. A project holds fewer drives than this.
constexpr int kDeleteMarkCount = 127;
extern int g_DeleteMarks[kDeleteMarkCount];

class CSelectDelDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 423;
  static constexpr int IDC_TREELIST = 125;
  static constexpr int IDC_TICK_ALL = 1121;
  static constexpr int IDC_UNTICK_ALL = 1014;

  explicit CSelectDelDlg(QWidget* parent = nullptr);
  ~CSelectDelDlg() override;

  // OK: the checks and questions; closes with IDOK only when they passed.
  void accept() override;
  void OnTickAll() { SetAllTicks(true); }
  void OnUntickAll() { SetAllTicks(false); }

  // After IDOK: the ticked drives in project order (empty when none was ticked), and the last
  // drive in project order that stays (null when none does).
  const std::vector<CMachine*>& GetDelList() const { return m_delList; }
  CMachine* GetKeepMachine() const { return m_pKeepMachine; }

  CTreeListCtrl* List() const { return m_pTreeList; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void AddColumns();
  void AddRow(int i, const CMachine* drive);
  void SetAllTicks(bool on);
  bool IsTicked(int row) const;
  // The oscilloscope questions for the ticked drives; false when the user stopped the deletion.
  bool SettleOscilloscope();
  void PlaceControls();

  std::unique_ptr<Ui::CSelectDelDlg> ui;
  CTreeListCtrl* m_pTreeList = nullptr;
  std::vector<CMachine*> m_delList;
  CMachine* m_pKeepMachine = nullptr;
};
