#pragma once
// Language texts. Language/language.ini lists the languages (section "LNAGUAGE", spelled so);
// each language file holds its texts by key in section "String". Every lookup reads the file
// anew; a missing key gives "Not Found".
#include "app/model/text_format.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct tagLanguage {
  std::string name;   // shown in the language menu
  std::string file;   // the language file inside Language/
  std::string index;  // the language code, such as EN
  int menuId = 0;     // set by the main frame when it builds the language menu
};

// The language list in the order of the list file, and the current language (null until one
// is chosen). Owned here; the shell reads them.
extern std::vector<std::unique_ptr<tagLanguage>> g_LanguageList;
extern tagLanguage* g_pCurLanguage;
extern std::string g_strLanguageFile;  // g_strAppDir + "Language/" + the current file
extern std::string g_strSoftTitle;
extern std::string g_strSoftVersion;

// Reads Language/language.ini of g_strAppDir into the list (emptied first) and clears the
// current language. Entries with an empty name, file or code are dropped without a word; an
// entry whose file or code is not a plain name is refused, and its description is returned.
std::vector<std::string> LoadLanguageList();
// Chooses the language: an empty code takes Setting/Language (default "EN") and reads the
// program title and version. The first entry with the code, else the first entry, becomes
// current; its code is written back to setting.ini. An empty list changes nothing.
void SelectLanguage(const std::string& code);
void FreeLanguageList();

// Why the current language file cannot serve, as a fixed English text that names it (none of its
// texts can be read): missing or unreadable, empty, or without a text for one of the required
// keys. Empty when it serves, or when no language is current.
std::string LanguageFileProblem(std::initializer_list<const char*> requiredKeys);

// The text of key in the current language file (NUL ends it, bytes that are no UTF-8 show as
// U+FFFD, at most 1000 characters); "Not Found" when missing.
std::string GetLangText(const std::string& key);
// The language text of key with the arguments substituted by the safe formatter.
template <class... Args>
std::string FormatLangText(const std::string& key, Args&&... args) {
  return FormatText(GetLangText(key), {FmtArg(std::forward<Args>(args))...});
}

// The relabelling texts of a dialog: "IDD<dialog>_Title", and "IDD<dialog>_<control>" for each
// child control; the empty text when the key is missing or empty (the template's text stays).
// No line-break replacement here.
std::string GetDialogTitleText(int dialogId);
std::string GetDialogControlText(int dialogId, int controlId);
