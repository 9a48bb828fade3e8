/*
 * Holds the records of one file both as a list in memory and as encoded bytes in a container. Open
 * decodes the whole payload into the list, AddTip extends list and file, and DelTip writes the
 * file anew. A hash index speeds up the duplicate check and is rebuilt only when next needed, and
 * GetSnapshot keeps its copy of the list for reuse until a change. No lock is taken here, so the
 * owner has to serialise the calls.
 */
#include "filebase/DataFile.h"

#include <utility>

#include "filebase/record_codec.h"

using namespace filebase;

CDataFile::CDataFile() = default;

CDataFile::~CDataFile() { Close(); }

void CDataFile::Close() {
  m_file.CloseBaseFile();
  m_list.clear();
  Changed();
  m_index.clear();
  m_indexStale = false;
}

enErrorMessage CDataFile::Open(const std::string& path, bool clear) {
  Close();
  bool torn = false;
  const enErrorMessage r = m_file.OpenContainer(path, true, torn);
  m_fault = m_file.GetOpenFault();
  if (r != EM_SUCCESS) return r;
  // Emptying does not decode the records first, so unreadable ones do not stand in its way.
  if (clear) {
    if (m_file.ClearBaseFile() == EM_SUCCESS) return EM_SUCCESS;
    Close();
    m_fault = tagOpenFault::FAULT_NOT_CREATABLE;
    return EM_CREATE_FAILED;
  }
  const enErrorMessage read = ReadRecords(torn);
  if (read != EM_SUCCESS) {
    Close();
    m_fault = read == EM_BAD_FORMAT   ? tagOpenFault::FAULT_DAMAGED
              : read == EM_OPEN_FAILED ? tagOpenFault::FAULT_UNREADABLE
                                       : tagOpenFault::FAULT_NOT_CREATABLE;
  }
  return read;
}

// Decodes into a local list and takes it over only at the end, so a failure leaves m_list as it
// was.
enErrorMessage CDataFile::ReadRecords(bool tornTail) {
  const int n = m_file.GetFileLength();
  std::vector<char> payload(static_cast<std::size_t>(n));
  if (n > 0 && m_file.ReadBaseFile(payload.data(), 0, n) != EM_SUCCESS) return EM_OPEN_FAILED;
  const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
  std::size_t at = 0;
  CValueList list;
  while (at < payload.size()) {
    auto rec = std::make_shared<tagValueInfo>();
    std::size_t used = 0;
    if (DecodeRecord(bytes + at, payload.size() - at, *rec, used) != RecordScan::Complete) {
      // An incomplete record is damage, except in a file with a torn tail: there the whole records
      // before it are kept. If these end at byte 260 of 300, the payload is cut to 260.
      if (!tornTail) return EM_BAD_FORMAT;
      break;
    }
    list.push_back(std::move(rec));
    at += used;
  }
  // A torn append is repaired at once, so that the next append lands behind the last record.
  if (tornTail && m_file.ReplaceBaseFile(payload.data(), static_cast<int>(at)) != EM_SUCCESS) return EM_CREATE_FAILED;
  m_list = std::move(list);
  Changed();
  m_indexStale = true;
  return EM_SUCCESS;
}

void CDataFile::RebuildIndex() const {
  m_index.clear();
  for (int i = 0; i < static_cast<int>(m_list.size()); ++i) m_index[HashRecord(*m_list[i])].push_back(i);
  m_indexStale = false;
}

// Equal hashes only narrow the search; IsSameRecord decides. Positions are stored in rising order,
// so the first match in the list is returned.
int CDataFile::Find(const tagValueInfo& record) {
  if (m_indexStale) RebuildIndex();
  const auto it = m_index.find(HashRecord(record));
  if (it == m_index.end()) return -1;
  for (int i : it->second)
    if (IsSameRecord(*m_list[static_cast<std::size_t>(i)], record)) return i;
  return -1;
}

