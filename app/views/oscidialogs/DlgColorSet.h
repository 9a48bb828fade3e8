#pragma once
// The oscilloscope's colour settings dialog (template 443): the chart's five colours and whether
// long recordings are saved in segments, with their folder. Saving sets the shared globals,
// writes "OsciColorSet.ocst" beside the project file and lets the view repaint; closing keeps
// everything as it was.
#include <QDialog>

#include <functional>
#include <string>

#include "platform/wintypes.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgColorSet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 443;

  // colorsSaved: the view takes the new colours and repaints.
  explicit CDlgColorSet(std::function<void()> colorsSaved = {}, QWidget* parent = nullptr);
  ~CDlgColorSet() override;

  // The list bar's way in: the dialog, modal; true when the settings were saved.
  static bool Run(std::function<void()> colorsSaved, QWidget* parent);

  void OnInitDialog();
  void OnBnClickedSave();
  // Colour buttons 1142, 1178, 1237, 1238 and 1239.
  void OnChooseColour(int buttonId);
  void OnBrowse();
  void OnAutoSave(bool on);

  COLORREF m_clrBackground = 0;
  COLORREF m_clrSurround = 0;
  COLORREF m_clrFont = 0;
  COLORREF m_clrRuler = 0;
  COLORREF m_clrGrid = 0;
  int m_bAutoSave = 0;
  std::string m_strSaveDir;

  QCheckBox* AutoSaveBox() const { return m_btnAutoSave; }
  QPushButton* BrowseButton() const { return m_btnSaveDir; }
  QLineEdit* FolderEdit() const { return m_editSaveDir; }

 protected:
  // The colour chooser, black preselected; false when cancelled.
  virtual bool ChooseColour(COLORREF& colour);
  // The folder browser; false when cancelled.
  virtual bool BrowseFolder(std::string& folder);
  virtual void ShowMessage(const std::string& text);
  virtual std::string ProjectPath() const;

 private:
  COLORREF* ColourOf(int buttonId);

  std::function<void()> m_colorsSaved;
  QCheckBox* m_btnAutoSave;
  QLineEdit* m_editSaveDir;
  QPushButton* m_btnSaveDir;
};
