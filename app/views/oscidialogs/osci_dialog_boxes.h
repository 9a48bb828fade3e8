#pragma once
// The platform boxes the oscilloscope dialogs open: the colour chooser (black preselected) and an
// OK box with the program title.
#include <string>

#include "platform/wintypes.h"

class QWidget;

// False when the user cancelled.
bool ChooseOsciColour(QWidget* parent, COLORREF& colour);
void ShowOsciMessage(QWidget* parent, const std::string& text);
