/*
 * Holds two replaceable callbacks in function-local statics and forwards calls to them, doing
 * nothing while the drive is null or the callback is empty, so callers need not check whether the
 * other side is installed.
 */
#include "app/shell/transfer_commands.h"

#include <utility>

namespace {

CompareDefaultsCommand& CompareCommand() {
  static CompareDefaultsCommand command;
  return command;
}

EditViewShower& Shower() {
  static EditViewShower shower;
  return shower;
}

}  // namespace

void SetCompareDefaultsCommand(CompareDefaultsCommand command) { CompareCommand() = std::move(command); }

void RunCompareDefaultsCommand(QWidget* parent, CMachine* drive) {
  if (drive && CompareCommand()) CompareCommand()(parent, drive);
}

void SetEditViewShower(EditViewShower shower) { Shower() = std::move(shower); }

void ShowParameterEditView(CMachine* drive) {
  if (drive && Shower()) Shower()(drive);
}
