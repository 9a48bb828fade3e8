#pragma once
// The first step of a new project: its name and the folder in which its project folder
// <folder>/<name>/ is made. The name is also a folder name, so it follows IsValidFileName; the
// folder must exist and be writable, checked on OK before the drive step follows. An
// existing project of that name in that folder is replaced only when the user says so; its
// oscilloscope channel set goes then, the rest is overwritten when the project is created.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class CNewProjectDlg;
}

class CNewProjectDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 419;
  static constexpr int IDC_EDIT_NAME = 1158;
  static constexpr int IDC_EDIT_FOLDER = 1159;
  static constexpr int IDC_BROWSE = 1121;

  explicit CNewProjectDlg(QWidget* parent = nullptr);
  ~CNewProjectDlg() override;

  // After IDOK: the name without its outer spaces, and the folder as typed.
  std::string GetProjectName() const { return m_strName; }
  std::string GetProjectFolder() const { return m_strPath; }

  // OK: the checks, the replace question; the dialog closes only when the name may be used.
  void accept() override;
  void OnBrowse();

  // The folder picker (tests answer it themselves); it gets the dialog and the picker's title
  // and gives the chosen folder, empty when the user cancelled. An empty function restores it.
  using FolderPicker = std::function<QString(QWidget* parent, const QString& title)>;
  static void SetFolderPickerForTest(FolderPicker picker);

 private:
  std::unique_ptr<Ui::CNewProjectDlg> ui;
  std::string m_strName;
  std::string m_strPath;
};
