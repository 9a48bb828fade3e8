/*
 * Registers a factory for the status pane's tab, so a view is built only when the factory is
 * called.
 */
#include "app/views/parameters/select_para_tab.h"

#include "app/shell/FormViewPane.h"
#include "app/views/parameters/FormViewSelectPara.h"

namespace {
constexpr int kSelectParaTab = 1;
}

void RegisterSelectParaTabView() {
  SetStatusTabViewFactory(kSelectParaTab, [] { return new CFormViewSelectPara; });
}
