// The parameter tab pane offscreen over the shipped ZQ150 and ZQ5500 tables and the fake link
// manager: the tabs per model and hidden mode, showing a tab without activating it, pages of
// missing groups and of no drive unbound, a drive selected again left alone, the page layout,
// legend and information list, a check box reaching the selected view and the editing view,
// a committed value marked in the page and the editing view, and the value dialogs a page opens.
#include "tests/app/model/paraedit/shipped_drive_fixture.h"
#include "tests/app/views/view_test_app.h"
#include "tests/app/views/parameters/list_points.h"
#include "tests/app/modal_driver.h"

#include "app/controls/tree_list_hosts.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/model/machine_list.h"
#include "app/model/modify_records.h"
#include "app/model/para_edit_commands.h"
#include "app/model/para_pages.h"
#include "app/model/value_commit.h"
#include "app/shell/password_store.h"
#include "app/views/parameters/AllParaTabPane.h"
#include "app/views/parameters/FormViewMould.h"
#include "app/views/parameters/FormviewModifyPara.h"
#include "app/views/parameters/FormviewParaEdit.h"
#include "app/views/parameters/para_images.h"
#include "app/views/parameters/DlgHex.h"
#include "app/views/parameters/DlgSetPassWord.h"
#include "app/views/parameters/para_value_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Test double for the selected-parameters view. It writes the three notifications a page can send
// as text into one log, in the order they arrive, and ignores the remaining calls.
class FakeSelectPara : public IFormViewSelectPara {
 public:
  void SetMachine(CMachine*) override {}
  void UpdateValues(LPARAM) override {}
  void RefreshRows() override {}
  void OnHelp() override {}
  void MarkValueModified(int g, int i) override { log.push_back("modified " + FormatParaCode(g, i)); }
  void AddSelectedParam(int g, int i) override { log.push_back("add " + FormatParaCode(g, i)); }
  void RemoveSelectedParam(int g, int i) override { log.push_back("remove " + FormatParaCode(g, i)); }
  std::vector<std::string> log;
};

// Holds a shown tab pane with the fake selected view behind the global pointer. Tests call Select
// to bind a drive, ShowPage to bring a group's page to the front, and then the click helpers,
// which need that page visible to hit its cells.
class ParaTabPane : public ShippedDriveTest {
 protected:
  void SetUp() override {
    ShippedDriveTest::SetUp();
    // The global is set before the pane is built, so the pane and its pages have a receiver from
    // the start.
    g_pFormViewSelectPara = &select;
    pane = std::make_unique<CAllParaTabPane>();
    pane->resize(1400, 900);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  }
  void TearDown() override {
    // The pane goes first, while the drives and the fake view it may still refer to exist; only
    // then are the globals cleared and the base fixture torn down.
    pane.reset();
    g_pCurMachine = nullptr;
    g_pFormViewSelectPara = nullptr;
    ShippedDriveTest::TearDown();
  }
  // Adds a new drive on every call, makes it the current one and then binds the pane, so a second
  // call tests the change from one drive to another.
  CMachine& Select(const std::string& model) {
    CMachine& drive = AddDrive(model);
    g_pCurMachine = &drive;
    pane->SetMachine(&drive);
    return drive;
  }
  // Returns group numbers, not tab indexes. The group tabs follow two fixed ones, so P49 is tab 51
  // and appears here as 49.
  std::vector<int> ShownGroupTabs() {
    std::vector<int> out;
    for (int g = 0; g < 50; ++g)
      if (pane->isTabVisible(kParaFirstGroupTab + g)) out.push_back(g);
    return out;
  }
  // The expected counterpart of ShownGroupTabs, asked of the model's own rule and not of a fixed
  // list.
  std::vector<int> GroupsOf(const CMachine& drive, bool hiddenMode) {
    std::vector<int> out;
    for (int g = 0; g < 50; ++g)
      if (IsGroupTabShown(drive, g, hiddenMode)) out.push_back(g);
    return out;
  }
  CFormViewMould* ShowPage(int group) {
    pane->setCurrentIndex(pane->GetPageTabIndex(kParaFirstGroupTab + group));
    CFormViewMould* page = pane->Page(group);
    // EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a function
    // that returns the page.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    return page;
  }
  QPoint CheckBoxPoint(CFormViewMould* page, HTREEITEM item) {
    return ListCheckBoxPoint(page->TreeList(), item, page->TreeList()->viewport());
  }
  // Click and double click on the row's value cell, as a user opens its value dialog.
  void DoubleClickValue(CFormViewMould* page, HTREEITEM item) {
    CTreeListCtrl* list = page->TreeList();
    // The point is worked out once and used for both events, so the double click lands on the cell
    // the first click chose.
    const QPoint p = ListCellPoint(list, item, kParaEditValueColumn, list->viewport());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  }
  // Collects the first data word of each queued write (function 6) to one register, in queue
  // order. A test can so compare both the values and their number.
  std::vector<std::uint16_t> Writes(int reg) {
    std::vector<std::uint16_t> out;
    for (const tagTaskItem& t : port.Tasks())
      if (t.function == 6 && static_cast<int>(t.reg) == reg) out.push_back(t.data[0]);
    return out;
  }
  void ClickCheckBox(CFormViewMould* page, HTREEITEM item) {
    QTest::mouseClick(page->TreeList()->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxPoint(page, item));
  }

