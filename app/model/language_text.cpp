#include "app/model/language_text.h"

#include "app/model/plain_name.h"
#include "app/model/settings.h"
#include "platform/profile.h"

#include <mutex>

std::vector<std::unique_ptr<tagLanguage>> g_LanguageList;
tagLanguage* g_pCurLanguage = nullptr;
std::string g_strLanguageFile;
std::string g_strSoftTitle;
std::string g_strSoftVersion;

namespace {

constexpr std::size_t kMaxText = 1000;
constexpr const char* kListSection = "LNAGUAGE";
constexpr const char* kStringSection = "String";

// The file name is read by every thread that fetches a text and changes only on a language
// switch; a lock keeps a switch from tearing it.
std::mutex g_languageFileMutex;

std::string CurrentLanguageFile() {
  std::lock_guard lock(g_languageFileMutex);
  return g_strLanguageFile;
}

std::string ReadText(const std::string& key, const std::string& def) {
  return Utf8Prefix(platform::GetProfileString(CurrentLanguageFile(), kStringSection, key, def), kMaxText);
}

}  // namespace

std::vector<std::string> LoadLanguageList() {
  FreeLanguageList();
  std::vector<std::string> refused;
  const std::string list = g_strAppDir + "Language/language.ini";
  int count = platform::GetProfileInt(list, kListSection, "COUNT", 0);
  for (int n = 1; n <= count; ++n) {
    auto read = [&](const char* what) {
      std::string key = "LAN_" + std::to_string(n) + "_" + what;
      return Utf8Prefix(platform::GetProfileString(list, kListSection, key, ""), kMaxText);
    };
    auto entry = std::make_unique<tagLanguage>();
    if ((entry->name = read("NAME")).empty()) continue;
    if ((entry->file = read("FILE")).empty()) continue;
    if ((entry->index = read("INDEX")).empty()) continue;
    if (!IsPlainName(entry->file) || !IsPlainName(entry->index)) {
      refused.push_back("Language entry " + std::to_string(n) + " refused: file \"" + entry->file + "\" and code \"" +
                        entry->index + "\" must be plain names (letters, digits, _ - .).");
      continue;
    }
    g_LanguageList.push_back(std::move(entry));
  }
  g_pCurLanguage = nullptr;
  return refused;
}

void SelectLanguage(const std::string& requested) {
  std::string code = requested;
  if (code.empty()) {
    code = platform::GetProfileString(g_strSettingFile, SETTING_SECTION, "Language", "EN", 0);
    g_strSoftTitle = Utf8Prefix(platform::GetProfileString(g_strSettingFile, SETTING_SECTION, "SoftTitle", ""), kMaxText);
    g_strSoftVersion =
        Utf8Prefix(platform::GetProfileString(g_strSettingFile, SETTING_SECTION, "SoftVersion", ""), kMaxText);
  }
  if (g_LanguageList.empty()) return;
  tagLanguage* chosen = g_LanguageList.front().get();
  for (const auto& entry : g_LanguageList) {
    if (entry->index == code) {
      chosen = entry.get();
      break;
    }
  }
  g_pCurLanguage = chosen;
  platform::WriteProfileString(g_strSettingFile, SETTING_SECTION, "Language", chosen->index);
  std::lock_guard lock(g_languageFileMutex);
  g_strLanguageFile = g_strAppDir + "Language/" + chosen->file;
}

void FreeLanguageList() {
  g_pCurLanguage = nullptr;
  g_LanguageList.clear();
}

std::string GetLangText(const std::string& key) {
  return ReplaceLineBreaks(ReadText(key, "Not Found"));
}

std::string GetDialogTitleText(int dialogId) { return ReadText("IDD" + std::to_string(dialogId) + "_Title", ""); }

std::string GetDialogControlText(int dialogId, int controlId) {
  return ReadText("IDD" + std::to_string(dialogId) + "_" + std::to_string(controlId), "");
}
