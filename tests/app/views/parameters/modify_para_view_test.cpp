// The modified-parameters view offscreen: its columns, the rows of committed and stored
// changes with their icons, colours and limits, the rows that go with the oldest records, and
// its help.
#include "tests/app/model/commit/commit_fixture.h"
#include "tests/app/views/view_test_app.h"

#include "app/views/parameters/FormviewModifyPara.h"
#include "app/views/parameters/view_help.h"
#include "filebase/ValueInfo.h"
#include "platform/clock.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace commit_test {
namespace {

// Covers the view in two ways: rows that arrive through commits while a drive is bound, and rows
// rebuilt from the store when a drive is bound again. Message boxes and opened help files are
// captured in `boxes` and `opened`, so no test waits on a real window.
class ModifyParaView : public CommitTest {
 protected:
  // The language file is written and selected before the view is constructed, so that its captions
  // can come from these strings. The drive is bound last, once the list is known to exist.
  void SetUp() override {
    CommitTest::SetUp();
    Write("Language/en.ini",
          "[String]\nIDS_TYPE_MACHINE=Model dependent\nIDS_CDownloadDlg_str1=Type\nIDS_CDownloadDlg_str2=No.\n"
          "IDS_CDownloadDlg_str3=Name\nIDS_CFormviewModifyPara_str1=New value\nIDS_CFormviewModifyPara_str2=Old value\n"
          "IDS_CFormviewModifyPara_str3=Time\nIDS_CFormviewModifyPara_str4=Minimum\n"
          "IDS_CFormviewModifyPara_str5=Maximum\nIDS_CFormviewModifyPara_str6=Default\nIDS_CHM=Help\n"
          "IDS_CDlghelp=Manual_EN.html\nIDS_CMainFrame_cmd2=The help file %s cannot be found.\n");
    LoadLanguageList();
    SelectLanguage("");
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    SetHelpOpenerForTest([this](const QString& path) { opened.push_back(path.toStdString()); });
    view = std::make_unique<CFormviewModifyPara>();
    view->resize(900, 300);
    view->show();
    list = view->TreeList();
    ASSERT_NE(list, nullptr);
    view->SetMachine(drive.get());
  }
  // The help opener captures this fixture, so it is dropped before the fixture goes. The view
  // holds the drive it was bound to and is therefore destroyed before the base class tears down.
  void TearDown() override {
    SetHelpOpenerForTest({});
    view.reset();
    CommitTest::TearDown();
  }
  std::string Cell(int row, int column) {
    const LPCWSTR text = list->GetItemText(list->GetItemOfRow(row), column);
    return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
  }
  // Joins caption and alignment into one string, so that a single comparison checks both: a
  // centred "No." column gives "No. centred". The buffer is zeroed and holds 64 characters
  // including the terminator.
  std::string Column(int column) {
    char16_t buf[64] = {};
    tagTreeListColumn c{};
    c.mask = TLCF_TEXT | TLCF_FMT;
    c.pszText = buf;
    c.cchTextMax = 64;
    list->SendMessage(TLM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    return QString::fromUtf16(buf).toStdString() + (c.fmt & TLCFMT_CENTER ? " centred" : "");
  }
  COLORREF Background(int row, int column) {
    return static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, list->GetItemOfRow(row), column));
  }

  std::unique_ptr<CFormviewModifyPara> view;
  CTreeListCtrl* list = nullptr;
  std::vector<std::string> boxes;
  std::vector<std::string> opened;
};

TEST_F(ModifyParaView, ColumnsCaptionsAlignmentAndWidths) {
  ASSERT_EQ(list->SendMessage(TLM_GETCOLUMNCOUNT), 9);
  const std::vector<std::string> captions = {"Type",     "No. centred",     "Name",           "New value",      "Old value",
                                             "Time",     "Minimum centred", "Maximum centred", "Default centred"};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Column(c), captions[c]) << c;
  EXPECT_EQ(list->geometry(), view->rect());
  std::vector<int> widths;
  for (int c = 0; c < 9; ++c) widths.push_back(static_cast<int>(list->SendMessage(TLM_GETCOLUMNWIDTH, c)));
  EXPECT_EQ(widths[0], 60);
  EXPECT_EQ(widths[1], 60);
  for (int c = 6; c < 9; ++c) EXPECT_EQ(widths[c], 80);
  // The four variable columns share what the fixed ones leave.
  const int free = list->viewport()->width() - 60 - 60 - 3 * 80;
  // The tolerance of 1 absorbs the remainder of the integer division. With a viewport 900 wide,
  // 540 pixels are left and each of the four columns gets 135.
  for (int c = 2; c < 6; ++c) EXPECT_NEAR(widths[c], free / 4, 1) << c;
  view->resize(1300, 300);
  EXPECT_EQ(list->geometry(), view->rect());
  // 360 is the sum of the fixed columns, 60 + 60 + 3 * 80; only the variable columns grow with the
  // window.
  EXPECT_NEAR(static_cast<int>(list->SendMessage(TLM_GETCOLUMNWIDTH, 2)), (list->viewport()->width() - 360) / 4, 1);
}

