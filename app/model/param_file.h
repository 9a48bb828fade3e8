#pragma once
// A parameter file opened for an import: record 0 names model and parameter-table version,
// every further record one code (group << 24 | index << 16 | download flag, raw value). The file
// is checked whole before anything uses it; a file with one bad record is refused whole. The
// download flags may then be changed in the records and saved back.
#include "filebase/DataFile.h"

#include <functional>
#include <string>

class CMachine;

enum class enParamFileFault {
  None,
  OpenFailed,  // IDS_CViewControl_str5
  NoRecords,   // IDS_CViewControl_str6
  OtherModel,  // IDS_CViewControl_str7
  BadRecord,   // IDS_CViewControl_str24 with the record and its reason
};

struct tagParamFileFault {
  enParamFileFault kind = enParamFileFault::None;
  int record = -1;     // the refused record's position in the file (0 is the header)
  std::string reason;  // what is wrong with it, as the message says it
};

// The message box text of a refusal; empty for None.
std::string ParamFileFaultText(const tagParamFileFault& fault);

// The checks of an open: a header of exactly the drive's model, "_" and version, and at least
// one code record; each code record no strings, two values, a group below 50, an index below the
// group's code count in the drive's tables, a raw value 0..0xFFFF and a flag of 0 or 1.
tagParamFileFault CheckParamRecords(const CValueList& records, const CMachine& drive);

// One code record's fields.
struct tagParamRecord {
  int group = 0;
  int index = 0;
  bool flag = false;
  std::uint16_t raw = 0;
};
tagParamRecord DecodeParamRecord(const tagValueInfo& record);

class CParamFile {
 public:
  // Opens an existing file and checks it for the drive; on a refusal the file is closed again,
  // unchanged.
  tagParamFileFault Open(const std::string& path, const CMachine& drive);
  // The records, header first; their download flags may be changed before SaveFlags.
  CValueList& Records() { return *m_file.GetAllTip(); }
  // Rewrites the file (atomically) with the records as they are now, and closes it.
  bool SaveFlags();
  void Close() { m_file.Close(); }

 private:
  CDataFile m_file;
};

// The cache path of an import: every flagged code record's raw value becomes the drive's
// cached value of its code (neither written to the drive nor saved nor recorded); calls shown
// for each code applied. Records are the checked ones of a CParamFile.
void ApplyParamRecordsToCache(CMachine& drive, const CValueList& records,
                              const std::function<void(int group, int index)>& shown);
