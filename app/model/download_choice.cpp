/*
 * Builds the list of codes that can be picked for a download from a set of parameter records, and
 * writes the picks back into their flags. The constructor sorts the records into groups, with
 * m_where giving the position of each code and m_chosen starting from the stored flags. All later
 * changes go through Add and Remove, which alter only m_chosen, so groups and positions stay
 * fixed. ApplyFlags finally transfers the choice to the records.
 */
#include "app/model/download_choice.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_rows.h"
#include "app/model/param_file.h"

#include <iterator>

namespace {

int AttributeImage(const tagFunCode& code) {
  // This combination gets an image of its own; all others share the one from ModifyRowImage.
  if (code.attribute == 0 && code.batchMode == 2) return 6;
  return ModifyRowImage(code);
}

}  // namespace

CDownloadChoice::CDownloadChoice(const CMachine& drive, const CValueList& records, bool hiddenMode) {
  const int hidden = drive.GetHiddenGroup();
  // Holds positions in m_groups and not pointers, because the vector may move its groups as it
  // grows.
  std::map<int, std::size_t> groupAt;
  // Element 0 is not treated as a parameter record, here or in ApplyFlags.
  for (std::size_t n = 1; n < records.size(); ++n) {
    if (!records[n]) continue;
    const tagParamRecord r = DecodeParamRecord(*records[n]);
    if (r.group == hidden && !hiddenMode) continue;
    const tagFunCode* code = ParaEntryOf(drive, r.group, r.index);
    // A second record of a code changes nothing of the choice: both get the same flag.
    if (!code || m_where.count({r.group, r.index})) continue;
    auto at = groupAt.find(r.group);
    if (at == groupAt.end()) {
      tagDownloadGroup g;
      g.group = r.group;
      g.heading = FormatLangText("IDS_CDownloadDlg_str5", r.group) + " " + drive.m_pTables->groups[static_cast<std::size_t>(r.group)].name;
      m_groups.push_back(std::move(g));
      at = groupAt.emplace(r.group, m_groups.size() - 1).first;
    }
    tagDownloadCode c;
    c.group = r.group;
    c.index = r.index;
    // Attributes from 2 up and batch mode 2 make a code fixed: it is listed but cannot be picked.
    c.choosable = code->attribute < 2 && code->batchMode != 2;
    c.attributeImage = AttributeImage(*code);
    c.cells[0] = FormatParaCode(r.group, r.index);
    c.cells[1] = code->name;
    c.cells[2] = code->kind == 0 ? OptionTextOf(*code, r.raw) : drive.FormatValue(r.group, r.index, r.raw);
    std::vector<tagDownloadCode>& codes = m_groups[at->second].codes;
    // The size before the append is the index the new code will get, so this must come before
    // push_back.
    m_where[{r.group, r.index}] = {at->second, codes.size()};
    // A set flag on a fixed code is ignored, which keeps m_chosen limited to choosable codes.
    if (c.choosable && r.flag) m_chosen.insert({r.group, r.index});
    codes.push_back(std::move(c));
  }
}

const tagDownloadCode* CDownloadChoice::Candidate(int group, int index) const {
  auto it = m_where.find({group, index});
  if (it == m_where.end()) return nullptr;
  return &m_groups[it->second.first].codes[it->second.second];
}

int CDownloadChoice::CandidateImage(int group, int index) const {
  const tagDownloadCode* c = Candidate(group, index);
  if (!c) return -1;
  if (!c->choosable) return kDownloadFixed;
  return IsChosen(group, index) ? kDownloadChosen : kDownloadNotChosen;
}

bool CDownloadChoice::Add(int group, int index) {
  const tagDownloadCode* c = Candidate(group, index);
  // True only when the choice really changed; a code that is unknown, fixed or already chosen
  // gives false.
  return c && c->choosable && m_chosen.insert({group, index}).second;
}

// Needs no test for fixed codes, since they do not get into the set.
bool CDownloadChoice::Remove(int group, int index) { return m_chosen.erase({group, index}) != 0; }

const tagDownloadGroup* CDownloadChoice::Group(int group) const {
  for (const tagDownloadGroup& g : m_groups)
    if (g.group == group) return &g;
  return nullptr;
}

// Returns just the codes whose state changed, so choosing a group with 2 of its 5 choosable codes
// already picked reports 3.
std::vector<std::pair<int, int>> CDownloadChoice::SetGroup(int group, bool chosen) {
  std::vector<std::pair<int, int>> changed;
  const tagDownloadGroup* g = Group(group);
  if (!g) return changed;
  for (const tagDownloadCode& c : g->codes) {
    if (chosen ? Add(c.group, c.index) : Remove(c.group, c.index)) changed.emplace_back(c.group, c.index);
  }
  return changed;
}

std::vector<std::pair<int, int>> CDownloadChoice::AddGroup(int group) { return SetGroup(group, true); }
std::vector<std::pair<int, int>> CDownloadChoice::RemoveGroup(int group) { return SetGroup(group, false); }

std::vector<std::pair<int, int>> CDownloadChoice::SetAll(bool chosen) {
  std::vector<std::pair<int, int>> changed;
  for (const tagDownloadGroup& g : m_groups) {
    auto part = SetGroup(g.group, chosen);
    changed.insert(changed.end(), part.begin(), part.end());
  }
  return changed;
}

bool CDownloadChoice::HasChosenIn(int group) const {
  // Finds the first chosen code at or after the group's index 0, which may belong to a later
  // group. With only {2, 5} chosen, asking for group 1 lands there and answers false.
  auto it = m_chosen.lower_bound({group, 0});
  return it != m_chosen.end() && it->first == group;
}

void CDownloadChoice::ApplyFlags(CValueList& records) const {
  for (std::size_t n = 1; n < records.size(); ++n) {
    if (!records[n]) continue;
    const tagParamRecord r = DecodeParamRecord(*records[n]);
    const auto v0 = static_cast<std::uint32_t>(records[n]->values[0]);
    const std::uint32_t flag = IsChosen(r.group, r.index) ? 1u : 0u;
    // Only the low byte is replaced and the upper 24 bits are kept: 0x12345601 becomes 0x12345600
    // when the code is not chosen. Records that are not candidates are written as well.
    records[n]->values[0] = static_cast<std::int32_t>((v0 & 0xFFFFFF00u) | flag);
  }
}
