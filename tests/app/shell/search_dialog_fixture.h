#pragma once
// The add-drive and search result dialogs' test setting: language texts that are their keys
// (the rectifier texts readable), loaded table versions of three models, an open project whose
// entries the conflict test reads, and the fake link manager for the searches.
#include "app/model/drive_link_port.h"
#include "app/model/model_tables.h"
#include "filebase/ProjectAllFile.h"
#include "search_fakes.h"
#include "shell_fixture.h"

#include <initializer_list>
#include <string>

class SearchDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseLanguage("", KeyTexts({"IDS_CMachine_str37", "IDS_CMachine_str38", "IDS_CMachine_str39", "IDS_CMachine_str40",
                              "IDS_CMachine_str41", "IDS_CMachine_str42", "IDS_CMachine_str43", "IDS_CMachine_str44",
                              "IDS_CMachine_str45", "IDS_CMachine_str46", "IDS_CMachine_str47",
                              "IDS_CNewProjectDlg_str5", "IDS_CFindMachineDlg_str4", "IDS_CFindMachineDlg_str5",
                              "IDS_CFindMachineDlg_str6", "IDS_CFindMachineDlg_str7", "IDS_CFindMachineDlg_str8",
                              "IDS_CFindMachineDlg_str9", "IDS_CFindMachine_str1"}) +
                        "IDS_RECTIFIER_TLK150A=TLK150A rectifier\nIDS_RECTIFIER_ZQ850=ZQ850 rectifier\n"
                        "IDS_RECTIFIER_ZQ3500=ZQ3500 rectifier\nIDS_CFindMachine_str2=%.0f %%\n");
    for (auto [model, version] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ZQ150", ""}, {"ZQ150", "V2.00"}, {"ZQ150", "V2.10"}, {"ZQ5500", "V1.00"},
             {"TLK150ARECTIFIER", "V1.00"}, {"ZQ850", ""}})
      g_MachineConfigList.push_back(new tagMachineConfig{nullptr, model, version});
    SetDriveLinkPort(&port);
  }
  void TearDown() override {
    SetDriveLinkPort(nullptr);
    if (g_pProjectFile) {
      g_pProjectFile->CloseProject();
      delete g_pProjectFile;
      g_pProjectFile = nullptr;
    }
    ShellTest::TearDown();
  }
  // An open project with these entries (no drive objects: the conflict test reads the entries).
  void OpenProject(std::initializer_list<tagConverterInfo> entries) {
    g_pProjectFile = new CProjectAllFile();
    ASSERT_EQ(g_pProjectFile->CreateProject(dir.string(), "P", entries.begin()), 0);
    for (const tagConverterInfo& e : entries) ASSERT_EQ(g_pProjectFile->AddConverter(&e), 0) << e.name;
  }

  search_test::FakeSearchPort port;
};

inline tagConverterInfo SerialDrive(const std::string& name, const std::string& model, int station, int com = 1) {
  tagConverterInfo r;
  r.model = model;
  r.version = "V2.00";
  r.name = name;
  r.linkKind = 0;
  r.comPort = com;
  r.station = station;
  r.baud = 19200;
  r.dataBits = 8;
  r.parity = 'e';
  r.stopBits = 1;
  return r;
}
