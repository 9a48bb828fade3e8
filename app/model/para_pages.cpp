/*
 * Works out which tabs the parameter pane shows for a drive and what a group page contains, from
 * layout rectangles to headings and rows. The group questions go through GroupOf, which finds the
 * model's table entry, while the row texts come from ParaGroupCodeRows and are only adjusted here.
 * Nothing is cached, so each call reflects the drive's current model and version.
 */
#include "app/model/para_pages.h"

#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/modify_records.h"

namespace {

constexpr int kHeadingHeight = 26;
constexpr int kBottomHeight = 115;
// The list ends 140 above the bottom, the two bottom lists start 115 above it: 25 pixels apart.
constexpr int kListBottomGap = 140;
constexpr int kLegendFirstImage = 2;
constexpr int kLegendRows = 5;

// The result points into the model's tables. It is null for a group number out of range or an
// unknown model, but an empty group still gives a pointer, with count 0.
const tagFunGroup* GroupOf(const CMachine& drive, int group) {
  if (group < 0 || group >= kDriveGroups) return nullptr;
  const tagModelTables* tables = FindModelTables(drive.GetModelName(), drive.GetVersion());
  return tables ? &tables->groups[static_cast<std::size_t>(group)] : nullptr;
}

}  // namespace

bool HasGroupCodes(const CMachine& drive, int group) {
  const tagFunGroup* g = GroupOf(drive, group);
  return g && g->count > 0;
}

bool IsGroupTabShown(const CMachine& drive, int group, bool hiddenMode) {
  // Comes first so that hidden mode cannot bring up a tab for a group without codes.
  if (!HasGroupCodes(drive, group)) return false;
  return hiddenMode || !drive.m_pListItem || drive.m_pListItem->hiddenGroup != group;
}

int PageTabIndex(int page, int groupPages) {
  // With 3 group pages the valid pages are 0 to 4, and page 5 gives -1.
  if (page < 0 || page >= kParaFirstGroupTab + groupPages) return -1;
  return page;
}

tagMouldLayout MouldPageLayout(int W, int H) {
  tagMouldLayout l;
  l.heading = {0, 0, W, kHeadingHeight};
  l.list = {0, kHeadingHeight, W, H - kListBottomGap};
  // Multiplied before dividing, so the integer division loses less than a pixel: W = 1000 gives
  // the legend 400 and the information list 600.
  const int split = 2 * W / 5;
  l.legend = {0, H - kBottomHeight, split, kBottomHeight};
  l.info = {split, H - kBottomHeight, 3 * W / 5, kBottomHeight};
  return l;
}

std::vector<tagLegendRow> MouldLegendRows() {
  std::vector<tagLegendRow> rows;
  // Image and text number advance together: row 0 pairs image 2 with str6, row 4 pairs image 6
  // with str10.
  for (int r = 0; r < kLegendRows; ++r)
    rows.push_back({kLegendFirstImage + r, GetLangText("IDS_CFormViewMould_str" + std::to_string(6 + r))});
  return rows;
}

std::vector<std::string> MouldInfoLines(const tagFunCode& code, int group, int index, const std::string& language) {
  std::vector<std::string> lines;
  lines.push_back(FormatParaCode(group, index) + " " + code.name + (language == "EN" ? " " : "") +
                  GetLangText("IDS_CFormViewMould_str11"));
  int n = 0;
  // Stops at the list's end or at optionCount, whichever comes first, so a code without options
  // yields just the title line.
  for (const tagFunOption* o = code.options; o && n < code.optionCount; o = o->next, ++n) lines.push_back(o->text);
  return lines;
}

std::string MouldHeading(const CMachine& drive, int group) {
  const tagFunGroup* g = GroupOf(drive, group);
  return FormatLangText("IDS_CFormViewMould_str15", group) + " " + (g ? g->name : std::string());
}

std::vector<tagParaCodeRow> MouldPageRows(const CMachine& drive, int group) {
  std::vector<tagParaCodeRow> rows = ParaGroupCodeRows(drive, group);
  const tagFunGroup* g = GroupOf(drive, group);
  for (tagParaCodeRow& row : rows) {
    // g needs no null test here: ParaGroupCodeRows returns rows only for a group in range with
    // tables found by the same lookup.
    const int kind = g->entries[static_cast<std::size_t>(row.index)].kind;
    // The cells leave out the mark column, so view column 3 is cells[2].
    if (kind < 0 || kind > 2) row.cells[kParaEditValueColumn - 1].clear();
  }
  return rows;
}
