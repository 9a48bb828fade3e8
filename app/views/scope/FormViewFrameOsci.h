#pragma once
// The oscilloscope window's content: a splitter of two rows, the oscilloscope view above (six
// sevenths of the height when the window is first laid out) and the channel list bar's pane
// below. The document window around it (a child frame the user cannot close) is the main
// frame's; the oscilloscope opens in it when the first drive becomes current.
#include <QWidget>

class CFormviewOsciView;
class QSplitter;

class CFormViewFrameOsci : public QWidget {
  Q_OBJECT

 public:
  explicit CFormViewFrameOsci(QWidget* parent = nullptr);

  CFormviewOsciView* View() const { return m_pView; }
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
  bool m_bRowsSet = false;
};

// Registers the oscilloscope window with the main frame's document windows.
void RegisterOsciDocView();
