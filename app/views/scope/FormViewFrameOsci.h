#pragma once
// The oscilloscope window's content: a splitter of two rows, the oscilloscope view above (six
// sevenths of the height when the window is first laid out) and the channel list bar's pane
// below. The document window around it (a child frame the user cannot close) is the main
// frame's; the oscilloscope opens in it when the first drive becomes current.
#include <QWidget>

#include <memory>

class CFormviewOsciListBar;
class CFormviewOsciView;
class COsciQtPrompts;
class COsciViewFiles;
class QSplitter;

class CFormViewFrameOsci : public QWidget {
  Q_OBJECT

 public:
  explicit CFormViewFrameOsci(QWidget* parent = nullptr);
  ~CFormViewFrameOsci() override;

  CFormviewOsciView* View() const { return m_pView; }
  CFormviewOsciListBar* ListBar() const { return m_pListBar; }
  COsciViewFiles& Files() const { return *m_pFiles; }
  QSplitter* Splitter() const { return m_pSplitter; }
  // The lower row, where the channel list bar goes.
  QWidget* ListBarPane() const { return m_pListBarPane; }
  void SetListBar(QWidget* listBar);
  // The upper row gets sevenths/7 of the height, the lower row the rest (6 at first, 4 in full
  // screen).
  void SetRowSevenths(int sevenths);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QSplitter* m_pSplitter = nullptr;
  CFormviewOsciView* m_pView = nullptr;
  QWidget* m_pListBarPane = nullptr;
  // The file commands live as long as the view and the bar they serve.
  std::unique_ptr<COsciQtPrompts> m_pPrompts;
  std::unique_ptr<COsciViewFiles> m_pFiles;
  CFormviewOsciListBar* m_pListBar = nullptr;
  bool m_bRowsSet = false;
};

// Registers the oscilloscope window with the main frame's document windows.
void RegisterOsciDocView();
