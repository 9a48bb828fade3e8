#pragma once
// The commands of the parameter editing view that decide something: whether a read may be
// queued (and the reads themselves), which dialog a double click on a value opens, the commit of
// a value the radix dialog returns, and the marks set from the view's first column. The view
// calls these and paints what they answer.
#include "app/model/model_tables.h"
#include "app/model/value_commit.h"

#include <cstdint>
#include <string>

class CMachine;

// Reads are queued only for a bound drive that is online on a connected link.
bool CanReadParameters(const CMachine* drive);
// Reads one group (group >= 0) or every group but the hidden one (group -1). A drive that may
// not be read gets the message of IDS_CFormViewMould_str12 and nothing is queued; false then.
bool ReadParameters(CMachine* drive, int group);

// The radix dialog is offered for a writable code of scale 1 that is decimal or hexadecimal.
bool CanOpenRadixDialog(const tagFunCode& code);

enum class enValueDialog { None, Radix, Password };
// What a double click on the value cell of code (group, index) opens: the radix dialog for a
// writable hexadecimal code, the password dialog for the code the model names as its password.
enValueDialog ValueDialogOfCode(const CMachine& drive, int group, int index);

// The value dialogs the editing view opens (the dialogs live with the other value dialogs; tests
// put fakes here).
class IParaValueDialogs {
 public:
  virtual ~IParaValueDialogs() = default;
  // Runs the radix dialog for the code's raw value; true with the new raw value on OK.
  virtual bool RunRadixDialog(CMachine& drive, int group, int index, std::uint16_t raw, std::uint16_t& newRaw) = 0;
  virtual void RunPasswordDialog(CMachine& drive) = 0;
};
extern IParaValueDialogs* g_pParaValueDialogs;

// The commit of a raw value from the radix dialog: nothing for the stored value; otherwise
// stored, written and recorded with the value text of the stored word (the caller marks only
// its own cell). A write that cannot be queued puts the replaced value back (Refused).
tagCommitOutcome CommitRawValue(CMachine* drive, int group, int index, std::uint16_t raw, const std::string& oldText);

// A code marked or unmarked in the editing view: the selected-parameters view adds or removes
// it and the group page ticks or clears its check box.
void SetCodeMarked(int group, int index, bool marked);
