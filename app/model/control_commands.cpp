/*
 * Carries out the control panel's commands on a list of ticked drives. Each command first passes
 * its own check, which may ask, refuse with a message or let it through, and then writes a
 * register drive by drive. The returned counts cover writes that were accepted for queuing, not
 * confirmed by the drive. Run and jog share one guard and one write routine and differ only in how
 * they treat a mixed list. The functions keep no state of their own between calls.
 */
#include "app/model/control_commands.h"

#include "app/model/control_panel.h"
#include "app/model/drive_list.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/model_tables.h"
#include "app/model/param_values.h"

namespace {

void Tell(const tagControlPrompts& prompts, const char* key) {
  if (prompts.tell) prompts.tell(GetLangText(key));
}

bool Ask(const tagControlPrompts& prompts, const char* key) {
  // Without an ask callback the answer is No, so a command that needs consent is not sent.
  return prompts.ask && prompts.ask(GetLangText(key));
}

int WriteEach(const std::vector<CMachine*>& ticked, int reg, std::uint16_t value) {
  int queued = 0;
  for (CMachine* d : ticked)
    if (d && d->WriteRegister(reg, value)) ++queued;
  return queued;
}

// The jog and cabinet guards: refused with a message unless every ticked drive is online.
bool PassesWithoutQuestion(const std::vector<CMachine*>& ticked, const char* severalKey,
                           const tagControlPrompts& prompts) {
  // Ask and Refuse both end in a refusal here; the number of ticked drives only selects the
  // message.
  if (RunCommandGuard(ticked) == enRunGuard::Write) return true;
  Tell(prompts, ticked.size() >= 2 ? severalKey : "IDS_CViewControl_str21");
  return false;
}

}  // namespace

bool AreCheckedOnline(const std::vector<CMachine*>& ticked) {
  for (const CMachine* d : ticked)
    if (!d || d->m_connState.load() != kConnOnline) return false;
  return true;
}

enRunGuard RunCommandGuard(const std::vector<CMachine*>& ticked) {
  if (AreCheckedOnline(ticked)) return enRunGuard::Write;
  return ticked.size() >= 2 ? enRunGuard::Ask : enRunGuard::Refuse;
}

int WriteControlCode(const std::vector<CMachine*>& ticked, int code) {
  int queued = 0;
  for (CMachine* d : ticked) {
    if (!d || !d->m_pListItem) continue;
    // The register comes from each drive's own list item, so one call may write different
    // addresses; a drive without an item is skipped and not counted.
    if (d->WriteRegister(d->m_pListItem->controlRegister, static_cast<std::uint16_t>(code))) ++queued;
  }
  return queued;
}

int SendRunCommand(const std::vector<CMachine*>& ticked, int code, const tagControlPrompts& prompts) {
  switch (RunCommandGuard(ticked)) {
    case enRunGuard::Ask:
      if (!Ask(prompts, "IDS_CViewControl_str3")) return 0;
      break;
    case enRunGuard::Refuse:
      Tell(prompts, "IDS_CViewControl_str21");
      return 0;
    case enRunGuard::Write:
      break;
  }
  // After a Yes the code goes to every ticked drive, including those that are not online;
  // WriteRegister decides which of them count.
  return WriteControlCode(ticked, code);
}

int StartJog(const std::vector<CMachine*>& ticked, int code, const tagControlPrompts& prompts) {
  if (!PassesWithoutQuestion(ticked, "IDS_CViewControl_str20", prompts)) return 0;
  return WriteControlCode(ticked, code);
}

int JogClick(const std::vector<CMachine*>& ticked, int code, const tagControlPrompts& prompts) {
  const int started = StartJog(ticked, code, prompts);
  // The stop code is written even when the guard refused the jog. Both rounds are added up, so two
  // drives that accept everything give 4.
  return started + StopJog(ticked);
}

int StopJog(const std::vector<CMachine*>& ticked) { return WriteControlCode(ticked, kJogStopCode); }

int SendCabinetCommand(const std::vector<CMachine*>& ticked, int cabinet, int cabinetCode,
                       const tagControlPrompts& prompts) {
  // Must come before the other checks: an empty list passes AreCheckedOnline, and without a chosen
  // cabinet it would raise a message.
  if (ticked.empty()) return 0;
  if (cabinet < 0) {
    Tell(prompts, "IDS_CViewControl_str22");
    return 0;
  }
  if (!AreCheckedOnline(ticked)) {
    Tell(prompts, "IDS_CViewControl_str21");
    return 0;
  }
  return WriteEach(ticked, kCabinetRegister, CabinetCommandValue(cabinet, cabinetCode));
}

bool SendControlChannel(const std::vector<CMachine*>& ticked, CMachine* shown, int value,
                        const tagControlPrompts& prompts) {
  // Leaves silently unless the shown drive is the single ticked one, so the value cannot reach a
  // drive the panel is not showing.
  if (!shown || shown->GetModelName() != "ZQ5500" || ticked.size() != 1 || ticked.front() != shown) return false;
  if (value < 0) {
    Tell(prompts, "IDS_CViewControl_str23");
    return false;
  }
  return shown->WriteRegister(kControlChannelRegister, static_cast<std::uint16_t>(value));
}

int SendReferenceValue(const std::vector<CMachine*>& ticked, int codeIndex, const std::string& labelText,
                       const tagControlPrompts& prompts) {
  if (labelText.empty()) {
    Tell(prompts, "IDS_CViewControl_str11");
    return 0;
  }
  if (codeIndex < 0) return 0;
  // Parsed once for all drives; the conversion to a raw value happens per drive below, because
  // each model brings its own code entry.
  const double value = TextToDouble(labelText);
  int sent = 0;
  for (CMachine* d : ticked) {
    const tagFunCode* code = d ? ReferenceCode(*d, codeIndex) : nullptr;
    const int reg = code ? ReferenceRegister(*d, *code) : -1;
    if (!code || reg < 0) {
      // A drive that fails gets its message and the loop goes on, so the remaining drives are
      // still written.
      Tell(prompts, "IDS_CMachine_str27");
      continue;
    }
    // The check finds a special code by its serial-column register, whatever the link.
    const tagLimitValue check = CheckParaValue(-1, ReferenceCheckText(*code, labelText), d->GetModelName(),
                                               d->GetVersion(), code->comRegister, -1);
    if (!check.valid) {
      Tell(prompts, "IDS_CMachine_str27");
      continue;
    }
    // This branch hands the value over together with its check and counts it as sent at once,
    // before any outcome is known.
    if (check.byReference) {
      d->WriteWithRefLimits(check);
      ++sent;
      continue;
    }
    if (d->WriteRegister(reg, ReferenceRawValue(*code, value))) ++sent;
  }
  return sent;
}

void ConnectDrives(const std::vector<CMachine*>& ticked) {
  for (CMachine* d : ticked) {
    if (!d) continue;
    const tagConverterInfo entry = DriveEntry(d);
    // Entries of any other link kind are passed over without a message and keep their present
    // connection state.
    if (entry.linkKind == kLinkSerial || entry.linkKind == kLinkEthernet) ConnectMachine(d, entry);
  }
}

void DisconnectDrives(const std::vector<CMachine*>& ticked) {
  for (CMachine* d : ticked)
    if (d) d->Disconnect();
}
