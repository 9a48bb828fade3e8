#include "filebase/ProjectAllFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "filebase/durable_file.h"
#include "filebase/file_names.h"

using namespace filebase;

CProjectAllFile* g_pProjectFile = nullptr;

CProjectAllFile::CProjectAllFile() = default;

CProjectAllFile::~CProjectAllFile() { CloseProject(); }

void CProjectAllFile::DiscardAll() {
  m_stores.clear();
  m_projectFolder.clear();
  DiscardProject();
}

bool CProjectAllFile::CloseProject() {
  const bool saved = CProjectFile::CloseProject();
  m_projectFolder.clear();
  m_stores.clear();
  return saved;
}

void CProjectAllFile::TakeMovedAside(const CConverterFile& store) {
  for (const std::string& aside : store.GetMovedAside()) m_movedAside.push_back(aside);
}

enErrorMessage CProjectAllFile::OpenProject(const std::string& path) {
  CloseProject();
  m_movedAside.clear();
  const enErrorMessage r = CProjectFile::OpenProject(path);
  if (r != EM_SUCCESS) return r;
  std::string folder;
  if (!FolderOfPath(path, folder)) {
    DiscardAll();
    return FailOpen(EM_BAD_FORMAT, tagOpenFault::FAULT_UNREADABLE, path);
  }
  // The project folder is taken as it really is, so that every record folder is checked against
  // the folder that holds the project file itself.
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) {
    DiscardAll();
    return FailOpen(EM_OPEN_FAILED, tagOpenFault::FAULT_UNREADABLE, folder);
  }
  m_projectFolder = real;
  std::free(real);
  SweepStaleTemps(m_projectFolder);
  const tagProjectSaveInfo& info = CProjectFile::GetInfo();
  for (int i = 0; i < info.count; ++i) {
    auto store = std::make_unique<CConverterFile>();
    const enErrorMessage opened = store->Open(m_projectFolder, info.items[static_cast<std::size_t>(i)]);
    TakeMovedAside(*store);
    if (opened != EM_SUCCESS) {
      const tagOpenFault fault = store->GetOpenFault();
      DiscardAll();
      return FailOpen(opened, fault.kind, fault.path);
    }
    const std::size_t before = store->GetMovedAside().size();
    ClearNotUsedFile(store.get());
    const std::vector<std::string> moved = store->GetMovedAside();
    m_movedAside.insert(m_movedAside.end(), moved.begin() + static_cast<std::ptrdiff_t>(before), moved.end());
    m_stores.push_back(std::move(store));
  }
  return EM_SUCCESS;
}

enErrorMessage CProjectAllFile::CheckProject(const std::string& path, tagOpenFault& fault) const {
  fault = tagOpenFault();
  if (IsOpen() && IsSameFile(path, GetProjectFilePath())) return EM_SUCCESS;
  return CheckProjectFile(path, fault);
}

enErrorMessage CProjectAllFile::CreateProject(const std::string& folder, const std::string& name,
                                              const tagConverterInfo* first) {
  CloseProject();
  const enErrorMessage r = CProjectFile::CreateProject(folder, name, first);
  if (r != EM_SUCCESS) {
    DiscardAll();
    return r;
  }
  if (!FolderOfPath(GetProjectFilePath(), m_projectFolder)) {
    DiscardAll();
    return EM_BAD_FORMAT;
  }
  if (first != nullptr) DelAllConverterFile(first->name);
  return EM_SUCCESS;
}

enErrorMessage CProjectAllFile::AddConverter(const tagConverterInfo* entry) {
  if (entry == nullptr || !IsSafeName(entry->name)) return EM_BAD_ARGUMENT;
  if (FindConverterFile(entry->name) != nullptr || !IsOpen()) return EM_DRIVE_REFUSED;
  // A folder left behind by an earlier drive of that name must not lend it old records; it goes
  // only once the entry is known to fit, so a refused addition deletes nothing.
  const tagProjectSaveInfo& info = CProjectFile::GetInfo();
  for (int i = 0; i < info.count; ++i)
    if (info.items[static_cast<std::size_t>(i)]->name == entry->name) return EM_DRIVE_REFUSED;
  if (!CProjectFile::AddConverter(entry)) return EM_DRIVE_REFUSED;
  DelAllConverterFile(entry->name);
  auto store = std::make_unique<CConverterFile>();
  const enErrorMessage opened = store->Open(m_projectFolder, entry);
  if (opened != EM_SUCCESS) {
    // Entries and stores stay in one order: the entry goes again.
    store.reset();
    CProjectFile::DelConverter(entry->name);
    Save();
    return opened;
  }
  m_stores.push_back(std::move(store));
  return EM_SUCCESS;
}

enErrorMessage CProjectAllFile::DelConverter(const std::string& name) {
  const auto it = std::find_if(m_stores.begin(), m_stores.end(),
                               [&](const auto& s) { return s->GetInfo().name == name; });
  if (it == m_stores.end()) return EM_NO_SUCH_DRIVE;
  if (m_stores.size() == 1) return EM_ONLY_DRIVE;
  CProjectFile::DelConverter(name);
  (*it)->Close();
  m_stores.erase(it);
  // The text is saved before the folder goes: a crash must not bring back a drive without its
  // records. When the save fails the records stay on disk and the failure is reported.
  if (!Save()) return EM_DRIVE_REFUSED;
  DelAllConverterFile(name);
  return EM_SUCCESS;
}

CConverterFile* CProjectAllFile::FindConverterFile(const std::string& name) {
  for (const auto& s : m_stores)
    if (s->GetInfo().name == name) return s.get();
  return nullptr;
}

void CProjectAllFile::ClearNotUsedFile(CConverterFile* store) {
  if (store != nullptr) store->ClearStaleDays();
}

void CProjectAllFile::DelAllConverterFile(const std::string& name) {
  std::string folder;
  if (!IsOpen() || !ChildPath(m_projectFolder, name, folder)) return;
  RemoveTree(folder);
}

// An earlier copy of that title may be replaced: a real folder holding <title>.zek that no one
// has open (or an empty folder), and not the folder of the open project or one around it.
bool CProjectAllFile::MayReplace(const std::string& target, const std::string& title) const {
  if (!IsFolder(target)) return false;
  std::error_code ec;
  if (std::filesystem::is_empty(target, ec) && !ec) return true;
  const std::string file = target + "/" + title + ".zek";
  if (IsLink(file) || !std::filesystem::is_regular_file(file, ec) || IsFileBusy(file)) return false;
  char* real = realpath(target.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string around = std::string(real) + "/";
  std::free(real);
  return (m_projectFolder + "/").compare(0, around.size(), around) != 0;
}

bool CProjectAllFile::SaveAs(const std::string& path, const std::string& title) {
  if (!IsOpen() || !IsSafeName(title)) return false;
  std::string target = path;
  if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".zek") == 0) target.resize(target.size() - 4);
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  if (target.empty() || IsSameFile(target, m_projectFolder)) return false;
  std::string parent;
  if (!FolderOfPath(target, parent)) parent = ".";
  SweepStaleTemps(parent);
  const bool replacing = PathExists(target);
  if (replacing && !MayReplace(target, title)) return false;
  int lock = -1;
  const std::string temp = MakeTempFolder(parent, lock);
  if (temp.empty()) return false;
  bool ok = CFileBase::SaveAs(temp + "/" + title + ".zek") == EM_SUCCESS;
  for (const auto& s : m_stores) ok = ok && s->SaveAs(temp);
  if (ok) ok = PutFolderInPlace(temp, target);
  if (!ok) RemoveTree(temp);
  close(lock);
  return ok;
}
