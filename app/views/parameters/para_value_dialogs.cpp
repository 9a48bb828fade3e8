/*
 * Runs the radix and password dialogs modally over the active window and hands an accepted radix
 * word back to the caller. Registration puts one shared instance behind g_pParaValueDialogs and
 * gives the shell a factory that builds the find dialog.
 */
#include "app/views/parameters/para_value_dialogs.h"

#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/shell/find_dialog.h"
#include "app/shell/login_check.h"
#include "app/views/parameters/DlgFindCode.h"
#include "app/views/parameters/DlgHex.h"
#include "app/views/parameters/DlgSetPassWord.h"

#include <QApplication>

// newRaw is written only after the dialog was accepted; on false the caller's value stays as it
// was.
bool CParaValueDialogs::RunRadixDialog(CMachine& drive, int group, int index, std::uint16_t raw,
                                       std::uint16_t& newRaw) {
  const tagFunCode* code = ParaEntryOf(drive, group, index);
  if (!code || code->attribute >= 2) return false;
  CDlgHex dlg(QApplication::activeWindow());
  // The last argument packs the group above the low 16 bits: group 3, index 5 gives 0x30005.
  dlg.SetValue(raw, drive.GetModelName(), drive.GetVersion(), group << 16 | index);
  if (dlg.exec() != QDialog::Accepted) return false;
  newRaw = dlg.GetNewValue();
  return true;
}

void CParaValueDialogs::RunPasswordDialog(CMachine& drive) {
  QWidget* parent = QApplication::activeWindow();
  if (!PassLoginCheck(parent)) return;
  CDlgSetPassWord dlg(parent);
  dlg.m_pMachine = &drive;
  dlg.exec();
}

void RegisterParameterDialogs() {
  // Static, because the global pointer set below outlives this call.
  static CParaValueDialogs dialogs;
  g_pParaValueDialogs = &dialogs;
  SetFindDialogFactory([](QWidget* main) -> QWidget* {
    return new CDlgFindCode(main, [main] { BringEditingViewForward(main); });
  });
}