  // Declared before the pane, so it is destroyed after it even if TearDown did not release the
  // pane first.
  FakeSelectPara select;
  std::unique_ptr<CAllParaTabPane> pane;
};

TEST_F(ParaTabPane, TabsFollowTheModelAndHiddenMode) {
  // Two fixed tabs and one for each of the 50 groups exist from the start. Drives and hidden mode
  // change only their visibility, which keeps the tab indexes constant.
  EXPECT_EQ(pane->count(), 52);
  EXPECT_EQ(pane->tabText(0).toStdString(), GetLangText("IDS_CAllParaTabPane_str1"));
  EXPECT_EQ(pane->tabText(1).toStdString(), GetLangText("IDS_CAllParaTabPane_str2"));
  EXPECT_EQ(pane->tabText(2).toStdString(), "P00");
  EXPECT_EQ(pane->tabText(51).toStdString(), "P49");
  EXPECT_TRUE(ShownGroupTabs().empty());
  for (const char* model : {"ZQ150", "ZQ5500"}) {
    CMachine& drive = Select(model);
    EXPECT_TRUE(pane->isTabVisible(0) && pane->isTabVisible(1));
    EXPECT_EQ(ShownGroupTabs(), GroupsOf(drive, false)) << model;
    EXPECT_EQ(pane->EditView()->GetMachine(), &drive);
    g_bHiddenMode = true;
    // The call applies the changed flag to the tabs of the bound drive; the same drive need not be
    // set again.
    pane->UpdateGroupTabs();
    EXPECT_EQ(ShownGroupTabs(), GroupsOf(drive, true)) << model;
    EXPECT_TRUE(pane->isTabVisible(kParaFirstGroupTab + 49)) << model;
    g_bHiddenMode = false;
    pane->UpdateGroupTabs();
    EXPECT_FALSE(pane->isTabVisible(kParaFirstGroupTab + 49)) << model;
  }
}

