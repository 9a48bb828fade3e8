#pragma once
// A throw-away program folder with setting.ini and a language list, for the model tests.
#include "app/model/language_text.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The shipped run-time data: the build copies data/ into the bin folder.
inline std::filesystem::path ShippedDataDir() {
  if (const char* src = std::getenv("KV_SOURCE_DIR")) return std::filesystem::path(src) / "data";
  const char* bin = std::getenv("KV_BIN_DIR");
  return bin ? std::filesystem::path(bin) : std::filesystem::path("data");
}

class ModelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("kv_model_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Language");
    std::filesystem::create_directories(dir / "Database");
    SetAppFolder(dir.string());
  }
  void TearDown() override {
    FreeLanguageList();
    FreeAllModelTables();
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative, std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(dir / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A language list with one language whose file holds the given [String] lines.
  void UseLanguage(const std::string& stringLines) {
    Write("setting.ini", "[Setting]\nLanguage=EN\n");
    Write("Language/language.ini", "[LNAGUAGE]\nCOUNT=1\nLAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n");
    Write("Language/en.ini", "[String]\n" + stringLines);
    LoadLanguageList();
    SelectLanguage("");
  }

  std::filesystem::path dir;
};
