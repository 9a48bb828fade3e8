#pragma once
// The value dialogs the parameter lists open through g_pParaValueDialogs: the radix dialog for
// a code that may be written, and the drive password dialog after the program login. The
// parameter views register them, with the find dialog, at start-up.
#include "app/model/para_edit_commands.h"

class CParaValueDialogs : public IParaValueDialogs {
 public:
  // Nothing opens for a code that may not be written (false).
  bool RunRadixDialog(CMachine& drive, int group, int index, std::uint16_t raw, std::uint16_t& newRaw) override;
  void RunPasswordDialog(CMachine& drive) override;
};

// Installs the value dialogs in g_pParaValueDialogs and the find dialog's factory.
void RegisterParameterDialogs();
