// The search result dialog: the rows and their ticks, renaming in place (unique after trimming
// among the rows and the project's drives, the file-name rule), a new version renaming the row,
// and OK with unidentified, conflicting or no ticked drives.
#include "app/controls/TreeListCtrl.h"
#include "app/controls/treelist/TreeListData.h"
#include "app/shell/FindMachineDlg.h"
#include "dialog_controls.h"
#include "search_dialog_fixture.h"

namespace {

// Each test opens the dialog on its own records and then plays the list control's part by calling
// the click and edit handlers itself, so no real in-place editor has to be driven.
class FindMachineDlgTest : public SearchDialogTest {
 protected:
  // The records move into the fixture before their address is passed on, so the pointer given to
  // SetFoundDrives stays valid for as long as the dialog lives.
  void Open(std::vector<tagConverterInfo> records) {
    found = std::move(records);
    dlg = std::make_unique<CFindMachineDlg>();
    dlg->SetFoundDrives(found.data(), static_cast<int>(found.size()));
    dlg->show();
  }
  std::string Cell(int row, int column) {
    LPCWSTR text = dlg->List()->GetItemText(static_cast<HTREEITEM>(row + 1), column);
    return text ? QString::fromStdU16String(text).toStdString() : "<none>";
  }
  // The row is selected first and the click handler is called after that, because the handler is
  // to find the caret on the clicked row. The column travels in itemNew.cChildren, as it does in
  // Edit.
  void Click(int row, int column) {
    NMTREEVIEWW nm{};
    nm.hdr.code = NM_CLICK;
    nm.itemNew.hItem = static_cast<HTREEITEM>(row + 1);
    nm.itemNew.cChildren = column;
    dlg->List()->SendMessage(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(row + 1));
    dlg->OnClickList(&nm);
  }
  // The end of an in-place edit of the cell with a changed text; the dialog's answer.
  LRESULT Edit(int row, int column, const std::string& text) {
    // The click comes first, as it would for a user, so that the cell's column has its editor set
    // before the edit ends.
    Click(row, column);
    std::u16string buffer = QString::fromStdString(text).toStdU16String();
    // The text is padded with zeros to 2052 characters, one more than the cchTextMax given below.
    // It is therefore terminated, and a handler may write a longer text into the same buffer.
    buffer.resize(2052, 0);
    NMTVDISPINFOW di{};
    di.hdr.code = TVN_ENDLABELEDITW;
    di.item.mask = 0x20000000 | TVIF_TEXT;
    di.item.hItem = static_cast<HTREEITEM>(row + 1);
    di.item.cChildren = column;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = 2051;
    return dlg->OnEndLabelEditList(&di);
  }

  // Declared before dlg, so it is destroyed after the dialog that was given its address.
  std::vector<tagConverterInfo> found;
  std::unique_ptr<CFindMachineDlg> dlg;
};

// The address has its first part in the highest byte: 0xC0A8000A is 192.168.0.10. It comes in
// unsigned because such a value does not fit a positive 32-bit int, and the cast keeps its bits.
tagConverterInfo EthernetDrive(const std::string& name, std::uint32_t ip) {
  tagConverterInfo r;
  r.model = "ZQ150";
  r.version = "V2.00";
  r.name = name;
  r.linkKind = 1;
  r.ip = static_cast<std::int32_t>(ip);
  r.port = 100;
  r.oscPort = 101;
  return r;
}

TEST_F(FindMachineDlgTest, RowsShowTheDrivesAndTickTheIdentifiedOnes) {
  // The last two numbers of SerialDrive are the station and the COM port: 2 and 3 show as
  // "COM3--2" in column 5. The second row carries the text for an unidentified model and so must
  // start without a tick.
  Open({SerialDrive("ZQ150-V2.00-5", "ZQ150", 2, 3), SerialDrive("U-V1.00-6", "IDS_CMachine_str47", 3, 3),
        EthernetDrive("E-7", 0xC0A8000A)});
  ASSERT_NE(dlg->List(), nullptr);
  EXPECT_EQ(dlg->List()->SendMessage(TVM_GETCOUNT), 3);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "ZQ150-V2.00-5");
  EXPECT_EQ(Cell(0, 2), "ZQ150");
  EXPECT_EQ(Cell(0, 3), "V2.00");
  EXPECT_EQ(Cell(0, 4), "IDS_CFindMachineDlg_str5");
  EXPECT_EQ(Cell(0, 5), "COM3--2");
  EXPECT_EQ(Cell(2, 4), "IDS_CFindMachineDlg_str4");
  EXPECT_EQ(Cell(2, 5), "192.168.0.10");
  EXPECT_TRUE(dlg->IsTicked(0));
  EXPECT_FALSE(dlg->IsTicked(1));
  EXPECT_TRUE(dlg->IsTicked(2));

