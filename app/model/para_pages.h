#pragma once
// What the parameter tab pane and its group pages decide: which group tabs a drive's model
// shows, the tab of a logical page, where a page puts its heading and lists, the legend's rows,
// the information lines of a code and the rows of one group's page. The widgets only map these
// onto tabs, labels and lists.
#include "app/model/model_tables.h"
#include "app/model/para_edit_rows.h"

#include <string>
#include <vector>

class CMachine;

// Tabs of the pane: 0 the editing view, 1 the modified-parameters view, 2 + g the page of group g.
inline constexpr int kParaFirstGroupTab = 2;

// Whether the page of group shows its tab for the drive: the model has codes in the group and
// the group is not the model's hidden one (in hidden mode no group is hidden).
bool IsGroupTabShown(const CMachine& drive, int group, bool hiddenMode);
// Whether a page of group may stay bound to the drive: its model has codes in the group.
bool HasGroupCodes(const CMachine& drive, int group);

// The tab of logical page n (0 editing view, 1 modified view, n >= 2 the (n - 2)-th of the
// groupPages group pages); -1 when there is none.
int PageTabIndex(int page, int groupPages);

struct tagPageRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const tagPageRect&) const = default;
};
struct tagMouldLayout {
  tagPageRect heading, list, legend, info;
};
// The page's parts for a client area of width W and height H.
tagMouldLayout MouldPageLayout(int W, int H);

struct tagLegendRow {
  int image = 0;
  std::string text;
};
// The five fixed rows of the legend: the attribute images and their texts.
std::vector<tagLegendRow> MouldLegendRows();

// The information list of code (group, index): its number and name with the key text (a blank
// before it when the language code is "EN"), then one line per option text.
std::vector<std::string> MouldInfoLines(const tagFunCode& code, int group, int index, const std::string& language);

// The heading of a group's page: IDS_CFormViewMould_str15 with the group, a blank and its name.
std::string MouldHeading(const CMachine& drive, int group);

// The rows of one group's page, in code order; value cells of kinds other than options, decimal
// and hexadecimal stay empty.
std::vector<tagParaCodeRow> MouldPageRows(const CMachine& drive, int group);
