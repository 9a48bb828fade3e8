// The type-error, transfer-result and file-type dialogs: what each lists and what each button
// changes.
#include "app/shell/DlgFileType.h"
#include "app/shell/DlgTypeError.h"
#include "app/shell/DlgUpDownResult.h"
#include "app/shell/drive_message_text.h"
#include "app/controls/TreeListCtrl.h"
#include "drive_shell_fixture.h"

#include <QPushButton>
#include <QTest>

namespace {

std::string CellText(TreeListWnd* list, HTREEITEM item, int column) {
  char16_t buffer[256] = {};
  TVITEMW it{};
  it.mask = TVIF_TEXT | TLIF_COLUMN;
  it.hItem = item;
  it.cChildren = column;
  it.pszText = buffer;
  it.cchTextMax = 256;
  if (!list->SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) || !it.pszText) return "<none>";
  return QString::fromStdU16String(std::u16string(it.pszText)).toStdString();
}

// Starts at the first root item and follows the next-sibling link until it is null. Child items
// are not visited, so this suits flat lists only.
std::vector<std::vector<std::string>> Rows(TreeListWnd* list, int columns) {
  std::vector<std::vector<std::string>> rows;
  auto item = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
  while (item) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(CellText(list, item, c));
    rows.push_back(row);
    item = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, item));
  }
  return rows;
}

// The expected captions below are the key names themselves, so a test shows which key a control
// uses without depending on any translation.
const std::string kKeys =
    KeyTexts({"IDS_CDlgTypeError_str1", "IDS_CDlgTypeError_str2", "IDS_CDlgTypeError_str3", "IDS_CDlgTypeError_str4",
              "IDS_CDlgTypeError_str5", "IDS_CDlgTypeError_str6", "IDS_CDlgTypeError_str7", "IDS_CDlgTypeError_str8",
              "IDS_DlgUpDownResult_str1", "IDS_DlgUpDownResult_str2", "IDS_DlgUpDownResult_str8",
              "IDS_DlgUpDownResult_str9", "IDS_DlgUpDownResult_str10", "IDS_DlgUpDownResult_str11",
              "IDS_DlgUpDownResult_str12", "IDD436_Title", "IDD436_1222", "IDD436_1223"});

// Loads the key texts before any dialog is built and adds the models that MakeDrive refers to by
// name.
class ResultDialogTest : public DriveShellTest {
 protected:
  void SetUp() override {
    DriveShellTest::SetUp();
    UseLanguage("", kKeys);
    AddModels();
  }
  // The dialog on the project's drives, initialised as running it does.
  std::unique_ptr<CDlgTypeError> TypeError() {
    auto dlg = std::make_unique<CDlgTypeError>();
    // The list must be set before OnInitDialog, which fills the rows from it. Calling that
    // directly avoids running an event loop, so the test can inspect the dialog and press its
    // buttons itself.
    dlg->m_pDriveList = &g_DriveList;
    dlg->OnInitDialog();
    return dlg;
  }
};

TEST_F(ResultDialogTest, TypeErrorListsMismatchedDrivesAndOkAcceptsThem) {
  CMachine* a = MakeDrive("ZQ150", "Pump");
  CMachine* fits = MakeDrive("ZQ150", "Fan");
  CMachine* b = MakeDrive("ZQ5500", "Mill");
  // Identity state 1 marks a drive whose model doesn't match and 2 one that is accepted. Only
  // drives in state 1 get a row.
  a->m_modelIdState = 1;
  a->m_modelId = 267;
  fits->m_modelIdState = 2;
  b->m_modelIdState = 1;
  b->m_modelId = 0xBEEF;

  auto owner = TypeError();
  CDlgTypeError& dlg = *owner;
  EXPECT_EQ(dlg.windowTitle(), "IDS_CDlgTypeError_str8");
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonOk")->text(), "IDS_CDlgTypeError_str6");
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonCancel")->text(), "IDS_CDlgTypeError_str7");
  EXPECT_EQ(dlg.List()->GetDlgCtrlID(), 125u);
  // The first column counts rows, not drives: Mill is the third drive but has number 2, because
  // Fan is left out. The last column is the identity read from the drive, 267 being 0x010B.
  const std::vector<std::vector<std::string>> want = {{"1", "Pump", "ZQ150", "0X 1234", "0X 010B"},
                                                      {"2", "Mill", "ZQ5500", "0X 1234", "0X BEEF"}};
  EXPECT_EQ(Rows(dlg.List(), 5), want);
  for (WPARAM slot : {0, 1, 2}) EXPECT_EQ(dlg.List()->SendMessage(TVM_GETBKCOLOR, slot, 0), 0xFFEBDC) << slot;

  // OK moves the listed drives from 1 to 2, so the dialog built again on the same list would no
  // longer show them.
  dlg.OnBnClickedOk();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(a->m_modelIdState.load(), 2);
  EXPECT_EQ(b->m_modelIdState.load(), 2);
  EXPECT_EQ(fits->m_modelIdState.load(), 2);
}

