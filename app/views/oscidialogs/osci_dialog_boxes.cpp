/*
 * Wraps two Qt boxes as plain functions; each runs modally and returns once the user has closed
 * its box.
 */
#include "app/views/oscidialogs/osci_dialog_boxes.h"

#include <QColorDialog>
#include <QMessageBox>

#include "app/controls/treelist/TreeListColor.h"
#include "app/model/language_text.h"

bool ChooseOsciColour(QWidget* parent, COLORREF& colour) {
  const QColor chosen = QColorDialog::getColor(Qt::black, parent);
  // A cancelled chooser returns an invalid colour; the caller's colour then stays untouched.
  if (!chosen.isValid()) return false;
  colour = QColorToColorRef(chosen);
  return true;
}

void ShowOsciMessage(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(g_strSoftTitle), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.exec();
}
