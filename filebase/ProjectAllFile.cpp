#include "filebase/ProjectAllFile.h"

#include <algorithm>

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

enErrorMessage CProjectAllFile::OpenProject(const std::string& path) {
  CloseProject();
  const enErrorMessage r = CProjectFile::OpenProject(path);
  if (r != EM_SUCCESS) return r;
  if (!FolderOfPath(path, m_projectFolder)) {
    DiscardAll();
    return EM_BAD_FORMAT;
  }
  const tagProjectSaveInfo& info = CProjectFile::GetInfo();
  for (int i = 0; i < info.count; ++i) {
    auto store = std::make_unique<CConverterFile>();
    const enErrorMessage opened = store->Open(m_projectFolder, info.items[static_cast<std::size_t>(i)]);
    if (opened != EM_SUCCESS) {
      DiscardAll();
      return opened;
    }
    ClearNotUsedFile(store.get());
    m_stores.push_back(std::move(store));
  }
  return EM_SUCCESS;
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

bool CProjectAllFile::SaveAs(const std::string& path, const std::string& title) {
  if (!IsOpen() || !IsSafeName(title)) return false;
  std::string target = path;
  if (target.size() >= 4 && target.compare(target.size() - 4, 4, ".zek") == 0) target.resize(target.size() - 4);
  if (target.empty() || IsSameFile(target, m_projectFolder)) return false;
  if (!MakeFolder(target)) return false;
  if (CFileBase::SaveAs(target + "/" + title + ".zek") != EM_SUCCESS) return false;
  bool ok = true;
  for (const auto& s : m_stores) ok = s->SaveAs(target) && ok;
  return ok;
}
