#pragma once
// The colour settings file "OsciColorSet.ocst" beside the project file: the chart's five colours,
// whether long recordings are saved in segments, and the folder they go to.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/scope/settings/settings_file.h"

namespace osci_settings {

inline constexpr char kColorSetFileName[] = "OsciColorSet.ocst";
inline constexpr char kColorSetMagic[] = "KELOOsciColorSet20140731";

struct tagOsciColorSet {
  std::uint32_t crBackground = 0xFFFFFF;
  std::uint32_t crSurround = 0xE6E6E6;
  std::uint32_t crFont = 0x000000;
  std::uint32_t crRuler = 0xFF0000;
  std::uint32_t crGrid = 0xC8C8C8;
  std::int32_t bAutoSave = 0;
  std::string strSaveDir;  // UTF-8
};

// The stored bytes; false for a folder the line format cannot hold (a line break in it).
bool EncodeColorSet(const tagOsciColorSet& s, std::string& out);
// False (out untouched) unless the bytes are a whole colour settings file.
bool DecodeColorSet(std::string_view stored, tagOsciColorSet& out);

enReadResult ReadColorSetFile(const std::string& path, tagOsciColorSet& out);
bool WriteColorSetFile(const std::string& path, const tagOsciColorSet& s);

// The globals the dialog and the chart use.
tagOsciColorSet CurrentColorSet();
void ApplyColorSet(const tagOsciColorSet& s);

// The auto-save folder to use: the one read from the file when it is an existing folder, else
// the project folder; fromFile tells the dialog which it is.
std::string ChooseAutoSaveDir(const std::string& stored, const std::string& projectFolder, bool& fromFile);

// What the view does when it is created: the file beside the project file into the globals, the
// defaults (and the project folder) when it is missing or refused. Returns what was read.
enReadResult LoadColorSetGlobals(const std::string& projectPath, bool& dirFromFile);

}  // namespace osci_settings
