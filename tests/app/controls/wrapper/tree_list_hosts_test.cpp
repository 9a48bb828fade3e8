// Every host's tree-list comes out of the one set-up helper as the host's row describes it.
#include "treelist_fixture.h"

#include "app/controls/tree_list_hosts.h"

#include <set>

namespace {

// Checks the set-up of tree-lists for the program's dialogs and views against a table of expected
// values kept here. For each row the host is looked up by name and by enum value, its lists are
// created through CreateHostTreeList, and their styles, colours and sizes are read back by
// message. Separate tests compare the order and uniqueness of the host table, hand over an image
// list, and check how edit words and cell parameters pack their fields into one number.
struct HostExpectation {
  const char* name;
  TreeListHost host;
  // A 0 in the second place means the host has one list only; the loop in the set-up test takes
  // its count from this.
  UINT ids[2];
  UINT style;
  UINT exStyle;
  int userData;
  COLORREF oddRows;
};
void PrintTo(const HostExpectation& c, std::ostream* os) { *os << c.name; }

// Colours are 0x00BBGGRR, so this one is red DC, green EB and blue FF.
constexpr COLORREF kPanel = 0xFFEBDC;
constexpr COLORREF kGrey = 0xF2EEEE;

// The order counts: the table test compares this array with the host table index by index, so a
// host added there needs its row at the same place here.
const HostExpectation kExpected[] = {
    {"CDlgCompareCode", TreeListHost::DlgCompareCode, {123, 124}, 0x180F, 0xF0000, 256, kGrey},
    {"CDlgLoadResult", TreeListHost::DlgLoadResult, {125, 0}, 0x1007, 0xF0000, 256, kPanel},
    {"CDlgTypeError", TreeListHost::DlgTypeError, {125, 0}, 0x1007, 0xF0000, 256, kPanel},
    {"CDlgUpDownResult", TreeListHost::DlgUpDownResult, {125, 0}, 0x1007, 0xF0000, 256, kPanel},
    {"CDownloadDlg", TreeListHost::DownloadDlg, {123, 1234}, 0x1803, 0, 0, kPanel},
    {"CFindMachineDlg", TreeListHost::FindMachineDlg, {12555, 0}, 0x110F, 0x70000, 256, kGrey},
    {"CFormviewAlarm", TreeListHost::FormviewAlarm, {123, 0}, 0x100C, 0xF0000, 256, kPanel},
    {"CFormviewAlarmHandle", TreeListHost::FormviewAlarmHandle, {123, 0}, 0x1808, 0xF0000, 256, kPanel},
    {"CFormViewHistoryAlarm", TreeListHost::FormViewHistoryAlarm, {123, 0}, 0x100C, 0xF0000, 256, kPanel},
    {"CFormViewHistoryStatus", TreeListHost::FormViewHistoryStatus, {123, 0}, 0x1808, 0xF0000, 256, kPanel},
    {"CFormviewModifyPara", TreeListHost::FormviewModifyPara, {123, 0}, 0x1004, 0xF0000, 256, kGrey},
    {"CFormViewMould", TreeListHost::FormViewMould, {125, 0}, 0x110F, 0xF0000, 256, kGrey},
    {"CFormviewParaEdit", TreeListHost::FormviewParaEdit, {123, 0}, 0x180B, 0xF0000, 256, kGrey},
    {"CFormViewRunParam", TreeListHost::FormViewRunParam, {123, 0}, 0x100C, 0xF0000, 256, kPanel},
    {"CFormViewSelectPara", TreeListHost::FormViewSelectPara, {123, 0}, 0x110F, 0xF0000, 256, kGrey},
    {"CFormviewStatus", TreeListHost::FormviewStatus, {123, 0}, 0x100C, 0xF0000, 256, kPanel},
    {"CFormviewUnit", TreeListHost::FormviewUnit, {123, 0}, 0x100C, 0xF0000, 256, kPanel},
    {"CSelectDelDlg", TreeListHost::SelectDelDlg, {125, 0}, 0x1107, 0xF0000, 256, kPanel},
    {"CViewControl", TreeListHost::ViewControl, {123, 0}, 0x110C, 0xF0000, 256, kPanel},
};

class HostSetUpTest : public ::testing::TestWithParam<HostExpectation> {};

TEST_P(HostSetUpTest, TheHelperSetsTheControlUpByTheHostsRow) {
  const HostExpectation& e = GetParam();
  const tagTreeListHost* row = FindTreeListHost(e.name);
  ASSERT_NE(row, nullptr);
  // Both lookups must reach the same row, so the addresses are compared and not the contents.
  EXPECT_EQ(row, &TreeListHostRow(e.host));
  // Owns the lists created below. With two lists, the first still exists while the second is made
  // and checked.
  QWidget host;
  const int lists = e.ids[1] != 0 ? 2 : 1;
  for (int n = 0; n < lists; ++n) {
    // Adds the list number to any failure message inside the loop.
    SCOPED_TRACE(n);
    CTreeListCtrl* list = CreateHostTreeList(&host, *row, n, nullptr, QRect(0, 0, 300, 150));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &host);
    EXPECT_EQ(list->GetDlgCtrlID(), e.ids[n]);
    EXPECT_EQ(list->Data()->dwStyle & 0xFFFF, e.style);
    constexpr UINT kWindow = CTreeListCtrl::WS_CHILD | CTreeListCtrl::WS_VISIBLE | CTreeListCtrl::WS_BORDER;
    // Compared with the whole mask, because a test for non-zero would pass with just one of the
    // three bits set.
    EXPECT_EQ(list->GetStyle() & kWindow, kWindow);
    EXPECT_TRUE(list->isVisibleTo(&host));
    EXPECT_EQ(list->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 300, 150));
    EXPECT_EQ(static_cast<UINT>(list->SendMessage(TVM_GETEXTENDEDSTYLE)), e.exStyle);
    EXPECT_EQ(list->SendMessage(TLM_GETUSERDATASIZE), e.userData);
    // Parameter 1 asks for the odd rows' colour, the one that differs between hosts; 0 and 2 must
    // give the panel colour for all of them.
    EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TVM_GETBKCOLOR, 1)), e.oddRows);
    EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TVM_GETBKCOLOR, 2)), kPanel);
    EXPECT_EQ(static_cast<COLORREF>(list->SendMessage(TVM_GETBKCOLOR, 0)), kPanel);
    // Hosts with check boxes get the built-in boxes from their style.
    EXPECT_EQ(list->SendMessage(TVM_GETIMAGELIST, TVSIL_STATE) != 0, (e.style & TVS_CHECKBOXES) != 0);
    // No image list was passed in, so the normal one must stay null, even where the style brings
    // state images.
    EXPECT_EQ(list->SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL), 0);
    EXPECT_EQ(list->LockViolations(), 0);
  }
  // List numbers start at 0, so the count itself is the first invalid one: 1 for a host with a
  // single list, 2 for a host with two.
  EXPECT_EQ(CreateHostTreeList(&host, *row, lists), nullptr);  // a list the host does not have
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostSetUpTest, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostTable, HoldsTheNineteenHostsInOrderOnce) {
  const TreeListHostTable& table = TreeListHosts();
  // Fatal on a mismatch, as the loop uses the table's indices on kExpected and would run past its
  // end.
  ASSERT_EQ(table.size(), std::size(kExpected));
  std::set<std::string> names;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_STREQ(table[i].pszName, kExpected[i].name);
    names.insert(table[i].pszName);
  }
  // The set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(names.size(), table.size());
  // An unknown name and an empty one both give null, which callers have to check before using the
  // row.
  EXPECT_EQ(FindTreeListHost("CTreeListCtrl"), nullptr);
  EXPECT_EQ(FindTreeListHost(""), nullptr);
}

