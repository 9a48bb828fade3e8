#pragma once
// The modeless find dialog of the function codes belongs to the parameter views, which register
// at start-up how it is made; the main frame keeps the one dialog that is open.
#include <functional>

class QWidget;

// Makes the dialog as a child of the main window; null when it cannot be made.
using FindDialogFactory = std::function<QWidget*(QWidget* mainWindow)>;
void SetFindDialogFactory(FindDialogFactory factory);
// Null while no factory is registered.
QWidget* MakeFindDialog(QWidget* mainWindow);
