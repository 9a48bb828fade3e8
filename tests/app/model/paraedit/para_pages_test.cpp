// What the parameter tab pane and its group pages decide over the shipped tables: the group
// tabs per model and hidden mode, the tab of a logical page, the page layout for a client size,
// the legend, the information lines per kind and language, the heading and a page's rows.
#include "app/model/para_pages.h"
#include "shipped_drive_fixture.h"

namespace {

std::vector<int> ShownGroups(const CMachine& drive, bool hiddenMode) {
  std::vector<int> out;
  for (int g = 0; g < kDriveGroups; ++g)
    if (IsGroupTabShown(drive, g, hiddenMode)) out.push_back(g);
  return out;
}

tagFunGroup& TableGroup(const std::string& model, int group) {
  return FindModelTables(model, "")->groups[static_cast<std::size_t>(group)];
}

using ParaPagesTest = ShippedDriveTest;

TEST_F(ParaPagesTest, GroupTabsFollowTheModelAndHiddenMode) {
  const struct {
    const char* model;
    std::vector<int> groups;
  } cases[] = {
      {"ZQ150", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 33}},
      {"ZQ5500", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 33}},
  };
  for (const auto& c : cases) {
    CMachine& drive = AddDrive(c.model);
    EXPECT_EQ(ShownGroups(drive, false), c.groups) << c.model;
    std::vector<int> withHidden = c.groups;
    withHidden.push_back(49);
    EXPECT_EQ(ShownGroups(drive, true), withHidden) << c.model;
    // The hidden group has codes: its page stays bound while its tab is hidden.
    EXPECT_TRUE(HasGroupCodes(drive, 49)) << c.model;
    EXPECT_FALSE(HasGroupCodes(drive, 48)) << c.model;
    EXPECT_FALSE(HasGroupCodes(drive, -1)) << c.model;
    EXPECT_FALSE(HasGroupCodes(drive, 50)) << c.model;
  }
}

TEST_F(ParaPagesTest, PageTabIndexTable) {
  const struct {
    int page, groupPages, tab;
  } cases[] = {
      {0, 50, 0}, {1, 50, 1}, {2, 50, 2}, {51, 50, 51}, {52, 50, -1}, {-1, 50, -1},
      {0, 0, 0},  {1, 0, 1},  {2, 0, -1}, {3, 2, 3},    {4, 2, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PageTabIndex(c.page, c.groupPages), c.tab) << c.page << " of " << c.groupPages;
}

TEST_F(ParaPagesTest, LayoutForAClientSize) {
  const tagMouldLayout l = MouldPageLayout(1000, 700);
  EXPECT_EQ(l.heading, (tagPageRect{0, 0, 1000, 26}));
  EXPECT_EQ(l.list, (tagPageRect{0, 26, 1000, 560}));
  EXPECT_EQ(l.legend, (tagPageRect{0, 585, 400, 115}));
  EXPECT_EQ(l.info, (tagPageRect{400, 585, 600, 115}));
  // Widths that do not divide by five: the two bottom lists still meet.
  const tagMouldLayout odd = MouldPageLayout(1003, 300);
  EXPECT_EQ(odd.legend.w, 401);
  EXPECT_EQ(odd.info.x, 401);
  EXPECT_EQ(odd.info.w, 601);
}

TEST_F(ParaPagesTest, LegendHasFiveAttributeRows) {
  const std::vector<tagLegendRow> rows = MouldLegendRows();
  ASSERT_EQ(rows.size(), 5u);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(rows[r].image, 2 + r);
    EXPECT_EQ(rows[r].text, GetLangText("IDS_CFormViewMould_str" + std::to_string(6 + r)));
    EXPECT_NE(rows[r].text, "Not Found") << r;
  }
}

TEST_F(ParaPagesTest, InfoLinesPerKindAndLanguage) {
  tagFunCode decimal;
  decimal.kind = 1;
  decimal.name = "Rated speed";
  tagFunOption second{"1: Reverse", nullptr, 1};
  tagFunOption first{"0: Forward", &second, 0};
  tagFunCode options;
  options.kind = 0;
  options.name = "Direction";
  options.options = &first;
  options.optionCount = 2;
  const std::string key = GetLangText("IDS_CFormViewMould_str11");
  const struct {
    const tagFunCode* code;
    const char* language;
    std::vector<std::string> lines;
  } cases[] = {
      {&decimal, "EN", {"P03.07 Rated speed " + key}},
      {&decimal, "CN", {"P03.07 Rated speed" + key}},
      {&options, "EN", {"P03.07 Direction " + key, "0: Forward", "1: Reverse"}},
      {&options, "DE", {"P03.07 Direction" + key, "0: Forward", "1: Reverse"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MouldInfoLines(*c.code, 3, 7, c.language), c.lines) << c.language;
  // The option count bounds the list even when the chain goes on.
  options.optionCount = 1;
  EXPECT_EQ(MouldInfoLines(options, 3, 7, "EN").size(), 2u);
}

TEST_F(ParaPagesTest, PageRowsAndHeading) {
  CMachine& drive = AddDrive("ZQ150");
  const tagFunGroup& g0 = TableGroup("ZQ150", 0);
  const std::vector<tagParaCodeRow> rows = MouldPageRows(drive, 0);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().cells[0], "P00.00");
  EXPECT_EQ(MouldHeading(drive, 0), FormatLangText("IDS_CFormViewMould_str15", 0) + " " + g0.name);
  EXPECT_TRUE(MouldPageRows(drive, 48).empty());
  EXPECT_TRUE(MouldPageRows(drive, 50).empty());
  // A code of another kind keeps an empty value cell on the page ("****" in the editing view).
  tagFunGroup& g5 = TableGroup("ZQ150", 5);
  g5.entries[0].kind = 3;
  const std::vector<tagParaCodeRow> other = MouldPageRows(drive, 5);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other[0].cells[kParaEditValueColumn - 1], "");
  EXPECT_EQ(ParaEditValueText(drive, 5, 0), "****");
}

}  // namespace
