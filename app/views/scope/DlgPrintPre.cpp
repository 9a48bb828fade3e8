/*
 * Keeps the given paint function and calls it on each paint request with the printer Qt passes, so
 * it must bear repeated calls.
 */
#include "app/views/scope/DlgPrintPre.h"

#include "app/model/language_text.h"

CDlgPrintPre::CDlgPrintPre(QPrinter* printer, PaintPage paint, QWidget* parent)
    : QPrintPreviewDialog(printer, parent) {
  setObjectName("DlgPrintPre");
  setWindowTitle(QString::fromStdString(GetLangText("IDS_CFormviewOsciListBar_str13")));
  // Adds the maximised flag and keeps the other window states.
  setWindowState(windowState() | Qt::WindowMaximized);
  connect(this, &QPrintPreviewDialog::paintRequested, this, [paint = std::move(paint)](QPrinter* p) { paint(p); });
}
