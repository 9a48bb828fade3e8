// kelo-vantix: runs the start-up steps, the event loop and the shut-down steps in order.
#include "app/scope/osci_store.h"
#include "app/shell/KeloVantixApp.h"
#include "app/shell/shell_message.h"
#include "app/views/parameters/para_value_dialogs.h"
#include "app/views/parameters/param_doc_view.h"
#include "app/views/parameters/select_para_tab.h"
#include "app/views/control/ViewControl.h"
#include "app/views/scope/FormViewFrameOsci.h"
#include "app/views/control/param_transfer_dlgs.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
  InitOsciStore();
  RegisterParameterDocView();
  RegisterSelectParaTabView();
  RegisterParameterDialogs();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(WORKSPACE_MAKER);
  RegisterControlDocView();
  RegisterOsciDocView();
  InstallParamTransfer();

  if (!theApp.InitInstance(QCoreApplication::applicationDirPath().toStdString())) {
    theApp.ExitInstance();
    return 1;
  }
  // The start-up check ends the program as soon as it is up.
  if (ExitAfterStartup()) QTimer::singleShot(0, &app, &QCoreApplication::quit);
  int code = QApplication::exec();
  int exitCode = theApp.ExitInstance();
  return code != 0 ? code : exitCode;
}
