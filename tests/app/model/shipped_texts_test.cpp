// Every language key the program asks for has a text in every shipped language file: the keys
// written out in the sources of app/ (comments left aside), and the keys the code builds from
// its own lists. A missing key shows "Not Found" or an empty caption to the user.
#include "app/model/control_panel.h"
#include "model_fixture.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The string literals of a C++ source, comments skipped.
std::vector<std::string> StringLiterals(const std::string& s) {
  std::vector<std::string> out;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (s[i] == '"' || s[i] == '\'') {
      const char quote = s[i];
      std::size_t j = i + 1;
      while (j < n && s[j] != quote) j += s[j] == '\\' ? 2 : 1;
      if (quote == '"') out.push_back(s.substr(i + 1, j - i - 1));
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

TEST(StringLiteralScan, SkipsCommentsAndCharactersAndKeepsEscapes) {
  const std::string source =
      "// GetLangText(\"IDS_InLineComment\")\n"
      "/* \"IDS_InBlockComment\" */ f(\"IDS_A_str1\", '\"', \"x\\\"y\"); // \"IDS_After\"\n"
      "g(\"a//b\", \"IDD405_Title\");";
  EXPECT_EQ(StringLiterals(source), (std::vector<std::string>{"IDS_A_str1", "x\\\"y", "a//b", "IDD405_Title"}));
}

// A literal that is a whole key: "IDS_..." (not a prefix that a number is appended to),
// "IDD<template>_Title" or "IDD<template>_<control>", or "<Class>_<number>".
bool IsWholeKey(const std::string& literal) {
  static const std::regex key(R"(IDS_\w*[A-Za-z0-9]|IDD\d+_(Title|\d+)|C[A-Z][A-Za-z]*_\d+)");
  static const std::regex prefix(R"(.*_str)");
  return std::regex_match(literal, key) && !std::regex_match(literal, prefix);
}

TEST(StringLiteralScan, TellsWholeKeysFromPrefixes) {
  for (const char* whole : {"IDS_CTrend_str6", "IDS_OSC_TOOL_RUN_Str", "IDD406_1170", "IDD405_Title", "CDlgColorSet_103"})
    EXPECT_TRUE(IsWholeKey(whole)) << whole;
  for (const char* other : {"IDS_CMachine_str", "IDD326_", "IDS_OSC_TOOL_", "IDD", "ZQ850", "Group P18", "CH_1x"})
    EXPECT_FALSE(IsWholeKey(other)) << other;
}

class ShippedTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path language = ShippedDataDir() / "Language";
    const std::string list = (language / "language.ini").string();
    const int count = platform::GetProfileInt(list, "LNAGUAGE", "COUNT", 0);
    ASSERT_GT(count, 0) << list;
    for (int n = 1; n <= count; ++n) {
      const std::string file = platform::GetProfileString(list, "LNAGUAGE", "LAN_" + std::to_string(n) + "_FILE", "");
      ASSERT_FALSE(file.empty()) << list << " entry " << n;
      ASSERT_TRUE(fs::is_regular_file(language / file)) << file;
      files.push_back((language / file).string());
    }
  }
  // Fails once for each language file that lacks the key, naming where the code asks for it.
  void ExpectEverywhere(const std::string& key, const std::string& askedBy) {
    for (const std::string& file : files)
      EXPECT_NE(platform::GetProfileString(file, "String", key, "<missing>"), "<missing>")
          << fs::path(file).filename().string() << " has no " << key << " (" << askedBy << ")";
  }
  std::vector<std::string> files;
};

TEST_F(ShippedTexts, EveryKeyWrittenInTheSources) {
  const char* source = std::getenv("KV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::map<std::string, std::string> keys;  // key: the first file that names it
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(source) / "app")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& literal : StringLiterals(text.str()))
      if (IsWholeKey(literal)) keys.emplace(literal, fs::relative(entry.path(), source).string());
  }
  ASSERT_GT(keys.size(), 300u);  // the scan found the sources
  for (const auto& [key, where] : keys) ExpectEverywhere(key, where);
}

TEST_F(ShippedTexts, EveryControlPanelButtonCaption) {
  for (const char* model : {"ZQ150", "ZQ5500", "ZQ850", "ZQ850RECTIFIER"})
    for (const tagControlSlot& slot : kControlSlots)
      ExpectEverywhere(ButtonCaptionKey(model, slot.control), std::string("control panel of a ") + model);
}

}  // namespace