bool CDataFile::AddTip(const tagValueInfo& record, bool checkDuplicate, bool writeNow) {
  std::vector<char> encoded;
  // Encoding comes first, so a record that cannot be encoded changes neither list nor file.
  if (!EncodeRecord(record, encoded)) return false;
  auto copy = std::make_shared<tagValueInfo>();
  copy->nStrings = record.nStrings;
  copy->nValues = record.nValues;
  // Cuts each string at its first NUL before the duplicate search, so that Find compares the form
  // in which records are kept.
  for (int i = 0; i < record.nStrings; ++i) copy->strings[i] = record.strings[i].substr(0, record.strings[i].find('\0'));
  for (int i = 0; i < record.nValues; ++i) copy->values[i] = record.values[i];
  if (checkDuplicate && Find(*copy) >= 0) return true;
  // Needed when the duplicate check was skipped: adding a position to a stale index would leave
  // the older ones wrong.
  if (m_indexStale) RebuildIndex();
  m_index[HashRecord(*copy)].push_back(static_cast<int>(m_list.size()));
  m_list.push_back(std::move(copy));
  Changed();
  if (!writeNow) return true;
  // The record stays in the list even when it cannot be written; false tells the caller so.
  if (!m_file.IsOpen()) return false;
  return m_file.WriteBaseFile(encoded.data(), m_file.GetFileLength(), static_cast<int>(encoded.size())) ==
         EM_SUCCESS;
}

tagValueInfo* CDataFile::GetTip(int i) {
  if (i < 0 || i >= GetTipCount()) return nullptr;
  Changed();
  // The caller may change the record through the pointer, after which its stored hash no longer
  // fits.
  m_indexStale = true;
  return m_list[static_cast<std::size_t>(i)].get();
}

const tagValueInfo* CDataFile::GetTip(int i) const {
  if (i < 0 || i >= GetTipCount()) return nullptr;
  return m_list[static_cast<std::size_t>(i)].get();
}

std::shared_ptr<const tagValueInfo> CDataFile::GetSharedTip(int i) const {
  if (i < 0 || i >= GetTipCount()) return nullptr;
  return m_list[static_cast<std::size_t>(i)];
}

int CDataFile::GetTipCount() const { return static_cast<int>(m_list.size()); }

CValueList* CDataFile::GetAllTip() {
  Changed();
  m_indexStale = true;
  return &m_list;
}

std::shared_ptr<const CValueList> CDataFile::GetSnapshot() const {
  // Copies the pointers, not the records, so a snapshot costs little even for a long list.
  if (!m_snapshot) m_snapshot = std::make_shared<const CValueList>(m_list);
  return m_snapshot;
}

bool CDataFile::Rewrite(const CValueList& list) {
  std::vector<char> payload;
  for (const auto& rec : list)
    if (!EncodeRecord(*rec, payload)) return false;
  return m_file.ReplaceBaseFile(payload.data(), static_cast<int>(payload.size())) == EM_SUCCESS;
}

bool CDataFile::Save() { return m_file.IsOpen() && Rewrite(m_list); }

bool CDataFile::DelTip(int i) {
  if (i < 0 || i >= GetTipCount()) return true;
  CValueList next(m_list);
  next.erase(next.begin() + i);
  // A file that is not open (a day whose folder could not be made) lives in memory only: the
  // record goes, and the result says that nothing reached the disk.
  const bool written = m_file.IsOpen() && Rewrite(next);
  if (!written && m_file.IsOpen()) return false;
  m_list = std::move(next);
  Changed();
  m_indexStale = true;
  return written;
}

bool CDataFile::ClearFile() {
  if (m_file.IsOpen() && m_file.ClearBaseFile() != EM_SUCCESS) return false;
  m_list.clear();
  Changed();
  m_index.clear();
  m_indexStale = false;
  return true;
}

enErrorMessage CDataFile::SaveAs(const std::string& path) { return m_file.SaveAs(path); }
