#pragma once
// A plain text entry (digits only, hidden as typed) that hands the text to its caller: the
// hidden-mode access code and the drive's own password. It checks nothing.
#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class CDlgPass;
}

class CDlgPass : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 413;
  static constexpr int IDC_EDIT_PASSWORD = 1129;
  static constexpr int IDC_LABEL = 1194;

  explicit CDlgPass(QWidget* parent = nullptr);
  ~CDlgPass() override;

  // The caption and the label for what is asked, in place of the dialog's own ("Password").
  void SetPrompt(const std::string& caption, const std::string& label);

  void accept() override;
  std::string GetPassword() const { return m_strPassword; }

 private:
  std::unique_ptr<Ui::CDlgPass> ui;
  std::string m_strPassword;
};
