// The live alarm view offscreen: its columns, its rows as the bound drive's fault comes and
// goes, rows that keep their items while only texts change, and its help.
#include "tests/app/model/status/status_fixture.h"
#include "tests/app/views/status/list_cells.h"
#include "tests/app/views/view_test_app.h"

#include "app/views/parameters/view_help.h"
#include "app/views/status/FormviewAlarm.h"

#include <QMenu>
#include <QTest>

#include <fstream>

namespace status_test {
namespace {

using Lines = std::vector<std::string>;

// Runs the view on top of the status fixture's drives, with the captions it needs added to the
// language file and with help requests recorded in opened.
class AlarmView : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    // The language file the base fixture wrote is kept and extended. Its text is read in full
    // before Write is called on the same file.
    std::ifstream in(dir / "Language/en.ini");
    Write("Language/en.ini", std::string(std::istreambuf_iterator<char>(in), {}) +
                                 "IDS_CDownloadDlg_str3=Name\nIDS_CDownloadDlg_str4=Value\nIDS_CDownloadDlg_str6=Unit\n"
                                 "IDS_CHM=Help\nIDS_CDlghelp=Manual_EN.html\n");
    // The language is loaded and selected before the view is created, so that the columns are
    // built with the captions just added.
    LoadLanguageList();
    SelectLanguage("");
    // Help paths are only noted, so no outside program starts during the test.
    SetHelpOpenerForTest([this](const QString& path) { opened.push_back(path.toStdString()); });
    view = std::make_unique<CFormviewAlarm>();
    view->resize(900, 300);
    view->show();
    tree = view->TreeList();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    // The opener captures this fixture, so it is removed before the fixture goes away.
    SetHelpOpenerForTest({});
    // The view goes before the base fixture cleans up, as it may still be bound to one of its
    // drives.
    view.reset();
    StatusTest::TearDown();
  }

  std::unique_ptr<CFormviewAlarm> view;
  CTreeListCtrl* tree = nullptr;
  std::vector<std::string> opened;
};

TEST_F(AlarmView, ShowsTheBoundDrivesFaultInItsRows) {
  EXPECT_EQ(g_pFormviewAlarm, view.get());
  EXPECT_EQ((Lines{ColumnCaption(*tree, 0), ColumnCaption(*tree, 1), ColumnCaption(*tree, 2)}),
            (Lines{"Name centred", "Value", "Unit"}));
  CMachine* pump = AddDrive(kTestModel, "Pump");
  pump->SetEventText("12:00:00 Fault");
  // The raw 15 has one decimal place and appears as 1.5 Hz in the row Record 0.
  pump->m_paraValue[2][0] = 15;
  view->SetMachine(pump);
  // The four fixed rows are time, fault, causes and remedies, with the record rows standing
  // between the second and the third. They are present before any fault occurs.
  ASSERT_EQ(tree->GetRowCount(), 4 + kRecordLength);
  Trip(*pump, 30);
  view->UpdateFaults();
  const Lines rows = ListRows(*tree, kAlarmColumns);
  EXPECT_EQ(Lines(rows.begin(), rows.begin() + 3),
            (Lines{"Time|12:00:00 Fault|", "Fault|Fault 30|", "Record 0|1.5|Hz"}));
  EXPECT_EQ(Lines(rows.end() - 2, rows.end()), (Lines{"Causes|Cause 30|", "Remedies|Remedy 30|"}));

  // An unchanged item handle proves that the row was rewritten in place and not deleted and
  // inserted again.
  const HTREEITEM first = tree->GetItemOfRow(0);
  pump->m_statusValue[0] = 3;
  view->UpdateFaults();
  EXPECT_EQ(tree->GetItemOfRow(0), first);
  EXPECT_EQ(Cell(*tree, 1, 1), "No fault");
  EXPECT_EQ(Cell(*tree, 2, 1), "");
  // Offline differs from having no fault: the record cell was empty a moment ago and now reads
  // "--", because its value is unknown.
  view->UpdateLinkState(kConnOffline);
  EXPECT_EQ(Cell(*tree, 1, 1), "--");
  EXPECT_EQ(Cell(*tree, 2, 1), "--");

  // A ZQ5500's detail rows are added below the record rows and go with the fault.
  CMachine* mill = AddDrive("ZQ5500", "Mill");
  view->SetMachine(mill);
  // For this model the value is a set of bits and not a fault number: bit 1 selects A1, and that
  // single detail adds two rows, its causes and its remedies.
  Trip(*mill, 1 << 1);
  view->UpdateFaults();
  ASSERT_EQ(tree->GetRowCount(), 4 + kRecordLength + 2);
  EXPECT_EQ(Cell(*tree, 1, 0), "DSP fault");
  EXPECT_EQ(Cell(*tree, 1, 1), "A1");
  EXPECT_EQ(Cell(*tree, 4 + kRecordLength, 0), "DSP A1 Causes");
  EXPECT_EQ(Cell(*tree, 4 + kRecordLength + 1, 1), "R1");
  Trip(*mill, 0);
  view->UpdateFaults();
  EXPECT_EQ(tree->GetRowCount(), 4 + kRecordLength);

  view->SetMachine(nullptr);
  EXPECT_EQ(tree->GetRowCount(), 0);
  view.reset();
  EXPECT_EQ(g_pFormviewAlarm, nullptr);
}

TEST_F(AlarmView, RightClickOffersHelpWhileADriveIsBound) {
  std::filesystem::create_directories(dir / "Help");
  // Only the file's name counts, built here from the language and the drive's model; the recorded
  // opener never reads the content.
  Write("Help/EN_ZQ150.chm", "x");
  QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(50, 50));
  QApplication::processEvents();
  ASSERT_NE(view->ContextMenu(), nullptr);
  ASSERT_EQ(view->ContextMenu()->actions().size(), 1);
  // Without a drive the entry is still offered, but disabled.
  EXPECT_FALSE(view->ContextMenu()->actions()[0]->isEnabled());
  view->ContextMenu()->close();

  view->SetMachine(AddDrive(kTestModel, "Pump"));
  QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(50, 50));
  QApplication::processEvents();
  // The action is fetched again after the second click, since the first one was read while no
  // drive was bound.
  QAction* help = view->ContextMenu()->actions()[0];
  EXPECT_EQ(help->text(), "Help");
  EXPECT_TRUE(help->isEnabled());
  help->trigger();
  EXPECT_EQ(opened, Lines{(dir / "Help/EN_ZQ150.chm").string()});
  view->ContextMenu()->close();
}

}  // namespace
}  // namespace status_test
