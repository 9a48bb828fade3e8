/*
 * Carries out what the parameter editing view asks of a drive: reads behind a connection check,
 * the choice of dialog for a value, commits and marks. A commit stores the word first, formats it
 * back from the drive and then records it, and a failed recording undoes the store. A missing
 * drive, code or view ends in a refusal or a skipped step.
 */
#include "app/model/para_edit_commands.h"

#include "app/model/drive_link_port.h"
#include "app/model/drive_messages.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/view_services.h"

#include <cstdlib>

IParaValueDialogs* g_pParaValueDialogs = nullptr;

bool CanReadParameters(const CMachine* drive) {
  if (!drive || drive->m_connState.load() != kConnOnline) return false;
  // Loaded once into a local, so the null test and the state query use the same pointer.
  CCommuManage* manager = drive->m_pManager.load();
  return manager && GetDriveLinkPort().CommuState(manager) == CommuState_Connected;
}

bool ReadParameters(CMachine* drive, int group) {
  if (!drive) return false;
  if (!CanReadParameters(drive)) {
    PostMessageBoxText(GetLangText("IDS_CFormViewMould_str12"));
    return false;
  }
  return group < 0 ? drive->ReadAllParas() : drive->ReadGroup(group, 0);
}

bool CanOpenRadixDialog(const tagFunCode& code) {
  return std::abs(static_cast<int>(code.scale)) == 1 && code.attribute != 2 && (code.kind == 1 || code.kind == 2);
}

enValueDialog ValueDialogOfCode(const CMachine& drive, int group, int index) {
  const tagFunCode* code = ParaEntryOf(drive, group, index);
  if (!code) return enValueDialog::None;
  // Tested before the password, so a writable hexadecimal code gets the radix dialog even if it is
  // the password code too.
  if (code->kind == 2 && code->attribute != 2) return enValueDialog::Radix;
  // Group 5, index 3 packs to 5 * 256 + 3 = 1283.
  if (drive.m_pListItem && drive.m_pListItem->passwordPara == group * 256 + index) return enValueDialog::Password;
  return enValueDialog::None;
}

tagCommitOutcome CommitRawValue(CMachine* drive, int group, int index, std::uint16_t raw, const std::string& oldText) {
  tagCommitOutcome out;
  if (!drive || !ParaEntryOf(*drive, group, index)) return out;
  out.raw = raw;
  if (drive->m_paraValue[group][index].load() == raw) {
    out.result = enCommitResult::Unchanged;
    out.shownText = oldText;
    return out;
  }
  const std::string time = FormatTimeStamp();
  drive->StoreParaValue(group, index, raw);
  // FormatParaValue is given no raw value, so it has to run after the store to show the new word.
  out.shownText = drive->FormatParaValue(group, index);
  // A negative result refuses the commit. The outcome then still carries the rejected word and its
  // text, so callers must look at result first.
  if (RecordModification(drive, {FormatParaCode(group, index), out.shownText, oldText, time}) < 0) {
    drive->RestoreStoredValue(group, index);
    PostDriveMessage(drive, WM_DRIVE_MESSAGE, InvalidValueLParam(group, index));
    out.result = enCommitResult::Refused;
    return out;
  }
  out.result = enCommitResult::Committed;
  return out;
}

void SetCodeMarked(int group, int index, bool marked) {
  IFormViewMould* page = g_pAllParaTabPane ? g_pAllParaTabPane->GetGroupPage(group) : nullptr;
  if (marked) {
    if (g_pFormViewSelectPara) g_pFormViewSelectPara->AddSelectedParam(group, index);
    if (page) page->CheckCode(index);
  } else {
    if (g_pFormViewSelectPara) g_pFormViewSelectPara->RemoveSelectedParam(group, index);
    if (page) page->UncheckCode(index);
  }
}
