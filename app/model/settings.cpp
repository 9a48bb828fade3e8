/*
 * Keeps the communication settings in atomics and in step with the settings file. SetAppFolder has
 * to run first, since it builds the file path that reads and writes use; LoadSettings then fills
 * the values in memory. A writer compares with memory and stops when nothing changed; otherwise
 * the value goes to memory, then to the file and, for time-outs and retry counts, on to the queued
 * tasks. Memory and file keep the number as given, and the clamp functions narrow it to the width
 * of a task field only when it is handed on.
 */
#include "app/model/settings.h"

#include "app/model/settings_push.h"
#include "app/model/text_format.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdlib>

std::string g_strAppDir;
std::string g_strSettingFile;
std::string g_strProjectPath;

// These start values equal what LoadSettings gives for missing keys. The plain numbers are written
// in both places, so change them together.
std::atomic<int> g_nComTimeOut{kSmallestTimeOut};
std::atomic<int> g_nEthTimeOut{kSmallestTimeOut};
std::atomic<int> g_nComRetry{kSmallestRetry};
std::atomic<int> g_nEthRetry{kSmallestRetry};
std::atomic<bool> g_bRetryConnect{true};
std::atomic<int> g_nRetryTime{300000};
std::atomic<int> g_nSaveTime{30};
std::atomic<int> g_nFunCodeTime{5};