TEST_F(ParaTabPane, PagesOfMissingGroupsAndOfNoDriveHoldNoDrive) {
  CMachine& zq150 = Select("ZQ150");
  ASSERT_TRUE(HasGroupCodes(zq150, 10));
  EXPECT_EQ(pane->Page(10)->GetMachine(), &zq150);
  // Page returns the widget whether it is bound or not, while GetGroupPage returns null for a page
  // without a drive, as the checks after the model change show.
  EXPECT_EQ(pane->GetGroupPage(10), pane->Page(10));
  // The hidden group's page is bound while its tab is hidden.
  EXPECT_EQ(pane->Page(49)->GetMachine(), &zq150);
  // Makes group 10 current so that the next Select has something to drop: ZQ5500 lacks the group,
  // and the pane must not keep pointing to its page.
  pane->SetCurrentGroupPage(pane->Page(10));
  CMachine& zq5500 = Select("ZQ5500");
  EXPECT_EQ(pane->GetCurrentGroupPage(), nullptr);
  ASSERT_FALSE(HasGroupCodes(zq5500, 10));
  EXPECT_EQ(pane->Page(10)->GetMachine(), nullptr);
  EXPECT_EQ(pane->GetGroupPage(10), nullptr);
  EXPECT_EQ(pane->Page(10)->TreeList()->GetRowCount(), 0);
  EXPECT_EQ(pane->Page(12)->GetMachine(), &zq5500);
  // Without a drive every page lets go of its machine, including that of group 49, whose tab was
  // hidden all along.
  pane->SetMachine(nullptr);
  for (int g = 0; g < 50; ++g) {
    EXPECT_EQ(pane->Page(g)->GetMachine(), nullptr) << g;
    EXPECT_EQ(pane->GetGroupPage(g), nullptr) << g;
  }
  EXPECT_TRUE(ShownGroupTabs().empty());
  EXPECT_EQ(pane->EditView()->GetMachine(), nullptr);
}

TEST_F(ParaTabPane, ShowingATabDoesNotActivateItAndTheSameDriveIsNotRefilled) {
  CMachine& drive = Select("ZQ150");
  // Starts on the first tab so that a tab becoming visible could be noticed if it took over the
  // current index.
  pane->setCurrentIndex(0);
  g_bHiddenMode = true;
  pane->UpdateGroupTabs();
  EXPECT_EQ(pane->currentIndex(), 0);
  g_bHiddenMode = false;
  pane->UpdateGroupTabs();
  ShowPage(5);
  EXPECT_EQ(pane->currentIndex(), kParaFirstGroupTab + 5);
  // The row handles are noted before the same drive is set again. Unchanged handles and an
  // unchanged current tab are the sign that nothing was filled anew.
  const HTREEITEM editRow = pane->EditView()->CodeItem(0, 0);
  const HTREEITEM pageRow = pane->Page(0)->CodeItem(0);
  pane->SetMachine(&drive);
  EXPECT_EQ(pane->EditView()->CodeItem(0, 0), editRow);
  EXPECT_EQ(pane->Page(0)->CodeItem(0), pageRow);
  EXPECT_EQ(pane->currentIndex(), kParaFirstGroupTab + 5);
}

TEST_F(ParaTabPane, PageLayoutHeadingLegendAndInfoList) {
  CMachine& drive = Select("ZQ150");
  CFormViewMould* page = ShowPage(0);
  // The size is taken after the page is shown, because the layout is worked out from the size the
  // tab gives it. Each child must then match its rectangle exactly.
  const QSize size = page->size();
  const tagMouldLayout l = MouldPageLayout(size.width(), size.height());
  EXPECT_EQ(page->Heading()->geometry(), QRect(l.heading.x, l.heading.y, l.heading.w, l.heading.h));
  EXPECT_EQ(page->TreeList()->geometry(), QRect(l.list.x, l.list.y, l.list.w, l.list.h));
  EXPECT_EQ(page->Legend()->geometry(), QRect(l.legend.x, l.legend.y, l.legend.w, l.legend.h));
  EXPECT_EQ(page->InfoList()->geometry(), QRect(l.info.x, l.info.y, l.info.w, l.info.h));
  EXPECT_EQ(page->Heading()->text().toStdString(), MouldHeading(drive, 0));
  ASSERT_EQ(page->Legend()->topLevelItemCount(), 5);
  EXPECT_EQ(page->Legend()->topLevelItem(2)->text(1).toStdString(), GetLangText("IDS_CFormViewMould_str8"));
  // P00.00 has three options: its number line and one line per option.
  const tagFunCode& code = FindModelTables("ZQ150", "")->groups[0].entries[0];
  ASSERT_EQ(code.kind, 0);
  CTreeListCtrl* list = page->TreeList();
  // ShowCodeInfo describes the focused row, so the focus is set before the call.
  list->FocusItem(page->CodeItem(0));
  page->ShowCodeInfo();
  const std::vector<std::string> lines = MouldInfoLines(code, 0, 0, "EN");
  // Asserted, not just expected, because the loop below uses the same index for the list and for
  // the lines.
  ASSERT_EQ(page->InfoList()->count(), static_cast<int>(lines.size()));
  for (int k = 0; k < page->InfoList()->count(); ++k)
    EXPECT_EQ(page->InfoList()->item(k)->text().toStdString(), lines[static_cast<std::size_t>(k)]);
  SaveViewPicture(*pane, "group_page_ZQ150.png");
}

