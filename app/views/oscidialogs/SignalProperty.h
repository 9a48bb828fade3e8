#pragma once
// The signal property dialog (template 406) of one channel: its range limits as values (the box
// zoom's range while a zoom is applied), its colour, and a time shift of its samples by up to
// 2000 ms. OK also writes the limits into the drive's signal table and its signal range file.
// The pen width and style controls stay hidden.
#include <QDialog>

#include <functional>
#include <string>

#include "app/scope/dialogs/signal_property.h"
#include "platform/wintypes.h"

class IOsciProjectDrives;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CSignalProperty : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 406;

  // saveChannelFile: the view's channel-set write, run after each range file.
  CSignalProperty(int slot, std::function<void()> saveChannelFile, QWidget* parent = nullptr);
  ~CSignalProperty() override;

  // The channel list's way in: the dialog for channel slot k, modal; true after OK.
  static bool Run(int slot, std::function<void()> saveChannelFile, QWidget* parent);

  void OnInitDialog();
  void OnBnClickedOk();
  void OnColour();
  void OnShift(bool left);

  QLineEdit* UpperEdit() const { return m_editUpper; }
  QLineEdit* LowerEdit() const { return m_editLower; }
  QLineEdit* ShiftEdit() const { return m_editShift; }
  QLineEdit* WidthEdit() const { return m_editWidth; }
  QLabel* NameLabel() const { return m_labelName; }
  QPushButton* ShiftLeftButton() const { return m_buttonLeft; }
  QPushButton* ShiftRightButton() const { return m_buttonRight; }

 protected:
  // The colour chooser, black preselected; false when cancelled.
  virtual bool ChooseColour(COLORREF& colour);
  virtual void ShowMessage(const std::string& text);
  virtual IOsciProjectDrives& Drives();
  virtual std::string ProjectPath() const;
  virtual bool AnyDriveSampling() const;

 private:
  tagSignalPropertyEntry Entry() const;

  int m_nSlot;
  bool m_bZoomLimits;
  std::function<void()> m_saveChannelFile;
  tagSignalPropertyView m_opened;
  COLORREF m_crOpen = 0;
  QLabel* m_labelName;
  QLineEdit* m_editUpper;
  QLineEdit* m_editLower;
  QLineEdit* m_editShift;
  QLineEdit* m_editWidth;
  QComboBox* m_comboStyle;
  QPushButton* m_buttonLeft;
  QPushButton* m_buttonRight;
};
