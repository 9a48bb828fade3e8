#pragma once
// Drives of the shipped models (ZQ150, ZQ5500, ...) over the shipped tables and language texts,
// in a program folder of their own: posted messages in a queue, work for the user-interface
// thread and message boxes collected, and the fake link manager of the drive tests.
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "app/model/view_services.h"
#include "filebase/ConverterFile.h"
#include "tests/app/model/drive/drive_fixture.h"
#include "tests/app/model/model_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class ShippedDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("kv_shipped_drive_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* part : {"Database", "Language", "setting.ini"})
      fs::copy(ShippedDataDir() / part, dir / part, fs::copy_options::recursive);
    SetAppFolder(dir.string());
    ASSERT_TRUE(LoadLanguageList().empty());
    SelectLanguage("EN");
    LoadSettings();
    CReadExcelConfigure reader;
    ASSERT_EQ(reader.LoadConfigTables(g_strAppDir, "EN"), 0);
    ASSERT_TRUE(reader.GetFailedFiles().empty());
    g_strNoValue = GetLangText("IDS_CKeloVantixApp_str2");
    g_bHiddenMode = false;
    sink = std::make_shared<platform::QueueSink>();
    g_hMainWnd = platform::RegisterMessageSink(sink);
    SetDriveLinkPort(&port);
    SetUiPoster([this](std::function<void()> f) { ui.push_back(std::move(f)); });
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
  }
  void TearDown() override {
    drives.clear();
    stores.clear();
    SetUiPoster(nullptr);
    SetMessageBoxHook(nullptr);
    SetDriveLinkPort(nullptr);
    platform::UnregisterMessageSink(g_hMainWnd.load());
    g_hMainWnd = nullptr;
    g_bHiddenMode = false;
    FreeAllModelTables();
    FreeLanguageList();
    std::filesystem::remove_all(dir);
  }
  // A serial drive of the model without threads, with a record store, its defaults and its
  // read plan, attached to the fake manager, in the given state.
  CMachine& AddDrive(const std::string& model, int connState = kConnOnline) {
    auto store = std::make_unique<CConverterFile>();
    tagConverterInfo entry;
    entry.model = model;
    entry.name = "Drive" + std::to_string(stores.size() + 1);
    entry.linkKind = kLinkSerial;
    EXPECT_EQ(store->Open(dir.string(), &entry), EM_SUCCESS);
    drives.push_back(std::make_unique<CMachine>(model, "", false));
    CMachine& d = *drives.back();
    d.m_pRecordStore = store.get();
    stores.push_back(std::move(store));
    d.BindDataFile(model, "");
    d.BuildBatchPlan();
    port.Attach(d, manager);
    d.SetConnState(connState);
    return d;
  }
  // Runs the work handed to the user-interface thread so far.
  void Drain() {
    while (!ui.empty()) {
      auto work = std::move(ui.front());
      ui.erase(ui.begin());
      work();
    }
  }

  std::filesystem::path dir;
  std::shared_ptr<platform::QueueSink> sink;
  FakeLinkPort port;
  FakeLinkPort::Manager manager;
  std::vector<std::function<void()>> ui;
  std::vector<std::string> boxes;
  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<CMachine>> drives;  // destroyed before their stores
};
