/*
 * Checks that a dialog's caption and its children's texts are replaced from the loaded language,
 * under keys made of the dialog's number and each child's number property. A test creates the
 * application object, loads a language, builds the widgets and then calls TranslateDialog. Where a
 * key is missing or empty, the widget keeps the text it has.
 */
#include "app/controls/translate_dialog.h"
#include "model_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using TranslateDialogTest = ModelFolderTest;

QApplication& App() {
  // QApplication keeps references to argc and argv, so they are static like the object itself. A
  // process may hold only one, and it must exist before the first widget.
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

template <class W>
W* Numbered(QWidget* parent, int id, const QString& text) {
  auto* w = new W(text, parent);
  w->setProperty(kCtrlIdProperty, id);
  // The parent needs its layout by now, or this dereferences null; the group box below gets one
  // before its child is added.
  parent->layout()->addWidget(w);
  return w;
}

TEST_F(TranslateDialogTest, RelabelsNumberedChildrenFromTheDialogsKeys) {
  App();
  // The size check below fails if the text is cut anywhere short of 700 characters.
  std::string long700(700, 'x');
  UseLanguage("IDD425_Title=Drive search\nIDD425_1=OK \\n go\nIDD425_2=\nIDD425_1202=" + long700 +
              "\nIDD425_1300=Options\nIDD425_1301=Tick\nIDD425_9=never\n");
  QDialog dialog;
  new QVBoxLayout(&dialog);
  dialog.setWindowTitle("template caption");
  auto* ok = Numbered<QPushButton>(&dialog, 1, "OK");
  auto* cancel = Numbered<QPushButton>(&dialog, 2, "Cancel");
  auto* label = Numbered<QLabel>(&dialog, 1202, "hint");
  auto* box = Numbered<QGroupBox>(&dialog, 1300, "group");
  box->setLayout(new QVBoxLayout);
  auto* tick = Numbered<QCheckBox>(box, 1301, "tick");  // nested inside the group box
  auto* missing = Numbered<QLabel>(&dialog, 77, "stays");
  auto* plain = new QLabel("no id", &dialog);  // not numbered: never touched

  TranslateDialog(&dialog, 425);
  EXPECT_EQ(dialog.windowTitle(), "Drive search");
  EXPECT_EQ(ok->text(), "OK \\n go");  // no line breaks in dialogs
  EXPECT_EQ(cancel->text(), "Cancel");  // empty key: the template's text
  EXPECT_EQ(label->text().size(), 700);
  EXPECT_EQ(box->title(), "Options");
  EXPECT_EQ(tick->text(), "Tick");
  EXPECT_EQ(missing->text(), "stays");
  EXPECT_EQ(plain->text(), "no id");
  EXPECT_EQ(dialog.property(kDialogIdProperty).toInt(), 425);

  // Again from the number the dialog carries, after a language change.
  UseLanguage("IDD425_Title=Suche\nIDD425_1=Gut\n");
  TranslateDialog(&dialog);
  EXPECT_EQ(dialog.windowTitle(), "Suche");
  EXPECT_EQ(ok->text(), "Gut");
  // The second language has no key for 1300, so the earlier translation stays; the template's
  // "group" does not come back.
  EXPECT_EQ(box->title(), "Options");
}

TEST_F(TranslateDialogTest, NoKeysLeaveTheTemplate) {
  App();
  UseLanguage("");
  QDialog dialog;
  new QVBoxLayout(&dialog);
  dialog.setWindowTitle("caption");
  auto* edit = new QLineEdit("typed", &dialog);
  edit->setProperty(kCtrlIdProperty, 1000);
  TranslateDialog(&dialog, 100);
  EXPECT_EQ(dialog.windowTitle(), "caption");
  EXPECT_EQ(edit->text(), "typed");
  QWidget unnumbered;
  TranslateDialog(&unnumbered);  // carries no number: nothing happens
  // There is nothing to compare here: the test passes if a null dialog returns without a crash.
  TranslateDialog(nullptr, 1);
}

}  // namespace
