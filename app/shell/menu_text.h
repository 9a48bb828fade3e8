#pragma once
// Menu and button labels carry mnemonics ("&New project...", "D&isconnect all drives",
// "Exit(&X)"). Where the same text is shown as it stands (a tooltip, a status prompt, a window
// title, a list entry) the marks go.
#include <QString>

// "&&" gives "&", any other "&" goes and leaves the letter it marked; a mnemonic in brackets
// after the text ("Exit(&X)") goes whole.
QString StripMnemonics(const QString& label);