TEST_F(ModifyParaView, CommittedChangesShowNewestFirstWithIconColourAndLimits) {
  // The clock must be in place before the first commit, because the time column is compared as
  // exact text. This start value shows as 2026-01-01 00:00:00, and the 1000 ms step puts the
  // second commit at 00:00:01.
  platform::ManualClock clock(1767225600000);
  ASSERT_EQ(Commit(kScale10, "2.0", "1.5").result, enCommitResult::Committed);
  clock.Advance(1000);
  ASSERT_EQ(Commit(kWhole, "12", "4").result, enCommitResult::Committed);
  ASSERT_EQ(list->GetRowCount(), 2);
  // Column 0 carries the icon and is checked separately, so the texts start at column 1 and are
  // indexed with c - 1.
  const std::vector<std::string> top = {"P03.03", "Code 771", "12", "4", "2026-01-01 00:00:01", "-10", "1000", "4"};
  for (int c = 1; c < 9; ++c) EXPECT_EQ(Cell(0, c), top[c - 1]) << c;
  EXPECT_EQ(Cell(1, 1), "P03.05");
  EXPECT_EQ(Cell(1, 3), "2.0");
  EXPECT_EQ(list->GetItemImage(list->GetItemOfRow(0), 0), 3);  // attribute 1
  EXPECT_EQ(list->GetItemImage(list->GetItemOfRow(1), 0), 2);  // attribute 0
  // A COLORREF keeps red in its lowest byte, so 0xC6F9FF is red FF, green F9, blue C6, a pale
  // yellow.
  EXPECT_EQ(Background(0, 3), 0xC6F9FFu);
  EXPECT_EQ(Background(1, 3), 0xC6F9FFu);
  EXPECT_EQ(list->GetFocusItem(), list->GetItemOfRow(0));
  EXPECT_EQ(view->HelpContext(), 10003);

  // A hexadecimal and a kind-3 code as stored records, after binding again.
  store->AddModify(MakeModifyRecord(3, kHex, 26, 0, "t1"));
  // Records are added oldest first, so after the next binding this one is row 0, the hexadecimal
  // one row 1, and the two earlier commits rows 2 and 3.
  store->AddModify(MakeModifyRecord(3, kOther, 5, 6, "t2"));
  // Unbinding empties the list but not the store: binding the same drive again brings back the two
  // commits along with the two stored records.
  view->SetMachine(nullptr);
  EXPECT_EQ(list->GetRowCount(), 0);
  view->SetMachine(drive.get());
  ASSERT_EQ(list->GetRowCount(), 4);
  EXPECT_EQ(Cell(0, 3), "****");
  EXPECT_EQ(list->GetItemImage(list->GetItemOfRow(0), 0), 5);  // read-only, read on its own
  // The stored number 26 appears in the code's own form, four hexadecimal digits, and the limits
  // and default follow the same form.
  EXPECT_EQ(Cell(1, 3), "0x001A");
  EXPECT_EQ(Cell(1, 6) + " " + Cell(1, 7) + " " + Cell(1, 8), "0x0000 0x1000 0x001A");
  EXPECT_EQ(list->GetItemImage(list->GetItemOfRow(1), 0), 4);  // read-only
  EXPECT_EQ(Cell(3, 1), "P03.05");
  EXPECT_EQ(Cell(3, 4), "1.5");
  EXPECT_EQ(Cell(3, 5), "2026-01-01 00:00:00");

  SaveViewPicture(*view, "modify_view.png");
}

TEST_F(ModifyParaView, OldestRowsGoAndOtherDrivesAddNone) {
  // The last argument is how many of the oldest rows to drop. Three additions with 0 give the new
  // values 2, 1, 0 from the top; adding 9 with 2 drops 0 and 1 and leaves 9, 2. Repeating a code
  // adds another row instead of replacing the first.
  for (int k = 0; k < 3; ++k) view->AddRecordRow(drive.get(), {FormatParaCode(3, kWhole), std::to_string(k), "0", "t"}, 0);
  view->AddRecordRow(drive.get(), {FormatParaCode(3, kWhole), "9", "0", "t"}, 2);
  ASSERT_EQ(list->GetRowCount(), 2);
  EXPECT_EQ(Cell(0, 3), "9");
  EXPECT_EQ(Cell(1, 3), "2");
  CMachine other(kTestModel, "", false);
  view->AddRecordRow(&other, {FormatParaCode(3, kWhole), "7", "0", "t"}, 1);
  EXPECT_EQ(list->GetRowCount(), 2);
}

TEST_F(ModifyParaView, HelpOpensTheModelFileOrTheManual) {
  EXPECT_EQ(view->HelpContext(), 60000);
  std::filesystem::create_directories(dir / "Help");
  view->OnHelp();
  // The message box is queued as user-interface work, so `boxes` is checked only after the queue
  // has run.
  ui.RunAll();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"The help file Help/EN_ZQ150.chm cannot be found."});
  Write("Help/Manual_EN.html", "<html></html>");
  view->OnHelp();
  // The manual still exists here, so this shows that the model's own file takes precedence over
  // it.
  Write("Help/EN_ZQ150.chm", "x");
  view->OnHelp();
  EXPECT_EQ(opened, (std::vector<std::string>{(dir / "Help/Manual_EN.html").string(), (dir / "Help/EN_ZQ150.chm").string()}));
  // Without a drive nothing is opened, although both help files exist by now.
  view->SetMachine(nullptr);
  view->OnHelp();
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ModifyParaView, RightClickOffersHelp) {
  std::filesystem::create_directories(dir / "Help");
  Write("Help/EN_ZQ150.chm", "x");
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(50, 50));
  // The menu has to open without blocking, since the test itself must go on to find it as a child
  // of the view and trigger its action.
  QApplication::processEvents();
  auto* menu = view->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "Help");
  menu->actions()[0]->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{(dir / "Help/EN_ZQ150.chm").string()});
  menu->close();
}

}  // namespace
}  // namespace commit_test