  // A tick set by hand on the unidentified row must stop OK with a message and leave the dialog
  // unaccepted.
  dlg->SetTicked(1, true);
  dlg->accept();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IDS_CFindMachineDlg_str6"}));
  EXPECT_NE(dlg->result(), QDialog::Accepted);

  // With rows 0 and 1 unticked only "E-7" is left. GetCount then gives 1 although three drives
  // were found, so after OK it counts the chosen drives.
  dlg->SetTicked(1, false);
  dlg->SetTicked(0, false);
  dlg->accept();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(dlg->GetChosenDrives().size(), 1u);
  EXPECT_EQ(dlg->GetChosenDrives()[0].name, "E-7");
  EXPECT_EQ(dlg->GetCount(), 1);
}

// What an edited name does: the answer (non-zero keeps the old text), the message, the record.
struct RenameCase {
  const char* name;
  const char* typed;
  const char* message;  // empty: none
  const char* kept;     // the row's name afterwards
};
// GoogleTest finds this function by its name and argument type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class FindMachineRenameTest : public FindMachineDlgTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(FindMachineRenameTest, NamesStayUniqueAndValid) {
  const RenameCase& c = GetParam();
  OpenProject({SerialDrive("InProject", "ZQ150", 9, 4)});
  Open({SerialDrive("A", "ZQ150", 1), SerialDrive("B", "ZQ150", 2)});
  // The answer of the edit is not looked at here; the message, the record and the cell together
  // show whether the name was taken.
  Edit(0, 1, c.typed);
  EXPECT_EQ(MessageTexts(), c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  EXPECT_EQ(dlg->Record(0).name, c.kept);
  EXPECT_EQ(Cell(0, 1), c.kept);
  EXPECT_EQ(dlg->Record(1).name, "B");
}

// "InProject " is trimmed to "InProject" before the comparison and so meets the project's drive.
// Three spaces trim to nothing, which keeps the old name without a message. The first field
// becomes part of the test name, so it may hold only letters, digits and underscores and must
// differ between cases.
INSTANTIATE_TEST_SUITE_P(
    Names, FindMachineRenameTest,
    ::testing::Values(RenameCase{"NewName", "Pump", "", "Pump"},
                      RenameCase{"Trimmed", "  Pump  ", "", "Pump"},
                      RenameCase{"OtherRow", "B", "IDS_CFindMachineDlg_str9", "A"},
                      RenameCase{"OtherRowAfterTrimming", " B ", "IDS_CFindMachineDlg_str9", "A"},
                      RenameCase{"ProjectDrive", "InProject ", "IDS_CFindMachineDlg_str9", "A"},
                      RenameCase{"Colon", "Pump:1", "IDS_CNewProjectDlg_str5", "A"},
                      RenameCase{"DotsOnly", "..", "IDS_CNewProjectDlg_str5", "A"},
                      RenameCase{"SpacesOnly", "   ", "", "A"}),
    [](const auto& info) { return std::string(info.param.name); });

