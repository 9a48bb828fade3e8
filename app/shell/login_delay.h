#pragma once
// The login delay as the password dialogs show it: after a wrong entry OK stays disabled until
// the delay is over.
class QPushButton;
class QWidget;

void HoldOkForLoginDelay(QPushButton* ok);
// True (with OK held) while the delay of an earlier wrong entry runs.
bool WaitingForLoginDelay(QPushButton* ok);
// A wrong password: starts the next delay, shows the text of the key and holds OK.
void RefuseWrongPassword(QWidget* dialog, QPushButton* ok, const char* key);
