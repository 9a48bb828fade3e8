#pragma once
// An MDI child frame: caption and maximise box only, no system menu (so neither its Close entry
// nor its Ctrl+F4 / Ctrl+W shortcut exists). The user cannot close it; the main frame closes child
// frames itself (CloseByFrame, or by deleting them). The top child of the area is shown maximised.
#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CChildFrame(QWidget* parent = nullptr);

  // Shows the frame: maximised when it is the top child of its MDI area, else as asked.
  void ActivateFrame(Qt::WindowState state = Qt::WindowNoState);
  // Closes the frame on behalf of the main frame.
  void CloseByFrame();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool m_bClosing = false;
};
