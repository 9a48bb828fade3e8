#pragma once
// What the main frame and the parameter transfers reach of each other without linking to each
// other: the comparison command, which the transfers install at start-up, and the showing of a
// drive's parameter editing view, which the main frame installs while it exists.
#include <functional>

class CMachine;
class QWidget;

using CompareDefaultsCommand = std::function<void(QWidget* parent, CMachine* drive)>;
void SetCompareDefaultsCommand(CompareDefaultsCommand command);
// Runs the comparison for the drive; nothing while none is installed or without a drive.
void RunCompareDefaultsCommand(QWidget* parent, CMachine* drive);

// The parameter window in front with its editing view, the drive current, its rows filled
// again and every group expanded.
using EditViewShower = std::function<void(CMachine* drive)>;
void SetEditViewShower(EditViewShower shower);
void ShowParameterEditView(CMachine* drive);
