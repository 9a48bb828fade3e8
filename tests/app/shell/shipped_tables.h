#pragma once
// The tables and language files shipped beside the program, loaded in a test's program folder.
#include "app/model/table_loading.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Copies the shipped Database and Language folders and setting.ini into dir, selects the
// language and loads every table headless; a file that fails is a test failure.
inline void LoadShippedTables(const std::filesystem::path& dir, const std::string& language) {
  namespace fs = std::filesystem;
  for (const char* part : {"Database", "Language", "setting.ini"})
    fs::copy(BinDir() / part, dir / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  SetAppFolder(dir.string());
  ASSERT_TRUE(LoadLanguageList().empty());
  SelectLanguage(language);
  ASSERT_NE(g_pCurLanguage, nullptr);
  ASSERT_EQ(g_pCurLanguage->index, language);
  CReadExcelConfigure reader;
  ASSERT_EQ(reader.LoadConfigTables(g_strAppDir, language), 0);
  for (const tagLoadResult& failed : reader.GetFailedFiles()) ADD_FAILURE() << failed.path << ": " << failed.message;
}
