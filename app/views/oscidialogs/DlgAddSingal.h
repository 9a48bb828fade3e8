#pragma once
// The signal-selection dialog (template 405): a tree of the project's drives with the signals of
// their oscilloscope tables that are not selected yet; ticking goes through the option tree,
// which keeps the limits of 20 signals and 10 of one drive. OK writes the selection table,
// recounts the drives' channels and queues the value reads of the drives that carry channels.
#include <QDialog>

#include <string>
#include <vector>

#include "app/controls/TreeOptionsCtrl.h"
#include "app/scope/dialogs/signal_choice.h"

class QTreeWidgetItem;

class CDlgAddSingal : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 405;
  static constexpr int kTreeId = 1132;
  static constexpr int kImageNode = 0;
  static constexpr int kImageWord = 12;

  // The option tree copies the selection table here, before the tree is built.
  explicit CDlgAddSingal(QWidget* parent = nullptr);
  ~CDlgAddSingal() override;

  // The list bar's way in: the dialog, modal; true when the user confirmed.
  static bool Run(QWidget* parent);

  // Builds the tree; the constructor's caller runs it once before the dialog shows (Run does).
  void OnInitDialog();
  // OK: refused while sampling runs for a drive without channels, else the selection is taken.
  void OnBnClickedOk();

  CTreeOptionsCtrl& Tree() { return *m_treeSignals; }
  // The item of a signal key, null when the tree does not offer it.
  QTreeWidgetItem* FindItem(std::uint32_t key) const;

 protected:
  // The project's drives (g_DriveList); tests give their own.
  virtual std::vector<tagOsciChoiceDrive> Drives() const;
  virtual void ShowMessage(const std::string& text);
  // Every drive's oscilloscope channel count, by position.
  virtual void SetChannelCounts(const std::vector<int>& counts);
  // A one-shot read of 10 registers at reg for the drive at position.
  virtual void QueueValueRead(int position, int reg);

 private:
  CTreeOptionsCtrl* m_treeSignals;
};
