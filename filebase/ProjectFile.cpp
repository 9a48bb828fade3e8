/*
 * Holds a project in memory and keeps its text in the container inherited from CFileBase.
 * m_entries owns the entries, and m_info.items is a plain pointer view of them that SyncItems
 * rebuilds when the list changes. Opening leads from the container through InitFileData to the
 * parsed fields; saving leads through SaveEntries, which formats and checks the text, to
 * ReplaceBaseFile. A new entry or a new maxNum is saved first and taken into memory only
 * afterwards.
 */
#include "filebase/ProjectFile.h"

#include <cstring>

#include "filebase/durable_file.h"
#include "filebase/file_names.h"
#include "filebase/project_text.h"
#include "platform/clock.h"

using namespace filebase;

CProjectFile::CProjectFile() = default;

CProjectFile::~CProjectFile() { CloseProject(); }

// Packs the year since 1900, the month and the day so that later dates compare greater: year 2024,
// month 3, day 15 gives 124 * 65536 + 3 * 256 + 15 = 8127247.
std::int32_t CProjectFile::TodayPacked() {
  const platform::LocalTime t = platform::LocalNow();
  return (t.year - 1900) * 65536 + t.month * 256 + t.day;
}

void CProjectFile::StringToChar(const std::string& text, char* out, std::size_t capacity) {
  if (out == nullptr || capacity < 2) return;
  std::size_t n = text.find('\0');
  if (n == std::string::npos) n = text.size();
  // Two bytes are kept for the double terminator. With capacity 8, "abcde" followed by a two-byte
  // character is 7 bytes; the cut at 6 falls inside that character and moves back to 5.
  if (n > capacity - 2) {
    n = capacity - 2;
    // Never cut inside a UTF-8 sequence: back off continuation bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  out[n + 1] = '\0';
}

void CProjectFile::CharToString(const char* text, std::string& out) {
  if (text == nullptr) {
    out.clear();
    return;
  }
  out.assign(text);
}

std::vector<const tagConverterInfo*> CProjectFile::Entries() const {
  std::vector<const tagConverterInfo*> v;
  v.reserve(m_entries.size());
  for (const auto& e : m_entries) v.push_back(e.get());
  return v;
}

void CProjectFile::SyncItems() {
  // Clearing first leaves no pointer to a removed entry behind. The list must not exceed
  // kMaxEntries, which InitFileData and AddConverter check beforehand.
  m_info.items.fill(nullptr);
  for (std::size_t i = 0; i < m_entries.size(); ++i) m_info.items[i] = m_entries[i].get();
  m_info.count = static_cast<std::int32_t>(m_entries.size());
}

// Drops everything without saving, unlike CloseProject.
void CProjectFile::DiscardProject() {
  m_entries.clear();
  CloseBaseFile();
  m_path.clear();
  m_info = tagProjectSaveInfo();
}

bool CProjectFile::CloseProject() {
  bool saved = true;
  if (IsOpen()) {
    m_info.date = TodayPacked();
    saved = Save();
  }
  // Runs even when the save failed, so the project is closed either way and only the result tells.
  DiscardProject();
  return saved;
}

enErrorMessage CProjectFile::CreateProject(const std::string& folder, const std::string& name,
                                           const tagConverterInfo* /*first*/) {
  if (folder.empty() || name.empty()) return EM_BAD_ARGUMENT;
  std::string projectFolder;
  if (!ChildPath(folder, name, projectFolder)) return EM_BAD_ARGUMENT;
  const std::string path = projectFolder + "/" + name + ".zek";
  CloseProject();
  if (!MakeFolder(projectFolder)) return EM_CREATE_FAILED;
  const enErrorMessage r = OpenBaseFile(path);
  if (r != EM_SUCCESS) return r;
  m_path = path;
  // The name is part of the saved text, so it must be set before Save.
  m_info.name = name;
  // The save replaces the text of an older file of that name in one step.
  return Save() ? EM_SUCCESS : EM_FIRST_SAVE_FAILED;
}

enErrorMessage CProjectFile::FailOpen(enErrorMessage result, tagOpenFault::Kind kind, const std::string& path) {
  m_lastFault.kind = kind;
  m_lastFault.path = path;
  return result;
}

enErrorMessage CProjectFile::OpenProject(const std::string& path) {
  CloseProject();
  m_lastFault = tagOpenFault();
  bool torn = false;
  const enErrorMessage r = OpenContainer(path, false, torn, false);
  if (r != EM_SUCCESS) return FailOpen(r, CFileBase::GetOpenFault(), path);
  const enErrorMessage parsed = InitFileData();
  if (parsed != EM_SUCCESS) {
    // CloseProject would be wrong here: the container is open, so it would try to save over the
    // text that was just refused.
    DiscardProject();
    return FailOpen(parsed, parsed == EM_BAD_FORMAT ? tagOpenFault::FAULT_DAMAGED : tagOpenFault::FAULT_UNREADABLE,
                    path);
  }
  m_path = path;
  return EM_SUCCESS;
}

enErrorMessage CProjectFile::CheckProjectFile(const std::string& path, tagOpenFault& fault) {
  CProjectFile probe;
  const enErrorMessage r = probe.OpenProject(path);
  fault = probe.GetLastOpenFault();
  // Discarded explicitly, because the destructor would otherwise stamp today's date and save into
  // a file that was only to be checked.
  probe.DiscardProject();
  return r;
}

enErrorMessage CProjectFile::InitFileData() {
  const int n = GetFileLength() < static_cast<int>(kProjectTextLimit) ? GetFileLength()
                                                                      : static_cast<int>(kProjectTextLimit);
  std::vector<char> text(static_cast<std::size_t>(n));
  if (n > 0 && ReadBaseFile(text.data(), 0, n) != EM_SUCCESS) return EM_OPEN_FAILED;
  // Parsed into a local first, so refused text leaves m_info and m_entries untouched.
  ProjectText parsed;
  if (ParseProjectText(text.data(), text.size(), parsed) != ProjectTextResult::Ok) return EM_BAD_FORMAT;
  if (parsed.entries.size() > static_cast<std::size_t>(tagProjectSaveInfo::kMaxEntries)) return EM_BAD_FORMAT;
  m_info.name = parsed.name;
  m_info.maxNum = parsed.maxNum;
  m_info.date = parsed.date;
  m_entries.clear();
  // Each entry has its own allocation, so the pointers in m_info.items stay valid when the vector
  // grows.
  for (auto& e : parsed.entries) m_entries.push_back(std::make_unique<tagConverterInfo>(std::move(e)));
  SyncItems();
  return EM_SUCCESS;
}

bool CProjectFile::SaveEntries(const std::vector<const tagConverterInfo*>& entries, const std::string& maxNum) {
  if (!IsOpen()) return false;
  const std::string text = FormatProjectText(m_info.name, maxNum, m_info.date, entries);
  // Text that does not parse back to the same values is refused before the file is touched.
  if (!ProjectTextReadsBack(text, m_info.name, maxNum, entries)) return false;
  return ReplaceBaseFile(text.data(), static_cast<int>(text.size())) == EM_SUCCESS;
}

bool CProjectFile::Save() { return SaveEntries(Entries(), m_info.maxNum); }

// Copies what is on disk; a change in memory that was not yet saved is not in the copy.
bool CProjectFile::SaveAs(const std::string& path) { return IsOpen() && CFileBase::SaveAs(path) == EM_SUCCESS; }

// Duplicate names are not looked for here; CProjectAllFile::AddConverter does that before calling.
bool CProjectFile::AddConverter(const tagConverterInfo* entry) {
  if (!IsOpen() || entry == nullptr || m_entries.size() >= static_cast<std::size_t>(tagProjectSaveInfo::kMaxEntries))
    return false;
  auto copy = std::make_unique<tagConverterInfo>(*entry);
  std::vector<const tagConverterInfo*> next = Entries();
  next.push_back(copy.get());
  if (!SaveEntries(next, m_info.maxNum)) return false;
  m_entries.push_back(std::move(copy));
  SyncItems();
  return true;
}

// Changes memory only, so the caller has to call Save. An unknown name removes nothing and still
// gives true.
bool CProjectFile::DelConverter(const std::string& name) {
  std::erase_if(m_entries, [&](const auto& e) { return e->name == name; });
  SyncItems();
  return true;
}

bool CProjectFile::ModifyConverterInfo(const tagConverterInfo* entry) {
  if (entry == nullptr) return false;
  for (auto& e : m_entries) {
    if (e->name != entry->name) continue;
    // The entry is overwritten in place, so its address stays the same, and this copy restores it
    // when the save fails.
    const tagConverterInfo old = *e;
    *e = *entry;
    if (Save()) return true;
    *e = old;
    return false;
  }
  return false;
}

bool CProjectFile::setMaxNameNum(const std::string& text) {
  if (!IsOpen() || !SaveEntries(Entries(), text)) return false;
  m_info.maxNum = text;
  return true;
}
