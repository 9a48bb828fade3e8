/*
 * Looks up a dialog's title and the texts of its numbered child widgets by id and writes them into
 * the widgets. An empty lookup leaves the present text alone. The id is stored on the dialog,
 * which lets the one-argument overload repeat the work later.
 */
#include "app/controls/translate_dialog.h"

#include "app/model/language_text.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

void SetControlText(QWidget* w, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    // Other classes are reached through a Qt property named text, if they have one.
    box->setTitle(text);
  } else if (w->metaObject()->indexOfProperty("text") >= 0) {
    w->setProperty("text", text);
  } else {
    w->setWindowTitle(text);
  }
}

}  // namespace

void TranslateDialog(QWidget* dialog, int dialogId) {
  if (!dialog) return;
  dialog->setProperty(kDialogIdProperty, dialogId);
  std::string title = GetDialogTitleText(dialogId);
  if (!title.empty()) dialog->setWindowTitle(QString::fromStdString(title));
  // Every numbered widget, nested ones included, in creation order.
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    QVariant id = child->property(kCtrlIdProperty);
    bool ok = false;
    int controlId = id.toInt(&ok);
    if (!id.isValid() || !ok) continue;
    std::string text = GetDialogControlText(dialogId, controlId);
    if (!text.empty()) SetControlText(child, QString::fromStdString(text));
  }
}

void TranslateDialog(QWidget* dialog) {
  if (!dialog) return;
  bool ok = false;
  // Without a stored id the conversion sets ok to false and nothing is translated.
  int id = dialog->property(kDialogIdProperty).toInt(&ok);
  if (ok) TranslateDialog(dialog, id);
}
