/*
 * Holds the one registered factory in a function-local static, which is built on first use and so
 * is ready however early the registration comes.
 */
#include "app/shell/find_dialog.h"

namespace {
FindDialogFactory& Factory() {
  static FindDialogFactory factory;
  return factory;
}
}  // namespace

void SetFindDialogFactory(FindDialogFactory factory) { Factory() = std::move(factory); }

QWidget* MakeFindDialog(QWidget* mainWindow) { return Factory() ? Factory()(mainWindow) : nullptr; }