TEST_F(ResultDialogTest, TypeErrorCancelDisconnectsOnlyTheMismatchedDrives) {
  CMachine* a = MakeDrive("ZQ150", "Pump");
  CMachine* fits = MakeDrive("ZQ150", "Fan");
  CMachine* b = MakeDrive("ZQ850", "Mill");
  // All three start online, so a drive found offline afterwards was disconnected by the dialog.
  for (CMachine* d : {a, fits, b}) d->m_connState = kConnOnline;
  a->m_modelIdState = 1;
  b->m_modelIdState = 1;
  fits->m_modelIdState = 2;

  auto owner = TypeError();
  CDlgTypeError& dlg = *owner;
  QTest::keyClick(&dlg, Qt::Key_Escape);  // Esc is the Cancel button
  // Cancel puts the identity state back to 0 instead of leaving 1. The fitting drive keeps both
  // its state and its link.
  EXPECT_EQ(a->m_modelIdState.load(), 0);
  EXPECT_EQ(b->m_modelIdState.load(), 0);
  EXPECT_EQ(a->m_connState.load(), kConnOffline);
  EXPECT_EQ(b->m_connState.load(), kConnOffline);
  EXPECT_EQ(fits->m_modelIdState.load(), 2);
  EXPECT_EQ(fits->m_connState.load(), kConnOnline);
}

// With no row listed, Cancel must not fall back to disconnecting every drive.
TEST_F(ResultDialogTest, TypeErrorWithNothingMismatchedChangesNothing) {
  CMachine* a = MakeDrive("ZQ150", "Pump");
  a->m_modelIdState = 2;
  a->m_connState = kConnOnline;
  auto owner = TypeError();
  CDlgTypeError& dlg = *owner;
  EXPECT_TRUE(Rows(dlg.List(), 5).empty());
  dlg.OnBnClickedCancel();
  EXPECT_EQ(a->m_modelIdState.load(), 2);
  EXPECT_EQ(a->m_connState.load(), kConnOnline);
}

TEST_F(ResultDialogTest, ModelColumnAndIdentityFormat) {
  // The version is joined with an underscore, and a drive without one shows the bare model name.
  EXPECT_EQ(ModelWithVersion(*MakeDrive("ZQ150", "A", 1, false, "V2.00")), "ZQ150_V2.00");
  EXPECT_EQ(ModelWithVersion(*MakeDrive("ZQ150", "B", 1, false)), "ZQ150");
  EXPECT_EQ(FormatModelId(267), "0X 010B");
  EXPECT_EQ(FormatModelId(0), "0X 0000");
  // Only the low 16 bits are shown, so 0x1FFFF gives FFFF; smaller numbers are padded to four
  // digits.
  EXPECT_EQ(FormatModelId(0x1FFFF), "0X FFFF");
}

