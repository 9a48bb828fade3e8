#pragma once
// The program login that protected commands ask for: while nobody has logged in, the question
// IDS_CDlgLoading_str3 and then the login dialog. True when the command may go on.
class QWidget;

bool PassLoginCheck(QWidget* parent);
