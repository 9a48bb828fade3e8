#pragma once
// setting.ini beside the program: section "Setting" with the communication settings, the
// program title and version, the language and the splash keys, and section "Window" with the
// bottom pane's tabs. The communication settings live in memory from LoadSettings on; each
// writer changes one key and, for the time-outs and retry counts, pushes the new value into
// the tasks already queued in every link manager of that link kind.
#include <atomic>
#include <cstdint>
#include <string>

inline constexpr const char* SETTING_SECTION = "Setting";
inline constexpr const char* WINDOW_SECTION = "Window";

extern std::string g_strAppDir;       // the program's folder, with its trailing '/'
extern std::string g_strSettingFile;  // g_strAppDir + "setting.ini"
extern std::string g_strProjectPath;  // the open project file, empty when none

// The smallest time-out (ms) and attempt count the settings dialog offers: what a time-out or
// retry count that is missing, 0 or negative in setting.ini is taken as.
inline constexpr int kSmallestTimeOut = 1000;
inline constexpr int kSmallestRetry = 3;

// Read by drive threads and link callbacks without a lock.
extern std::atomic<int> g_nComTimeOut;
extern std::atomic<int> g_nEthTimeOut;
extern std::atomic<int> g_nComRetry;
extern std::atomic<int> g_nEthRetry;
extern std::atomic<bool> g_bRetryConnect;
extern std::atomic<int> g_nRetryTime;
extern std::atomic<int> g_nSaveTime;
extern std::atomic<int> g_nFunCodeTime;

// Sets g_strAppDir (a trailing '/' is added when missing) and g_strSettingFile.
void SetAppFolder(const std::string& folder);

void LoadSettings();
// A key of section "Setting": "Not Found" when missing, at most 1000 characters, every
// backslash-n turned into a line break.
std::string ReadSetting(const std::string& key);
// A key of section "Window", at most 1000 characters, def when missing.
std::string ReadWindowSetting(const std::string& key, const std::string& def);

void WriteComTimeOut(int ms);
void WriteEthTimeOut(int ms);
void WriteComRetry(int attempts);
void WriteEthRetry(int attempts);
void WriteRetryConnect(bool on);
void WriteRetryTime(int ms);
void WriteFunCodeTime(int seconds);

std::string GetProjectPath();

// What the task fields can hold: time-outs and periods 16 bits, attempt counts 8 bits. A
// larger setting means "as long (or as often) as possible", so it is clamped, never cut to its
// low bits; a negative one has no meaning and becomes 0.
std::uint16_t ClampTimeOut(int ms);
std::uint16_t ClampPeriod(int ms);
std::uint8_t ClampRetry(int attempts);
// FUNCODE-TIME as the period of the periodic parameter refresh: seconds times 1000, clamped
// to the 16-bit period field; 0 when the refresh is off (0 or negative).
std::uint16_t FunCodeRefreshPeriod();
// SAVE-TIME in milliseconds (never overflowing; a value below 1 s gives 1000).
int SaveTimeMs();