TEST(HostTable, AnImageListGoesToTheControl) {
  QWidget host;
  auto* images = new TreeListImageList;
  images->cx = 16;
  images->cy = 16;
  images->images.assign(3, QPixmap(16, 16));
  CTreeListCtrl* list =
      CreateHostTreeList(&host, TreeListHostRow(TreeListHost::FormviewParaEdit), 0, images, QRect(0, 0, 200, 100));
  ASSERT_NE(list, nullptr);
  // The message returns the image list's address as a number, so this proves that the control uses
  // the very object passed in and not a copy.
  EXPECT_EQ(list->SendMessage(TVM_GETIMAGELIST, TVSIL_NORMAL), reinterpret_cast<LRESULT>(images));
  // The control takes its image height from the list's cy.
  EXPECT_EQ(list->Data()->cyImage, 16);
}

TEST(HostTable, EditWordsAndCellParametersPackTheirFields) {
  // The second argument goes in from bit 11 up: 3 << 11 is 0x1800, and with the mode's 0x186 the
  // word is 0x1986.
  EXPECT_EQ(EditModeWord(kEditNumber, 3), static_cast<WPARAM>(3 << 11 | 0x186));
  // The third argument starts at bit 25: 5 << 25 is 0xA000000, which gives 0xA001A8E in all.
  EXPECT_EQ(EditModeWord(kEditChoice, 3, 5), static_cast<WPARAM>(5u << 25 | 3 << 11 | 0x28E));
  EXPECT_EQ(EditModeWord(kEditValueText, 3), static_cast<WPARAM>(0x1904));
  EXPECT_EQ(EditModeWord(kEditNone, 1), static_cast<WPARAM>(0x800));
  // 100 << 25 is 0xC8000000 and reaches the top bit of 32, so the shift has to be unsigned; a
  // signed one would give a negative number that widens wrongly to a 64-bit WPARAM.
  EXPECT_EQ(EditModeWord(kEditChoice, 3, 100), static_cast<WPARAM>(100u << 25 | 3 << 11 | 0x28E));
  // The second argument fills the top byte and the first the bits below it: 3 << 24 with 0x1234 is
  // 0x3001234.
  EXPECT_EQ(CellParam(0x1234, 3), static_cast<WPARAM>(0x3001234));
  EXPECT_EQ(CellParam(7, 255), static_cast<WPARAM>(0xFF000007));
}

}  // namespace
