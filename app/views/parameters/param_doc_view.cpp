/*
 * Registers a factory that builds a new pane on each call and ignores both strings it receives.
 */
#include "app/views/parameters/param_doc_view.h"

#include "app/shell/drive_dispatch.h"
#include "app/views/parameters/AllParaTabPane.h"

void RegisterParameterDocView() {
  SetDocViewFactory(enDocWindow::Param, [](const std::string&, const std::string&) { return new CAllParaTabPane; });
}
