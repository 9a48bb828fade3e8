#pragma once
// The oscilloscope's print preview (launched as dialog 449): the one landscape page shown
// maximised, titled IDS_CFormviewOsciListBar_str13, with the preview's own toolbar to zoom, set
// the page up, print and close. Every page the preview or the printer asks for is painted by
// the function it was given. Modal: the rest of the program takes no input while it shows.
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <functional>

class CDlgPrintPre : public QPrintPreviewDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 449;
  using PaintPage = std::function<void(QPrinter*)>;

  // printer must outlive the dialog.
  CDlgPrintPre(QPrinter* printer, PaintPage paint, QWidget* parent = nullptr);
};
