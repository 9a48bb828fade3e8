#pragma once
// Fake drive views for the main frame's drive handling: each records the calls of its entry
// points as text ("Unit.SetMachine(Pump)") in one shared log, and publishes itself in its
// global pointer while it exists. The power-unit view reads its bound drive on every refresh,
// as the real one does, so a drive freed under it shows up under the address sanitizer.
#include "app/model/machine.h"
#include "app/model/view_services.h"
#include "app/scope/osci_services.h"
#include "filebase/ConverterFile.h"

#include <QTabWidget>
#include <QWidget>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

inline std::string NameOf(const CMachine* drive) {
  if (!drive) return "null";
  CConverterFile* store = drive->m_pRecordStore.load();
  return store ? store->GetInfo().name : "?";
}
inline std::string Hex(long long v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

class FakeView {
 public:
  FakeView(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void Log(const std::string& call, const std::string& args = "") { m_log.push_back(m_name + "." + call + "(" + args + ")"); }
  CMachine* bound = nullptr;

 private:
  CallLog& m_log;
  std::string m_name;
};

class FakeGroupPage : public QWidget, public IFormViewMould, public FakeView {
 public:
  FakeGroupPage(CallLog& log, int group) : FakeView(log, "Page" + std::to_string(group)) {}
  void UpdateValues(int groupIndex, int count) override { Log("UpdateValues", Hex(groupIndex) + "," + std::to_string(count)); }
  void ShowCodeInfo() override { Log("ShowCodeInfo"); }
  void OnHelp() override {}
  void ApplyValueText(const tagValueCommit&) override {}
};

// Tab 0 the editing view, tab 1 the modified parameters, then one page per group 0 .. 49.
class FakeTabPane : public QTabWidget, public IAllParaTabPane, public FakeView {
 public:
  explicit FakeTabPane(CallLog& log) : FakeView(log, "TabPane") {
    addTab(new QWidget, "edit");
    addTab(new QWidget, "modified");
    for (int g = 0; g < 50; ++g) {
      m_pages.push_back(new FakeGroupPage(log, g));
      addTab(m_pages.back(), QString::number(g));
    }
    g_pAllParaTabPane = this;
  }
  ~FakeTabPane() override {
    if (g_pAllParaTabPane == this) g_pAllParaTabPane = nullptr;
  }
  void SetMachine(CMachine* drive) override {
    bound = drive;
    Log("SetMachine", NameOf(drive));
  }
  int GetPageTabIndex(int page) override { return page >= 0 && page < count() ? page : -1; }
  void UpdateGroupTabs() override { Log("UpdateGroupTabs"); }
  IFormViewMould* GetGroupPage(int group) override { return group >= 0 && group < 50 ? m_pages[group] : nullptr; }
  IFormViewMould* GetCurrentGroupPage() override { return m_current; }
  void SetCurrentGroupPage(IFormViewMould* page) override { m_current = page; }

  std::vector<FakeGroupPage*> m_pages;
  IFormViewMould* m_current = nullptr;
};

#define KV_FAKE_VIEW(Class, Interface, Global, Name) \
  class Class : public Interface, public FakeView {  \
   public:                                           \
    explicit Class(CallLog& log) : FakeView(log, Name) { Global = this; } \
    ~Class() override {                              \
      if (Global == this) Global = nullptr;          \
    }

KV_FAKE_VIEW(FakeParaEdit, IFormviewParaEdit, g_pFormviewParaEdit, "ParaEdit")
  void UpdateParamValues(LPARAM l) override { Log("UpdateParamValues", Hex(l)); }
  void OnHelp() override {}
};
KV_FAKE_VIEW(FakeModifyPara, IFormviewModifyPara, g_pFormviewModifyPara, "ModifyPara")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void OnHelp() override {}
  void AddRecordRow(CMachine*, const tagModifyTexts&, int) override {}
};
KV_FAKE_VIEW(FakeRunParam, IFormViewRunParam, g_pFormViewRunParam, "RunParam")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void UpdateValues(LPARAM l) override { Log("UpdateValues", Hex(l)); }
  void UpdateLinkState(int s) override { Log("UpdateLinkState", std::to_string(s)); }
  void OnHelp() override {}
};
KV_FAKE_VIEW(FakeSelectPara, IFormViewSelectPara, g_pFormViewSelectPara, "SelectPara")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void UpdateValues(LPARAM l) override { Log("UpdateValues", Hex(l)); }
  void RefreshRows() override { Log("RefreshRows"); }
  void OnHelp() override {}
};
KV_FAKE_VIEW(FakeAlarm, IFormviewAlarm, g_pFormviewAlarm, "Alarm")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void UpdateFaults() override { Log("UpdateFaults"); }
  void UpdateLinkState(int s) override { Log("UpdateLinkState", std::to_string(s)); }
  void OnHelp() override {}
};
KV_FAKE_VIEW(FakeAlarmHandle, IFormviewAlarmHandle, g_pFormviewAlarmHandle, "AlarmHandle")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void UpdateToday() override { Log("UpdateToday", NameOf(bound)); }
};
KV_FAKE_VIEW(FakeHistoryAlarm, IFormViewHistoryAlarm, g_pFormViewHistoryAlarm, "HistoryAlarm")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void UpdateToday() override { Log("UpdateToday"); }
};
KV_FAKE_VIEW(FakeHistoryStatus, IFormViewHistoryStatus, g_pFormViewHistoryStatus, "HistoryStatus")
  void SetBoundMachine(CMachine* d) override { bound = d; Log("SetBoundMachine", NameOf(d)); }
  void BuildColumns() override { Log("BuildColumns"); }
  void ShowToday() override { Log("ShowToday"); }
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void UpdateToday() override { Log("UpdateToday"); }
};
KV_FAKE_VIEW(FakeStatus, IFormviewStatus, g_pFormviewStatus, "Status")
  void SetMachineList(const std::vector<CMachine*>*) override {}
  void AddMachine(CMachine*) override {}
  void UpdateLinkState(CMachine* d, int s) override { Log("UpdateLinkState", NameOf(d) + "," + std::to_string(s)); }
  void UpdateRunState(CMachine* d) override { Log("UpdateRunState", NameOf(d)); }
  void UpdateFaults(CMachine* d) override { Log("UpdateFaults", NameOf(d)); }
};
KV_FAKE_VIEW(FakeUnit, IFormviewUnit, g_pFormviewUnit, "Unit")
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  // Reads the bound drive, as the real view does.
  void UpdateValues() override { Log("UpdateValues", bound ? NameOf(bound) + ":" + std::to_string(bound->m_unitSummary[0].load()) : "null"); }
  void ResetShownState() override {}
};
KV_FAKE_VIEW(FakeControl, IViewControl, g_pViewControl, "Control")
  CMachine* GetMachine() override { return bound; }
  bool HasOpenProgressDialog() override { return progressOpen; }
  void AdvanceProgress(LPARAM l) override { Log("AdvanceProgress", std::to_string(l)); }
  void SetRunStateText(const std::string& t) override { Log("SetRunStateText", t); }
  void SetControlChannelIndex(int i) override { Log("SetControlChannelIndex", std::to_string(i)); }
  void SetMachine(CMachine* d) override { bound = d; Log("SetMachine", NameOf(d)); }
  void RebuildMachineTree() override {}
  void UpdateCabinetList() override { Log("UpdateCabinetList"); }
  bool progressOpen = false;
};
KV_FAKE_VIEW(FakeOsciList, IFormviewOsciListBar, g_pOsciListBar, "OsciList")
  void SetCurrentMachine(CMachine* d) override { bound = d; Log("SetCurrentMachine", NameOf(d)); }
  void OnFullScreen() override {}
  void RemoveOrphanChannels() override {}
  void RemoveMachineChannels(CMachine*) override {}
  void OnMachineValues(CMachine* d, LPARAM l) override { Log("OnMachineValues", NameOf(d) + "," + Hex(l)); }
  void OnMachineLinkState(CMachine* d, int s) override { Log("OnMachineLinkState", NameOf(d) + "," + std::to_string(s)); }
};
#undef KV_FAKE_VIEW

// Every view but the tab pane and the control panel, which the document windows hold.
struct tagFakeViews {
  explicit tagFakeViews(CallLog& log)
      : paraEdit(log), modifyPara(log), runParam(log), selectPara(log), alarm(log), alarmHandle(log),
        historyAlarm(log), historyStatus(log), status(log), unit(log), osciList(log) {}
  FakeParaEdit paraEdit;
  FakeModifyPara modifyPara;
  FakeRunParam runParam;
  FakeSelectPara selectPara;
  FakeAlarm alarm;
  FakeAlarmHandle alarmHandle;
  FakeHistoryAlarm historyAlarm;
  FakeHistoryStatus historyStatus;
  FakeStatus status;
  FakeUnit unit;
  FakeOsciList osciList;
};
