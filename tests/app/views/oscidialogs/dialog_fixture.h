#pragma once
// The oscilloscope dialog tests: the English language file, a fresh store record and selection
// table, and a scratch folder, all put back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../view_test_app.h"
#include "app/model/language_text.h"
#include "app/scope/osci_store.h"

// A colour chooser's scripted answers, taken in order; none left answers as a cancel.
inline bool TakeScripted(std::vector<COLORREF>& answers, COLORREF& colour) {
  if (answers.empty()) return false;
  colour = answers.front();
  answers.erase(answers.begin());
  return true;
}

class OsciDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitOsciStore(); }
  void SetUp() override {
    m_savedLanguage = g_strLanguageFile;
    const char* bin = std::getenv("KV_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    g_strLanguageFile = std::string(bin) + "/Language/English.ini";
    std::copy(std::begin(g_OsciSelect), std::end(g_OsciSelect), m_savedSelect);
    std::fill(std::begin(g_OsciSelect), std::end(g_OsciSelect), tagOsciSelect{});
    dir = std::filesystem::temp_directory_path() /
          ("kv-oscidialogs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::copy(std::begin(m_savedSelect), std::end(m_savedSelect), g_OsciSelect);
    g_strLanguageFile = m_savedLanguage;
    std::filesystem::remove_all(dir);
  }
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir;

 private:
  std::string m_savedLanguage;
  tagOsciSelect m_savedSelect[kOsciChannelSlots];
};