TEST_F(ParaTabPane, ACheckBoxReachesTheSelectedViewAndTheEditingView) {
  Select("ZQ150");
  CFormViewMould* page = ShowPage(0);
  const HTREEITEM item = page->CodeItem(1);
  ASSERT_NE(item, 0u);
  // The click toggles, so the test needs to know that the box starts empty.
  ASSERT_FALSE(page->IsChecked(1));
  ClickCheckBox(page, item);
  EXPECT_TRUE(page->IsChecked(1));
  // Comparing the whole log also shows that one click sends only one notification.
  EXPECT_EQ(select.log, (std::vector<std::string>{"add P00.01"}));
  CTreeListCtrl* edit = pane->EditView()->TreeList();
  EXPECT_EQ(edit->GetItemImage(pane->EditView()->CodeItem(0, 1), 0), kImageMarked);
  ClickCheckBox(page, item);
  EXPECT_FALSE(page->IsChecked(1));
  EXPECT_EQ(select.log.back(), "remove P00.01");
  EXPECT_EQ(edit->GetItemImage(pane->EditView()->CodeItem(0, 1), 0), kImageNotMarked);
  // A mark set in another view ticks the page's box.
  SetCodeMarked(0, 2, true);
  EXPECT_TRUE(page->IsChecked(2));
  select.log.clear();
  page->OnSelectGroup();
  // Tries every possible index and skips those without a row, so gaps in the group's numbering do
  // no harm.
  for (int k = 0; k < 100; ++k) {
    if (page->CodeItem(k)) {
      EXPECT_TRUE(page->IsChecked(k)) << k;
    }
  }
  EXPECT_EQ(select.log.front(), "add P00.00");
  page->OnClearGroup();
  EXPECT_FALSE(page->IsChecked(0));
  EXPECT_EQ(edit->GetItemImage(pane->EditView()->CodeItem(0, 0), 0), kImageNotMarked);
}

TEST_F(ParaTabPane, ACommitOnAPageIsWrittenAndMarkedEverywhere) {
  CMachine& drive = Select("ZQ150");
  CFormViewMould* page = ShowPage(0);
  // P00.03 is decimal: a valid new value is stored, written and marked.
  const tagFunCode& code = FindModelTables("ZQ150", "")->groups[0].entries[3];
  ASSERT_EQ(code.kind, 1);
  const std::string old = ParaEditValueText(drive, 0, 3);
  // The minimum is inside the permitted range by definition, so the commit cannot be refused for
  // its value.
  const std::string typed = code.minText;
  // A new text equal to the old one would leave nothing to see, so the test stops if the two forms
  // do not differ. The typed text is first brought into the form the cell shows.
  ASSERT_NE(MakeValueForm(code, typed).text, old);
  // The request carries the drive, the group, the index, the new text and the text before the
  // edit.
  page->ApplyValueText({&drive, 0, 3, typed, old});
  const LPCWSTR shown = page->TreeList()->GetItemText(page->CodeItem(3), kParaEditValueColumn);
  EXPECT_EQ(QString::fromUtf16(shown).toStdString(), MakeValueForm(code, typed).text);
  EXPECT_EQ(page->TreeList()->SendMessage(TLM_GETCELLBKCOLOR, page->CodeItem(3), kParaEditValueColumn), kCellModified);
  CTreeListCtrl* edit = pane->EditView()->TreeList();
  EXPECT_EQ(edit->SendMessage(TLM_GETCELLBKCOLOR, pane->EditView()->CodeItem(0, 3), kParaEditValueColumn),
            kCellModified);
  EXPECT_EQ(select.log.back(), "modified P00.03");
  bool written = false;
  for (const tagTaskItem& t : port.Tasks()) written |= t.function == 6;
  EXPECT_TRUE(written);
  // A commit for another drive than the page's leaves the page alone.
  CMachine& other = AddDrive("ZQ150");
  select.log.clear();
  page->ApplyValueText({&other, 0, 3, code.maxText, typed});
  EXPECT_TRUE(select.log.empty());
  // Value updates rewrite only the page's group within its bounds.
  drive.m_paraValue[0][3] = 0;
  // A page takes group << 8 | first index and a separate count, unlike the editing view's single
  // packed number. Here that is 3 and 1, for P00.03 alone.
  page->UpdateValues(0 << 8 | 3, 1);
  EXPECT_EQ(QString::fromUtf16(page->TreeList()->GetItemText(page->CodeItem(3), kParaEditValueColumn)).toStdString(),
            ParaEditValueText(drive, 0, 3));
  // 256 names group 1, which is not this page's; the next call starts at index 100, one past the
  // last possible 99. Both only have to return.
  page->UpdateValues(1 << 8 | 0, 100);
  page->UpdateValues(0 << 8 | 100, 5);
}

