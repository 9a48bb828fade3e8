#pragma once
// A record file: a container whose payload is a sequence of records. The records are kept in
// memory in file order and the file is kept in step with that list.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "filebase/ErrorMessage.h"
#include "filebase/FileBase.h"
#include "filebase/ValueInfo.h"

class CDataFile {
 public:
  CDataFile();
  ~CDataFile();
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // Opens or creates the file; with clear it is emptied, otherwise every record is read. A tail
  // torn by a crash during an append is cut back to the last whole record.
  enErrorMessage Open(const std::string& path, bool clear);
  void Close();
  // Rewrites the whole file from the list, atomically.
  bool Save();
  // Appends a copy of record to the list and, with writeNow, its encoding to the file. With
  // checkDuplicate an equal record already listed adds nothing (true). False when the record
  // cannot be stored (a count outside 0..60, more than 4096 bytes encoded; nothing changes), or
  // when writeNow is set and the record did not reach the disk (it stays in the list).
  bool AddTip(const tagValueInfo& record, bool checkDuplicate, bool writeNow);
  int Find(const tagValueInfo& record);
  // The i-th record, null when out of range; valid until it is deleted, the file is cleared,
  // closed or reopened. The non-const form lets a single-threaded owner change records in place.
  tagValueInfo* GetTip(int i);
  const tagValueInfo* GetTip(int i) const;
  std::shared_ptr<const tagValueInfo> GetSharedTip(int i) const;
  int GetTipCount() const;
  // The list itself (for a single-threaded owner that edits records and then calls Save).
  CValueList* GetAllTip();
  // A copy of the list as it is now, shared by the records; later changes of the file never
  // alter a snapshot. Taken again only after a change.
  std::shared_ptr<const CValueList> GetSnapshot() const;
  // Removes the i-th record and rewrites the file; out of range is true with nothing changed.
  // When the rewrite fails the record is put back and the result is false.
  bool DelTip(int i);
  // Empties the file (the two magics only) and frees every record; false when the file could not
  // be emptied (then nothing changes).
  bool ClearFile();
  enErrorMessage SaveAs(const std::string& path);
  void SetIndex(int index) { m_file.SetIndex(index); }
  int GetIndex() const { return m_file.GetIndex(); }
  bool IsOpen() const { return m_file.IsOpen(); }
  std::int64_t GetLastWriteMs() const { return m_file.GetLastWriteMs(); }
  // What kept the last open from succeeding (FAULT_NONE after a successful one).
  tagOpenFault::Kind GetOpenFault() const { return m_fault; }

 private:
  class Container : public CFileBase {
   public:
    using CFileBase::OpenContainer;
  };

  enErrorMessage ReadRecords(bool tornTail);
  bool Rewrite(const CValueList& list);
  void Changed() { m_snapshot.reset(); }
  void RebuildIndex() const;

  CValueList m_list;
  mutable std::shared_ptr<const CValueList> m_snapshot;
  Container m_file;
  // Hash of each record -> its positions, ascending; makes the duplicate test of an append O(1).
  mutable std::unordered_map<std::uint64_t, std::vector<int>> m_index;
  mutable bool m_indexStale = false;
  tagOpenFault::Kind m_fault = tagOpenFault::FAULT_NONE;
};