// The row's name holds its version, so choosing V2.10 turns "ZQ150-V2.00-5" into "ZQ150-V2.10-5";
// the parts around the version stay.
TEST_F(FindMachineDlgTest, ANewVersionRenamesTheRow) {
  Open({SerialDrive("ZQ150-V2.00-5", "ZQ150", 2)});
  // The click fills the version column's drop-down list, and its option count must equal the
  // number of versions known for the model.
  Click(0, 3);
  const tagTreeListData* data = dlg->List()->Data();
  EXPECT_EQ(data->columns[3].nEditMode, 2);
  EXPECT_EQ(data->columns[3].nOptionCount, 2);
  EXPECT_EQ(dlg->GetModelVersions("ZQ150"), 2);
  Edit(0, 3, "V2.10");
  EXPECT_EQ(dlg->Record(0).version, "V2.10");
  EXPECT_EQ(dlg->Record(0).name, "ZQ150-V2.10-5");
  EXPECT_EQ(Cell(0, 1), "ZQ150-V2.10-5");
}

TEST_F(FindMachineDlgTest, ClicksSwitchTheEditorsOfNameAndVersion) {
  Open({SerialDrive("A", "ZQ150", 1), SerialDrive("X", "IDS_CMachine_str47", 2)});
  Click(0, 1);
  EXPECT_EQ(dlg->List()->Data()->columns[1].nEditMode, 1);
  // The edit mode belongs to the column, not to the row. A change of selection must therefore put
  // it back to 0, or the next row would inherit the editor.
  dlg->OnSelChangedList(nullptr);
  EXPECT_EQ(dlg->List()->Data()->columns[1].nEditMode, 0);
  // An unidentified model has no versions to offer: no drop-down list.
  Click(1, 3);
  EXPECT_EQ(dlg->List()->Data()->columns[3].nEditMode, 0);
  // The model has to be given as it is known: the same name in capitals and without its space
  // finds no version.
  EXPECT_EQ(dlg->GetModelVersions("TLK150A rectifier"), 1);
  EXPECT_EQ(dlg->GetModelVersions("TLK150ARECTIFIER"), 0);
}

TEST_F(FindMachineDlgTest, NoTickedDriveIsAskedAbout) {
  Open({SerialDrive("A", "ZQ150", 1)});
  dlg->SetTicked(0, false);
  QuestionLog questions;
  // The answers are used in order. The first No keeps the dialog open, the second Yes accepts it
  // with an empty choice.
  questions.answers = {false, true};
  dlg->accept();
  EXPECT_NE(dlg->result(), QDialog::Accepted);
  dlg->accept();
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"IDS_CFindMachineDlg_str8", "IDS_CFindMachineDlg_str8"}));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_TRUE(dlg->GetChosenDrives().empty());
  EXPECT_EQ(dlg->GetCount(), 0);
}

TEST_F(FindMachineDlgTest, ATickedDriveOnAStationOfTheProjectConflicts) {
  // The names differ, so the refusal comes from the shared COM port 1 and station 2 alone.
  OpenProject({SerialDrive("InProject", "ZQ150", 2, 1)});
  Open({SerialDrive("A", "ZQ150", 2, 1)});
  dlg->accept();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IDS_CFindMachineDlg_str7"}));
  EXPECT_NE(dlg->result(), QDialog::Accepted);
}

TEST_F(FindMachineDlgTest, AllTwoHundredFiftySixFoundDrivesMayBeChosen) {
  std::vector<tagConverterInfo> many;
  // Names and addresses all differ, so no two drives conflict, and the identified model gives each
  // row its tick. Of the 300 records the list takes 256, and all of these pass OK.
  for (int i = 0; i < 300; ++i) many.push_back(EthernetDrive("E" + std::to_string(i), 0x0A000000u + static_cast<std::uint32_t>(i)));
  Open(many);
  EXPECT_EQ(dlg->List()->SendMessage(TVM_GETCOUNT), 256);
  dlg->accept();
  EXPECT_EQ(dlg->GetCount(), 256);
}

}  // namespace