// The page's value cell opens the real value dialogs: the radix dialog commits and marks only
// the page; the password code writes the password, which no cell shows.
TEST_F(ParaTabPane, APageOpensTheRadixAndThePasswordDialog) {
  CParaValueDialogs dialogs;
  g_pParaValueDialogs = &dialogs;
  g_bLoggedIn = true;
  CMachine& drive = Select("ZQ150");
  // 5 is 101 in binary, so pressing bit 1 in the dialog gives 111, which is 7. The array is set
  // after the page was filled, hence the refresh before the click.
  drive.m_paraValue[4][8] = 5;
  CFormViewMould* page = ShowPage(4);
  page->RefreshAllRows();
  {
    // The driver has to be prepared before the double click, because a modal dialog does not
    // return until it is closed. The handler checks the dialog, operates it and presses OK.
    ModalDriver modal;
    modal.Expect<CDlgHex>([](CDlgHex* dlg) {
      EXPECT_EQ(dlg->OldDec()->text(), "5");
      QTest::mouseClick(dlg->NewBit(1), Qt::LeftButton);
      EXPECT_EQ(dlg->NewHex()->text(), "7");
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    DoubleClickValue(page, page->CodeItem(8));
  }
  EXPECT_EQ(Writes(drive.GetParaAddress(4, 8)), std::vector<std::uint16_t>{7});
  EXPECT_EQ(QString::fromUtf16(page->TreeList()->GetItemText(page->CodeItem(8), kParaEditValueColumn)).toStdString(),
            "0x0007");
  EXPECT_EQ(page->TreeList()->SendMessage(TLM_GETCELLBKCOLOR, page->CodeItem(8), kParaEditValueColumn), kCellModified);
  CTreeListCtrl* edit = pane->EditView()->TreeList();
  EXPECT_NE(edit->SendMessage(TLM_GETCELLBKCOLOR, pane->EditView()->CodeItem(4, 8), kParaEditValueColumn),
            kCellModified);

  page = ShowPage(7);
  {
    ModalDriver modal;
    modal.Expect<CDlgSetPassWord>([](CDlgSetPassWord* dlg) {
      // Both fields get the same digits, and the text arrives at the drive as the number 77.
      QTest::keyClicks(dlg->PasswordEdit(), "77");
      QTest::keyClicks(dlg->ConfirmEdit(), "77");
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    DoubleClickValue(page, page->CodeItem(0));
  }
  EXPECT_EQ(Writes(drive.GetParaAddress(7, 0)), std::vector<std::uint16_t>{77});
  // The value array is left at 0, unlike after an ordinary commit.
  EXPECT_EQ(drive.m_paraValue[7][0], 0);
  // Both globals outlast the test. The pointer refers to a local object, so it is cleared before
  // that object goes out of scope.
  g_bLoggedIn = false;
  g_pParaValueDialogs = nullptr;
}

}  // namespace