TEST_F(ResultDialogTest, TransferResultsOneRowPerRegisterOfEachFailure) {
  CMachine* d = MakeDrive("ZQ150", "Pump", kLinkSerial);
  {
    // The result list is guarded by the drive's lock. The block releases it before CollectFailures
    // is called on the same drive.
    std::lock_guard lock(d->m_lock);
    // The first field is 0 for a failure, and the last two are the first register and the number
    // of registers. The first entry succeeded, so two of the three are collected.
    d->m_downResults = {{1, 1, "done", 0x0300, 1},
                        {0, 1, "timed out", 0x030A, 3},   // P03.10 .. P03.12
                        {0, 0, "no answer", 0x7777, 2}};  // no parameter has this register
  }
  CDlgUpDownResult dlg;
  ASSERT_EQ(dlg.CollectFailures(d), 2);
  EXPECT_EQ(dlg.Results()[0].text, "timed out");
  dlg.OnInitDialog();
  EXPECT_EQ(dlg.windowTitle(), "IDS_DlgUpDownResult_str1");
  const std::string rw = "IDS_DlgUpDownResult_str9";
  // An entry is spread over its registers: 0x030A with count 3 gives 0x030A to 0x030C, and the low
  // byte 0x0A is parameter 10. A register without a parameter still gets its row, with the
  // register number in hex and the message, so 0x7777 with count 2 gives two rows.
  const std::vector<std::vector<std::string>> want = {
      {"P03.10", "Code 3.10", "timed out", rw + "IDS_DlgUpDownResult_str11", "min10", "max10"},
      {"P03.11", "Code 3.11", "timed out", "IDS_DlgUpDownResult_str8IDS_DlgUpDownResult_str12", "min11", "max11"},
      {"P03.12", "Code 3.12", "timed out", rw + "IDS_DlgUpDownResult_str10", "min12", "max12"},
      {"0x7777", "", "no answer", "", "", ""},
      {"0x7778", "", "no answer", "", "", ""}};
  EXPECT_EQ(Rows(dlg.List(), 6), want);
  for (WPARAM slot : {0, 1, 2}) EXPECT_EQ(dlg.List()->SendMessage(TVM_GETBKCOLOR, slot, 0), 0xFFEBDC) << slot;

  // A new collection replaces the copies; the drive's own list is not touched.
  {
    std::lock_guard lock(d->m_lock);
    d->m_downResults.clear();
  }
  // Collecting again gives 0 and empties the copies, so results of an earlier transfer can't
  // linger in the dialog.
  EXPECT_EQ(dlg.CollectFailures(d), 0);
  EXPECT_TRUE(dlg.Results().empty());
}

TEST_F(ResultDialogTest, TransferResultsFindTheEthernetColumn) {
  CMachine* d = MakeDrive("ZQ150", "Pump", kLinkEthernet);
  {
    std::lock_guard lock(d->m_lock);
    d->m_downResults = {{0, 1, "refused", 0x8302, 1}};
  }
  CDlgUpDownResult dlg;
  ASSERT_EQ(dlg.CollectFailures(d), 1);
  dlg.OnInitDialog();
  auto rows = Rows(dlg.List(), 3);
  // Stops the test if the count is wrong, because rows[0] below would read outside the vector.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"P03.02", "Code 3.2", "refused"}));
}

TEST_F(ResultDialogTest, FileTypeChoices) {
  struct Case {
    const char* button;
    int choice;
  };
  // A null button name stands for pressing Esc, which leaves the choice at 0.
  for (const Case& c : {Case{"buttonParaFile", 1}, Case{"buttonReport", 2}, Case{nullptr, 0}}) {
    CDlgFileType dlg;
    EXPECT_EQ(dlg.windowTitle(), "IDD436_Title");
    dlg.open();
    if (c.button) QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
    else QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    // Both buttons end the dialog as Rejected, just like Esc. A caller must therefore go by
    // m_nFileType and not by the dialog's result.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.m_nFileType, c.choice) << (c.button ? c.button : "Esc");
  }
  CDlgFileType dlg;
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonParaFile")->text(), "IDD436_1222");
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonReport")->text(), "IDD436_1223");
  // The default button is the one the Enter key presses, so Enter picks the parameter file.
  EXPECT_TRUE(dlg.findChild<QPushButton*>("buttonParaFile")->isDefault());
}

}  // namespace
