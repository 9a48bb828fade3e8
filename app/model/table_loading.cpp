/*
 * Runs the start-up load in two passes over one loader: the model list, then the tables of the
 * models it names. The loader reports through OnLoaderEvent, which counts progress and passes
 * finished files to DispatchLoadedFile, where the file name picks the table block and the parser.
 * StartRunAndWait holds the calling thread until the all-done event sets m_bDone. Failures stay in
 * the loader's results and in the blocks' loaded flags, and LoadConfigTables reads both afterwards
 * to list the files and drop the models.
 */
#include "app/model/table_loading.h"

#include "app/model/language_text.h"
#include "app/model/table_parsers.h"
#include "app/model/window_messages.h"
#include "platform/message.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

CReadExcelConfigure* g_pConfigReader = nullptr;
long long g_nPendingLoadTotal = 0;

namespace {

constexpr const char* kBaseKinds[] = {"_FUNCODE.db", "_ETHSIGNAL.db", "_COMSIGNAL.db", "_ALARM.db", "_STATUS.db"};

// Either separator works, since backslashes become slashes before the search; a path without one
// is returned whole.
std::string FileNameOf(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Replaces the table a block holds (a base block owns its tables).
template <class Table>
Table* FreshTable(Table*& slot) {
  delete slot;
  slot = new Table();
  return slot;
}

}  // namespace

// Drops the first three characters (language code and underscore) and the ".db", then cuts at the
// first two underscores: "EN_X200_FUNCODE_V2.db" gives X200, FUNCODE and V2. A base table has no
// second underscore there and so an empty version.
tagTableFileName SplitTableFileName(const std::string& path) {
  std::string name = FileNameOf(path);
  // This name has no language prefix; the general cut would leave "HINE" as its model.
  if (name == "MACHINE_LIST.db") return {"MACHINE", "LIST", ""};
  tagTableFileName t;
  if (name.size() <= 6) return t;
  std::string core = name.substr(3, name.size() - 6);
  std::size_t u1 = core.find('_');
  t.model = core.substr(0, u1);
  if (u1 == std::string::npos) return t;
  std::size_t u2 = core.find('_', u1 + 1);
  t.kind = core.substr(u1 + 1, u2 == std::string::npos ? std::string::npos : u2 - u1 - 1);
  if (u2 != std::string::npos) t.version = core.substr(u2 + 1);
  return t;
}

bool IsVariantFunCodeFile(const std::string& path, const std::string& languageCode) {
  std::string name = FileNameOf(path);
  if (name.size() < 5 || name.compare(name.size() - 3, 3, ".db") != 0) return false;
  std::string stem = name.substr(0, name.size() - 3);
  std::string prefix = languageCode + "_";
  if (languageCode.empty() || stem.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = stem.substr(prefix.size());
  for (const tagMachineListItem* item : g_MachineList) {
    if (!item) continue;
    // The underscore at the end and the strict length test keep out base files and names with an
    // empty version, so a base table is not queued twice.
    std::string head = item->model + "_FUNCODE_";
    if (rest.size() > head.size() && rest.compare(0, head.size(), head) == 0) return true;
  }
  return false;
}

std::vector<std::string> BaseTableFiles(const std::string& appDir, const std::string& languageCode,
                                        const std::string& model) {
  std::vector<std::string> files;
  for (const char* kind : kBaseKinds) files.push_back(appDir + "Database/" + languageCode + "_" + model + kind);
  return files;
}

CReadExcelConfigure::CReadExcelConfigure() { m_loader.setCallBack(&CReadExcelConfigure::OnLoaderEvent, this); }

// The loader calls back with a pointer to this object, so its thread is ended before any member
// goes away.
CReadExcelConfigure::~CReadExcelConfigure() { m_loader.exitThread(); }

void CReadExcelConfigure::OnLoaderEvent(void* context, int event, int fileIndex, int value) {
  auto* self = static_cast<CReadExcelConfigure*>(context);
  CLoadSplash* splash = self->m_pSplash.load();
  // Work announced while no splash was set is moved into the total at the first event that sees
  // one.
  if (g_nPendingLoadTotal && splash) {
    self->m_splashTotal += g_nPendingLoadTotal;
    g_nPendingLoadTotal = 0;
  }
  switch (event) {
    case KVLOAD_EVENT_WORK_ADDED:
      if (splash) self->m_splashTotal += value;
      else g_nPendingLoadTotal += value;
      break;
    case KVLOAD_EVENT_FILE_DONE:
      if (fileIndex >= 0) self->DispatchLoadedFile(fileIndex);
      if (splash) {
        self->m_splashDone += value;
        if (self->m_splashTotal > 0)
          splash->SetProgress(static_cast<int>(std::min<long long>(100, self->m_splashDone * 100 / self->m_splashTotal)));
      }
      break;
    case KVLOAD_EVENT_ALL_DONE: {
      if (splash) PostMessage(splash->GetSafeHwnd(), WM_PROGRESS_DONE, 0, 0);
      // Setting the flag under the mutex keeps the notification from falling between the waiter's
      // test and its sleep.
      std::lock_guard lock(self->m_doneMutex);
      self->m_bDone = true;
      self->m_doneCv.notify_all();
      break;
    }
    default:
      break;
  }
}

void CReadExcelConfigure::DispatchLoadedFile(int fileIndex) {
  tagLoadResult r = m_loader.getResult(fileIndex);
  // The message is a language key up to here and readable text from here on; a parser that fails
  // later writes its own text over it.
  m_loader.setResultBuffer(r.path, r.ok != 0, GetLangText(r.message));
  tagTableFileName name = SplitTableFileName(r.path);
  if (name.model == "MACHINE" && name.kind == "LIST") {
    // A list the loader could not read keeps the loader's reason (missing, not UTF-8, ...).
    if (r.ok) ParseMachineList(m_loader, fileIndex);
    return;
  }
  // A variant gets a block only if its base model is still marked loaded at this moment, so the
  // base tables have to be dispatched first.
  if (!name.version.empty()) {
    tagModelTables* base = FindModelTables(name.model, "");
    if (base && base->loaded) {
      if (tagModelTables* variant = GetModelTables(name.model, name.version)) variant->loaded = 1;
    }
  }
  tagModelTables* block = FindModelTables(name.model, name.version);
  if (!block) return;
  if (!r.ok) {
    block->loaded = 0;
    return;
  }
  int result = 0;
  if (name.kind == "COMSIGNAL") {
    result = ParseSignalTable(m_loader, fileIndex, FreshTable(block->comSignals));
  } else if (name.kind == "ETHSIGNAL") {
    result = ParseSignalTable(m_loader, fileIndex, FreshTable(block->ethSignals));
  } else if (name.kind == "ALARM") {
    result = ParseAlarmTable(m_loader, fileIndex, FreshTable(block->alarms));
  } else if (name.kind == "STATUS") {
    result = ParseStatusTable(m_loader, fileIndex, FreshTable(block->status));
  } else if (name.kind == "FUNCODE") {
    result = ParseFunCodeTable(m_loader, fileIndex, block);
  } else {
    return;
  }
  if (result < 0) block->loaded = 0;
  // Only pointers are copied: the variant has its own parameters and reads the base model's other
  // four tables.
  if (name.kind == "FUNCODE" && !name.version.empty()) {
    tagModelTables* base = FindModelTables(name.model, "");
    if (base && base->loaded && block->loaded) {
      block->status = base->status;
      block->alarms = base->alarms;
      block->comSignals = base->comSignals;
      block->ethSignals = base->ethSignals;
    }
  }
}

void CReadExcelConfigure::StartRunAndWait(CLoadSplash* splash) {
  // Flag and splash are set before the start, because events can arrive from the worker as soon as
  // it runs.
  m_bDone = false;
  m_pSplash = splash;
  if (!m_loader.startWork()) {  // a run already active: nothing of ours will complete
    m_pSplash = nullptr;
    return;
  }
  if (splash) splash->RunModal();
  // The completion is posted just before done is set; wait for done so the worker has let go
  // of the splash before it is deleted.
  std::unique_lock lock(m_doneMutex);
  m_doneCv.wait(lock, [this] { return m_bDone.load(); });
  m_pSplash = nullptr;
}

int CReadExcelConfigure::LoadConfigTables(const std::string& appDir, const std::string& languageCode,
                                          const tagLoadUi& ui) {
  m_failed.clear();
  m_loader.setCallBack(&CReadExcelConfigure::OnLoaderEvent, this);

  // First run: the model list alone.
  m_loader.addLoadFilePath(appDir + "Database/MACHINE_LIST.db");
  StartRunAndWait(nullptr);
  tagLoadResult list = m_loader.getResult(0);
  if (!list.ok) {
    if (ui.showError) ui.showError("\"" + FileNameOf(list.path) + "\": " + list.message);
    m_failed.push_back(list);
    m_loader.exitThread();
    return -1;
  }
  // Waiting for a count of zero makes the second run's files start at index 0, without the list
  // among them.
  m_loader.clearAllDataBuffer();
  while (m_loader.getFileCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Second run: every model's base tables, then the variant parameter tables.
  int modelsWithTables = 0;
  for (const tagMachineListItem* item : g_MachineList) {
    if (!item) continue;
    // The comma is part of the search, so each code in the cell needs one after it, the last
    // included.
    if (item->noTableLanguages.find(languageCode + ",") != std::string::npos) continue;
    ++modelsWithTables;
    for (const std::string& file : BaseTableFiles(appDir, languageCode, item->model)) m_loader.addLoadFilePath(file);
    // Marked loaded in advance; DispatchLoadedFile clears the mark when a file fails.
    if (tagModelTables* block = GetModelTables(item->model, "")) block->loaded = 1;
  }
  std::vector<std::string> variants;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives no entries instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(appDir + "Database", ec)) {
    std::string path = entry.path().string();
    if (entry.path().extension() == ".db" && IsVariantFunCodeFile(path, languageCode)) variants.push_back(path);
  }
  // Directory order is unspecified; sorting fixes the order of the queue and of the failure list.
  std::sort(variants.begin(), variants.end());
  for (const std::string& v : variants) m_loader.addLoadFilePath(v);

  std::unique_ptr<CLoadSplash> splash = ui.createSplash ? ui.createSplash() : nullptr;
  StartRunAndWait(splash.get());
  splash.reset();

  for (int i = 0; i < m_loader.getFileCount(); ++i) {
    tagLoadResult r = m_loader.getResult(i);
    if (!r.ok) m_failed.push_back(r);
  }
  if (!m_failed.empty() && ui.chooseContinue && !ui.chooseContinue(m_failed)) {
    m_loader.exitThread();
    return -1;
  }
  for (auto it = g_MachineConfigList.begin(); it != g_MachineConfigList.end();) {
    if ((*it)->tables->loaded) ++it;
    else it = ReleaseMachineConfig(it);
  }
  m_loader.exitThread();
  // Start-up goes on, but the user learns why no drive can be added.
  if (g_MachineConfigList.empty() && ui.showError) {
    // Either no model had tables for this language, or there were some and each was dropped.
    ui.showError(modelsWithTables == 0 ? FormatLangText("IDS_CReadExcelConfigure_str36", languageCode)
                                       : GetLangText("IDS_CReadExcelConfigure_str37"));
  }
  return 0;
}
