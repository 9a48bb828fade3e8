#pragma once
// Table files in a throw-away program folder, read through the real loader, with the shipped
// language files so that every error comes back as the text a user would see.
#include "app/model/table_parsers.h"
#include "model_fixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

class TableTest : public ModelFolderTest {
 public:
  void SetUp() override {
    ModelFolderTest::SetUp();
    std::filesystem::copy(ShippedDataDir() / "Language", dir / "Language",
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    Write("setting.ini", "[Setting]\nLanguage=EN\n");
    LoadLanguageList();
    SelectLanguage("");
    ASSERT_NE(g_pCurLanguage, nullptr);
    loader.setCallBack(&TableTest::OnEvent, this);
  }
  void TearDown() override {
    loader.exitThread();
    ModelFolderTest::TearDown();
  }

  // Writes the file and reads it as the only file of a run; true when a grid came back.
  bool Load(const std::string& name, const std::string& text) {
    Write("Database/" + name, text);
    return LoadPath((dir / "Database" / name).string());
  }
  bool LoadPath(const std::string& path) {
    loader.clearAllDataBuffer();
    loader.addLoadFilePath(path);
    {
      std::lock_guard lock(mutex);
      done = false;
    }
    loader.startWork();
    std::unique_lock lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
    return loader.getDataBuffer(0) != nullptr;
  }
  std::string Message() { return loader.getResult(0).message; }
  // The text the parsers must report: the key's text with the row (from 1) and the column.
  static std::string Expected(const std::string& key, int row, int col) { return FormatLangText(key, row, col); }

  static void OnEvent(void* ctx, int event, int, int) {
    auto* self = static_cast<TableTest*>(ctx);
    if (event != KVLOAD_EVENT_ALL_DONE) return;
    std::lock_guard lock(self->mutex);
    self->done = true;
    self->cv.notify_all();
  }

  CKVLoadData loader;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};

// Joins cells with TAB; a cell holding a line feed, a TAB or a quote is quoted.
inline std::string Row(std::initializer_list<std::string> cells) {
  std::string line;
  bool first = true;
  for (const std::string& c : cells) {
    if (!first) line += '\t';
    first = false;
    if (c.find_first_of("\n\t\"") != std::string::npos) {
      line += '"';
      for (char ch : c) line += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      line += '"';
    } else {
      line += c;
    }
  }
  return line + "\n";
}
