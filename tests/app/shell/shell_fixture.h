#pragma once
// The Qt application of the test program (offscreen, with its own runtime and settings
// folders), a throw-away program folder, and the message boxes caught instead of shown.
#include "app/model/language_text.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/shell/shell_message.h"
#include "tests/app/modal_driver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The test program's QApplication (offscreen, with runtime and settings folders of its own)
// is made before the first test and destroyed after the last (shell_fixture.cpp).

// The built program folder: the program and the shipped data beside it.
inline std::filesystem::path BinDir() {
  const char* bin = std::getenv("KV_BIN_DIR");
  return bin ? std::filesystem::path(bin) : std::filesystem::path();
}

// Every key's text is the key itself, so a test sees which key a message came from.
inline std::string KeyTexts(std::initializer_list<const char*> keys) {
  std::string lines = "[String]\n";
  for (const char* k : keys) lines += std::string(k) + "=" + k + "\n";
  return lines;
}

class ShellTest : public ::testing::Test {
 protected:

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("kv_shell_") + info->test_suite_name() + "_" + info->name() + "_" +
           std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Language");
    SetAppFolder(dir.string());
    SetMessageHook([this](const tagShownMessage& m) { messages.push_back(m); });
  }
  void TearDown() override {
    SetMessageHook({});
    FreeLanguageList();
    FreeAllModelTables();
    std::filesystem::remove_all(dir);
  }

  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative, std::ios::binary) << text;
  }
  // setting.ini with these [Setting] lines and one language whose file holds the given texts.
  void UseLanguage(const std::string& settingLines, const std::string& languageFile) {
    Write("setting.ini", "[Setting]\nLanguage=EN\nSoftTitle=Test Title\nSoftVersion=V9\n" + settingLines);
    Write("Language/language.ini", "[LNAGUAGE]\nCOUNT=1\nLAN_1_NAME=English\nLAN_1_FILE=en.ini\nLAN_1_INDEX=EN\n");
    Write("Language/en.ini", languageFile);
    LoadLanguageList();
    SelectLanguage("");
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text.toStdString());
    return out;
  }

  std::filesystem::path dir;
  std::vector<tagShownMessage> messages;
  ModalDriver modals;
};
