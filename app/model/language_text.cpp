/*
 * Loads the list of languages, selects one and serves its texts by key. LoadLanguageList fills the
 * list and leaves no language current, so SelectLanguage has to follow; it sets the file that
 * later reads use. Text lookups go through ReadText, which opens the profile by the current file
 * name at each call, so a switch takes effect with the next text fetched.
 */
#include "app/model/language_text.h"

#include "app/model/plain_name.h"
#include "app/model/settings.h"
#include "platform/profile.h"

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

std::vector<std::unique_ptr<tagLanguage>> g_LanguageList;
// Points into g_LanguageList without owning the entry, so it must be null before the list is
// cleared.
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

// Returns a copy made under the lock; the profile is read after the lock is released.
std::string CurrentLanguageFile() {
  std::lock_guard lock(g_languageFileMutex);
  return g_strLanguageFile;
}

std::string ReadText(const std::string& key, const std::string& def) {
  return ReadableText(platform::GetProfileString(CurrentLanguageFile(), kStringSection, key, def), kMaxText);
}

// Changes the letters A to Z only and leaves other bytes, such as those of UTF-8 characters, as
// they are.
std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The keys of the language list's section, looked up as the profile functions do (names compare
// case-insensitively, the first occurrence wins).
class ListSection {
 public:
  explicit ListSection(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // emplace ignores a key that is already present, which makes the first occurrence win.
    for (const auto& [key, value] : pairs) m_values.emplace(AsciiLower(key), value);
  }
  std::string Value(const std::string& key) const {
    auto it = m_values.find(AsciiLower(key));
    return it == m_values.end() ? std::string() : it->second;
  }
  // Ascending, each once: every n from 1 to count for which a key LAN_<n>_NAME, _FILE or _INDEX
  // exists.
  std::vector<int> EntryNumbers(int count) const {
    // The map is in text order, with lan_10 before lan_2; the set puts the numbers in numeric
    // order and merges the up to three keys of an entry.
    std::set<int> numbers;
    for (const auto& [key, value] : m_values) {
      int n = EntryNumber(key);
      if (n >= 1 && n <= count) numbers.insert(n);
    }
    return {numbers.begin(), numbers.end()};
  }

 private:
  // n of "lan_<n>_name|file|index" written as "%d" would write it; 0 for any other key.
  static int EntryNumber(std::string_view key) {
    constexpr std::string_view prefix = "lan_";
    if (key.substr(0, prefix.size()) != prefix) return 0;
    key.remove_prefix(prefix.size());
    std::size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
    // A leading zero is refused because the lookup builds its keys without one: "lan_01_name"
    // would never be found as entry 1. Ten digits at most keep stoll within range, and a value
    // above the int limit is turned into 0 below.
    if (digits == 0 || digits > 10 || key[0] == '0') return 0;
    const std::string_view suffix = key.substr(digits);
    if (suffix != "_name" && suffix != "_file" && suffix != "_index") return 0;
    const long long n = std::stoll(std::string(key.substr(0, digits)));
    return n > std::numeric_limits<int>::max() ? 0 : static_cast<int>(n);
  }

  std::map<std::string, std::string> m_values;
};

}  // namespace

std::vector<std::string> LoadLanguageList() {
  // Entries of an earlier load go first, so that loading again does not add them twice.
  FreeLanguageList();
  std::vector<std::string> refused;
  const std::string list = g_strAppDir + "Language/language.ini";
  const int count = platform::GetProfileInt(list, kListSection, "COUNT", 0);
  const ListSection section(platform::GetProfileSection(list, kListSection));
  // Only the numbers the file has keys for can give an entry; COUNT bounds them, and a COUNT
  // far beyond what the file holds costs nothing.
  for (int n : section.EntryNumbers(count)) {
    auto read = [&](const char* what) {
      return ReadableText(section.Value("LAN_" + std::to_string(n) + "_" + what), kMaxText);
    };
    auto entry = std::make_unique<tagLanguage>();
    // An entry without a name, file or code is skipped silently; only names that are not plain are
    // reported to the caller.
    if ((entry->name = read("NAME")).empty()) continue;
    if ((entry->file = read("FILE")).empty()) continue;
    if ((entry->index = read("INDEX")).empty()) continue;
    // Both become parts of file names, here and in the help file lookup, so a separator in them
    // could lead out of the intended folder.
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

// An empty request means the stored language, and only then are the title and version read as
// well. A code that no entry has falls back to the first entry, and the code actually chosen is
// written back to the settings.
void SelectLanguage(const std::string& requested) {
  std::string code = requested;
  if (code.empty()) {
    code = platform::GetProfileString(g_strSettingFile, SETTING_SECTION, "Language", "EN", 0);
    g_strSoftTitle =
        ReadableText(platform::GetProfileString(g_strSettingFile, SETTING_SECTION, "SoftTitle", ""), kMaxText);
    g_strSoftVersion =
        ReadableText(platform::GetProfileString(g_strSettingFile, SETTING_SECTION, "SoftVersion", ""), kMaxText);
  }
  // With an empty list the current language and its file stay as they were, and nothing is saved.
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

// A missing key gives the visible text "Not Found", not an empty one. Line breaks are replaced
// here, not in the dialog texts below.
std::string GetLangText(const std::string& key) {
  return ReplaceLineBreaks(ReadText(key, "Not Found"));
}

// Returns the first problem met, in the order unreadable, empty, missing keys; an empty result
// means none was found or no language is selected.
std::string LanguageFileProblem(std::initializer_list<const char*> requiredKeys) {
  if (!g_pCurLanguage) return {};
  const std::string file = CurrentLanguageFile();
  const std::string name = "\"Language/" + g_pCurLanguage->file + "\"";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0)
    return name + " is missing or cannot be read.";
  if (std::filesystem::file_size(file, ec) == 0) return name + " is empty.";
  std::string missing;
  for (const char* key : requiredKeys) {
    // With an empty default, a missing key and a key without text count alike. All such keys are
    // gathered into one message.
    if (!ReadText(key, "").empty()) continue;
    if (!missing.empty()) missing += ", ";
    missing += key;
  }
  if (!missing.empty()) return name + " holds no text for " + missing + " in section [String].";
  return {};
}

// Dialog 101 has the key "IDD101_Title". A missing key gives an empty text, so the caller can tell
// that there is no translation.
std::string GetDialogTitleText(int dialogId) { return ReadText("IDD" + std::to_string(dialogId) + "_Title", ""); }

// Control 5 of dialog 101 has the key "IDD101_5"; a missing one is empty here too.
std::string GetDialogControlText(int dialogId, int controlId) {
  return ReadText("IDD" + std::to_string(dialogId) + "_" + std::to_string(controlId), "");
}
