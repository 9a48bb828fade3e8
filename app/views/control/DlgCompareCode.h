#pragma once
// The comparison of the current drive's parameters with their defaults: on the left the codes
// as the parameter editing view shows them, on the right, after Compare, the codes whose value
// differs from the default, grouped alike. An online drive may be read whole first; the left
// list changes only after a completed read. What differs is the model's decision
// (param_compare.h).
#include <QDialog>

class CMachine;
class CTreeListCtrl;
class QPushButton;

class CDlgCompareCode : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 331;
  static constexpr int kCompareId = 1142;

  explicit CDlgCompareCode(CMachine* drive, QWidget* parent = nullptr);
  ~CDlgCompareCode() override;

  int exec() override;
  void OnInitDialog();
  void InitCurrentList();
  void InitDifferList();
  void OnCompare();

  CTreeListCtrl* CurrentList() const { return m_TreeCurrent; }
  CTreeListCtrl* DifferList() const { return m_TreeDiffer; }
  QPushButton* CompareButton() const { return m_pCompare; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FillCurrentList();
  void Layout();

  CMachine* m_pMachine;
  CTreeListCtrl* m_TreeCurrent = nullptr;
  CTreeListCtrl* m_TreeDiffer = nullptr;
  QPushButton* m_pCompare = nullptr;
  QPushButton* m_pClose = nullptr;
};

// Runs the dialog for the drive (the main frame's comparison command).
void RunCompareDefaults(QWidget* parent, CMachine* drive);
