#pragma once
// The choice of the download selection dialog: the candidate codes of a parameter file, grouped
// as the file lists them, and which of them are chosen. A code is chosen at most once, whatever
// the order it is chosen in; the chosen codes are always listed in group and index order. On OK
// the choice becomes the records' download flags.
#include "filebase/ValueInfo.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CMachine;

// Images of the dialog's rows.
inline constexpr int kDownloadGroupClosed = 0;
inline constexpr int kDownloadGroupOpen = 1;
inline constexpr int kDownloadNotChosen = 7;
inline constexpr int kDownloadChosen = 8;
inline constexpr int kDownloadFixed = 9;  // cannot be chosen

struct tagDownloadCode {
  int group = 0;
  int index = 0;
  bool choosable = false;  // writable and read in the batches
  int attributeImage = 2;  // image of column 1
  std::string cells[3];    // columns 1 to 3: code, name, value
};

struct tagDownloadGroup {
  int group = 0;
  std::string heading;  // IDS_CDownloadDlg_str5 of the group, then the group's name
  std::vector<tagDownloadCode> codes;
};

class CDownloadChoice {
 public:
  // The candidates of the checked records (header first, as CParamFile gives them), in file
  // order; the hidden group's only in hidden mode. A flagged choosable code starts chosen.
  CDownloadChoice(const CMachine& drive, const CValueList& records, bool hiddenMode);

  const std::vector<tagDownloadGroup>& Candidates() const { return m_groups; }
  const tagDownloadCode* Candidate(int group, int index) const;
  const tagDownloadGroup* Group(int group) const;
  bool IsChosen(int group, int index) const { return m_chosen.count({group, index}) != 0; }
  // 7, 8 or 9; -1 for a code that is no candidate.
  int CandidateImage(int group, int index) const;

  // True when the code's state changed (a fixed or unknown code never changes).
  bool Add(int group, int index);
  bool Remove(int group, int index);
  // The codes whose state changed, in candidate order.
  std::vector<std::pair<int, int>> AddGroup(int group);
  std::vector<std::pair<int, int>> RemoveGroup(int group);
  std::vector<std::pair<int, int>> AddAll() { return SetAll(true); }
  std::vector<std::pair<int, int>> RemoveAll() { return SetAll(false); }

  // Chosen codes in group and index order.
  std::vector<std::pair<int, int>> Chosen() const { return {m_chosen.begin(), m_chosen.end()}; }
  bool HasChosenIn(int group) const;

  // Every code record's flag (low byte of value 0) becomes 1 when its code is chosen, else 0;
  // the header stays as it is.
  void ApplyFlags(CValueList& records) const;

 private:
  std::vector<std::pair<int, int>> SetGroup(int group, bool chosen);
  std::vector<std::pair<int, int>> SetAll(bool chosen);

  std::vector<tagDownloadGroup> m_groups;
  std::map<std::pair<int, int>, std::pair<std::size_t, std::size_t>> m_where;  // code -> group, row
  std::set<std::pair<int, int>> m_chosen;
};
