#pragma once
// A chart plot over the chart fixture: fake drive texts, a language file with the texts the plot
// shows, rings written cell by cell, and the message boxes the plot puts up.
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/view_services.h"
#include "app/scope/chart/TrendPlot.h"
#include "tests/app/scope/trend_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FakeOsciDriveTexts : public IOsciDriveTexts {
 public:
  struct Drive {
    std::string name;
    int state = kConnOnline;
    std::string runState;
    std::map<int, std::string> signals;  // row -> name
    std::map<int, std::string> options;  // row -> the option text its parameter has now
  };
  std::map<int, Drive> drives;  // by drive number

  bool HasDrive(int driveNo) const override { return drives.count(driveNo) != 0; }
  std::string DriveName(int driveNo) const override { return drives.at(driveNo).name; }
  int ConnState(int driveNo) const override { return drives.at(driveNo).state; }
  std::string RunStateText(int driveNo) const override { return drives.at(driveNo).runState; }
  bool SignalName(int driveNo, int row, std::string* name) const override {
    const auto& s = drives.at(driveNo).signals;
    const auto it = s.find(row);
    if (it == s.end()) return false;
    *name = it->second;
    return true;
  }
  std::string SignalOptionText(int driveNo, int row) const override {
    const auto& o = drives.at(driveNo).options;
    const auto it = o.find(row);
    return it == o.end() ? std::string{} : it->second;
  }
};

class PlotTest : public TrendTest {
 protected:
  // Every text key the plot shows, with itself as its text.
  static void SetUpTestSuite() {
    // Setting up the store fills every ring, which the sanitizers make slow; the tests reset
    // what they used, so once per run will do.
    static const bool storeReady = (TrendTest::SetUpTestSuite(), true);
    (void)storeReady;
    s_languageFile = (std::filesystem::temp_directory_path() / ("kv_plot_texts_" + std::to_string(::getpid()) + ".ini")).string();
    std::ofstream f(s_languageFile);
    f << "[String]\n";
    for (const char* key :
         {"IDS_CTrend_str10", "IDS_CFormviewStatus_str2", "IDS_CFormviewStatus_str3", "IDS_CFormviewAlarm_str6",
          "IDS_CFormviewOsciListBar_str1", "IDS_CFormviewOsciListBar_str12", "IDS_CFormViewMould_str16",
          "IDS_CFormViewMould_str17", "IDS_CFormViewMould_str18", "IDS_CFormViewMould_str19",
          "IDS_CFormViewMould_str20", "IDS_CFormviewModifyPara_str5", "IDS_CFormviewModifyPara_str4",
          "IDS_CFormViewMould_str2"})
      f << key << '=' << key << '\n';
  }
  static void TearDownTestSuite() { std::filesystem::remove(s_languageFile); }

  void SetUp() override {
    TrendTest::SetUp();
    m_savedLanguage = g_strLanguageFile;
    g_strLanguageFile = s_languageFile;
    g_bOsciHistoryShown = 0;
    ResetOsciZoomState();
    SetUiPoster([this](std::function<void()> work) { posted.push_back(std::move(work)); });
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    plot = std::make_unique<CTrendPlot>(*trend, texts);
  }
  void TearDown() override {
    plot.reset();
    SetMessageBoxHook(nullptr);
    SetUiPoster(nullptr);
    g_strLanguageFile = m_savedLanguage;
    g_bOsciHistoryShown = 0;
    ResetOsciZoomState();
    TrendTest::TearDown();
  }

  // The message boxes put up since the last call.
  std::vector<std::string> TakeBoxes() {
    for (auto& work : posted) work();
    posted.clear();
    std::vector<std::string> out;
    out.swap(boxes);
    return out;
  }

  // A word channel in record k with a scale range, plain integer values.
  static tagOsciChannel& Word(int k, std::int32_t scaleMin, std::int32_t scaleMax) {
    tagOsciChannel& c = Use(k, 1, 0, 0x7000 + k);
    c.nScaleMin = scaleMin;
    c.nScaleMax = scaleMax;
    c.nScaleKind = 0;
    c.sScale = 1;
    return c;
  }
  static void Put(int k, std::int32_t index, std::int32_t v) { OsciCellStore(g_OsciStore.Ring[k][index], v); }
  // Newest index, fill and samples per screen, as the chart lock holds them.
  void View(std::int32_t newest, std::int32_t filled, std::int32_t samples) {
    trend->SetIndexes(newest, filled);
    trend->SetSamplesPerScreen(samples);
  }

  FakeOsciDriveTexts texts;
  std::unique_ptr<CTrendPlot> plot;
  std::vector<std::function<void()>> posted;
  std::vector<std::string> boxes;

 private:
  static inline std::string s_languageFile;
  std::string m_savedLanguage;
};