namespace {

constexpr std::size_t kMaxText = 1000;
// Handed to the profile function as the default, so a key whose stored text is exactly this also
// counts as missing.
constexpr const char* kNotFound = "Not Found";

// The decimal conversion of the profile functions: leading blanks, a sign, digits.
// A number beyond the int range reads as the nearest int.
int ToInt(const std::string& text) {
  // strtoll stops at the ends of its own range, so even an overlong number reaches the clamp with
  // the right sign. "12ab" gives 12, and text without a leading number gives 0 rather than the
  // caller's default.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

int LoadInt(const char* key, int def) {
  std::string text = ReadSetting(key);
  return text == kNotFound ? def : ToInt(text);
}

// A link manager refuses every task whose time-out or attempt count is 0, so a time-out or
// retry count that is missing, 0 or negative would keep every drive silent: such a value means
// the smallest one the settings dialog offers.
int LoadLinkSetting(const char* key, int smallest) {
  // The default 0 sends a missing key down the same path as a stored 0. Positive values pass
  // unchanged, even below smallest: with smallest 1000, 200 stays 200 and -5 becomes 1000. The
  // file is not rewritten.
  const int value = LoadInt(key, 0);
  return value > 0 ? value : smallest;
}

void WriteInt(const char* key, int value) {
  platform::WriteProfileString(g_strSettingFile, SETTING_SECTION, key, std::to_string(value));
}

// The common shape of the four pushed writers: nothing when unchanged, else memory, file, push.
void WritePushed(std::atomic<int>& var, int value, const char* key, enTaskSettingField field, bool serial) {
  if (var.load() == value) return;
  var = value;
  WriteInt(key, value);
  // Only the pushed value is clamped: a time-out of 70000 is saved as 70000 and pushed as 65535,
  // and 300 attempts are pushed as 255.
  std::uint16_t pushed = field == enTaskSettingField::TimeOut ? ClampTimeOut(value) : ClampRetry(value);
  PushTaskSetting(field, pushed, serial);
}

void WritePlain(std::atomic<int>& var, int value, const char* key) {
  if (var.load() == value) return;
  var = value;
  WriteInt(key, value);
}

}  // namespace

void SetAppFolder(const std::string& folder) {
  g_strAppDir = folder;
  // The test for empty must come first, because back() is undefined on an empty string.
  if (g_strAppDir.empty() || g_strAppDir.back() != '/') g_strAppDir += '/';
  g_strSettingFile = g_strAppDir + "setting.ini";
}

std::string ReadSetting(const std::string& key) {
  std::string text = platform::GetProfileString(g_strSettingFile, SETTING_SECTION, key, kNotFound);
  return ReplaceLineBreaks(Utf8Prefix(text, kMaxText));
}

std::string ReadWindowSetting(const std::string& key, const std::string& def) {
  return Utf8Prefix(platform::GetProfileString(g_strSettingFile, WINDOW_SECTION, key, def), kMaxText);
}

// Assigns the variables directly instead of calling the writers, so loading neither writes the
// file nor pushes into queued tasks.
void LoadSettings() {
  g_nComTimeOut = LoadLinkSetting("COM-TIME_OUT", kSmallestTimeOut);
  g_nEthTimeOut = LoadLinkSetting("ETH-TIME_OUT", kSmallestTimeOut);
  g_nComRetry = LoadLinkSetting("COM-RETRY", kSmallestRetry);
  g_nEthRetry = LoadLinkSetting("ETH-RETRY", kSmallestRetry);
  g_nRetryTime = LoadInt("RETRY-TIME", 300000);
  g_nSaveTime = LoadInt("SAVE-TIME", 30);
  g_nFunCodeTime = LoadInt("FUNCODE-TIME", 5);
  // Only the exact text FALSE switches this off; a missing key or other text leaves it on.
  g_bRetryConnect = ReadSetting("RETRY-CONNECT") != "FALSE";
  ApplyLinkSettings(ReadSetting("ETH-BIND"), g_strSettingFile);
}

void WriteComTimeOut(int ms) { WritePushed(g_nComTimeOut, ms, "COM-TIME_OUT", enTaskSettingField::TimeOut, true); }
void WriteEthTimeOut(int ms) { WritePushed(g_nEthTimeOut, ms, "ETH-TIME_OUT", enTaskSettingField::TimeOut, false); }
void WriteComRetry(int n) { WritePushed(g_nComRetry, n, "COM-RETRY", enTaskSettingField::Attempts, true); }
void WriteEthRetry(int n) { WritePushed(g_nEthRetry, n, "ETH-RETRY", enTaskSettingField::Attempts, false); }
void WriteRetryTime(int ms) { WritePlain(g_nRetryTime, ms, "RETRY-TIME"); }
void WriteFunCodeTime(int s) { WritePlain(g_nFunCodeTime, s, "FUNCODE-TIME"); }

void WriteRetryConnect(bool on) {
  if (g_bRetryConnect.load() == on) return;
  g_bRetryConnect = on;
  platform::WriteProfileString(g_strSettingFile, SETTING_SECTION, "RETRY-CONNECT", on ? "TRUE" : "FALSE");
}

std::string GetProjectPath() { return g_strProjectPath; }

// Clamping has to precede the narrowing cast, which would turn 65536 into 0.
std::uint16_t ClampTimeOut(int ms) { return static_cast<std::uint16_t>(std::clamp(ms, 0, 65535)); }
std::uint16_t ClampPeriod(int ms) { return static_cast<std::uint16_t>(std::clamp(ms, 0, 65535)); }
std::uint8_t ClampRetry(int attempts) { return static_cast<std::uint8_t>(std::clamp(attempts, 0, 255)); }

std::uint16_t FunCodeRefreshPeriod() {
  // Widened before the multiplication, which could overflow an int. 65 s gives 65000, while 66 s
  // would be 66000 and is held at 65535.
  long long ms = static_cast<long long>(g_nFunCodeTime.load()) * 1000;
  return ms <= 0 ? 0 : static_cast<std::uint16_t>(std::min<long long>(ms, 65535));
}

int SaveTimeMs() {
  long long ms = static_cast<long long>(g_nSaveTime.load()) * 1000;
  // The lower bound keeps 0 or a negative setting from giving a zero interval; from 2147484 s
  // upwards the result stays at the largest int.
  return static_cast<int>(std::clamp<long long>(ms, 1000, 2147483647LL));
}
