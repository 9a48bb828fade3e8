#pragma once
// Qt's own texts (the standard buttons of the message boxes, the file and folder pickers) in the
// program's language, from the translations Qt ships (Debian: qt6-translations-l10n), so that a
// German box says "Ja"/"Nein" like the rest of it.
#include <string>

// The language code of the language list ("DE", "EN"), read as a language name. Replaces what
// an earlier call installed; false, with Qt's built-in English left, when Qt has no translation
// for it (or the code is empty).
bool InstallQtTranslations(const std::string& languageCode);
