#pragma once
// The one procedure by which a value the user gives a parameter becomes the drive's value: the
// text is checked against the parameter's kind and limits, brought into its display form,
// turned into the raw register word, stored in the drive object, written to the drive and
// recorded in the drive's modification records; the views that show the code then mark its
// value cell. The views only call this and paint what it answers. Everything here runs on the
// user-interface thread.
#include "app/model/model_tables.h"

#include <cstdint>
#include <string>

class CMachine;

// One commit: the drive it is for (never "whichever drive a view shows now"), the code, and
// the cell's texts before and after the edit.
struct tagValueCommit {
  CMachine* drive = nullptr;
  int group = -1;
  int index = -1;
  std::string newText;
  std::string oldText;
};

enum class enCommitResult {
  Invalid,      // refused by the check: the cell keeps its previous text, one drive message
  ByReference,  // a limit names another parameter: the drive object decides later
  Unchanged,    // the same value in another form: nothing stored, written or recorded
  Committed,    // stored, write queued, recorded, marked
  Refused,      // the write could not be queued: the value stored before is back, not recorded
};

struct tagCommitOutcome {
  enCommitResult result = enCommitResult::Invalid;
  std::string shownText;  // the display form the cell shows (Committed and Unchanged)
  std::uint16_t raw = 0;  // the raw value stored and written (Committed)
};

// The display form of a value text and its raw word, by the parameter's kind and scale.
struct tagValueForm {
  bool valid = false;
  std::string text;
  std::uint16_t raw = 0;
};

// Local time of the wall clock at epochMs as "%Y-%m-%d %H:%M:%S"; empty when the conversion
// yields nothing.
std::string FormatTimeStamp(std::int64_t epochMs);
// The same for the wall clock's now.
std::string FormatTimeStamp();

// The raw word of a value text in its display form: options the number in front of the colon,
// decimal codes (kinds 1 and 3) the number times |scale| rounded to the nearest whole number,
// hexadecimal codes the digits after "0x"; the low 16 bits are kept.
std::uint16_t RawFromValueText(const tagFunCode& code, const std::string& text);

// The display form of a typed text: decimal codes print the number with the scale's decimals
// (a whole number at scale +-1); a text that is not wholly a number is refused at scale +-1, an
// empty text always. Options and hexadecimal texts stay as given.
tagValueForm MakeValueForm(const tagFunCode& code, const std::string& text);

// The commit of a typed text (the views' end of edit): the check, then ApplyValueText. An
// invalid text posts WM_DRIVE_MESSAGE with ((group * 256 + index) << 16) | 0xFFFF.
tagCommitOutcome CommitValueText(const tagValueCommit& commit);

// The commit of a checked text (after the check, also when the drive object completes a check
// whose limits refer to other parameters): display form, comparison with the previous text,
// store, RecordModification, marks in the views that show the drive.
tagCommitOutcome ApplyValueText(const tagValueCommit& commit);

// Marks the code's value cell as committed in the group page, the editing view and the
// selected-parameters view, when drive is the current drive; other drives touch no view.
void MarkValueModified(const CMachine* drive, int group, int index);
