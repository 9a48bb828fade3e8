// The find, radix and drive password dialogs offscreen with the editing view over the shipped
// ZQ150 tables and the fake link manager: a search typed into the real find dialog moves the
// view's caret; a double click on a writable hexadecimal code opens the radix dialog whose bits
// and fields agree and whose OK commits; the password code asks for the login and writes.
#include "tests/app/modal_driver.h"
#include "tests/app/views/parameters/para_edit_view_fixture.h"

#include "app/model/language_text.h"
#include "app/shell/password_store.h"
#include "app/shell/shell_message.h"
#include "app/views/parameters/DlgFindCode.h"
#include "app/views/parameters/DlgHex.h"
#include "app/views/parameters/DlgSetHex.h"
#include "app/views/parameters/DlgSetPassWord.h"
#include "app/views/parameters/para_value_dialogs.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

class ValueDialogsView : public ParaEditView {
 protected:
  void SetUp() override {
    ParaEditView::SetUp();
    g_pParaValueDialogs = &realDialogs;
    SetMessageHook([this](const tagShownMessage& m) { shown.push_back(m.text.toStdString()); });
    g_bLoggedIn = true;
    drive = &Bind("ZQ150");
  }
  void TearDown() override {
    g_bLoggedIn = false;
    SetMessageHook(nullptr);
    ParaEditView::TearDown();
  }
  HTREEITEM Caret() { return static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0)); }
  std::vector<std::uint16_t> Written(int reg) { return WrittenValues(reg); }
  void OpenValueOf(int group, int index) {
    view->OnExpandAll();
    DoubleClick(view->CodeItem(group, index), kParaEditValueColumn);
  }
  static void TypeInto(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  CParaValueDialogs realDialogs;
  CMachine* drive = nullptr;
  std::vector<std::string> shown;  // modal message boxes of the dialogs
};

TEST_F(ValueDialogsView, FindDialogMovesTheCaretDownAndUpWithoutWrapping) {
  CDlgFindCode dlg(view.get());
  dlg.show();
  ASSERT_TRUE(dlg.DownButton()->isChecked());
  QTest::keyClicks(dlg.KeywordEdit(), "p5.3");
  QTest::mouseClick(dlg.FindNextButton(), Qt::LeftButton);
  const HTREEITEM p0503 = view->CodeItem(5, 3);
  EXPECT_EQ(Caret(), p0503);
  EXPECT_EQ(list->GetFocusItem(), p0503);
  EXPECT_NE(list->GetItemState(view->GroupItem(5), TVIS_EXPANDED), 0u) << "the collapsed group was opened";
  EXPECT_EQ(view->LastSearchKey(), "P05.03");

  // The same keyword again: nothing further, and the caret stays.
  QTest::keyClick(dlg.KeywordEdit(), Qt::Key_Return);
  Drain();
  EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CFormviewParaEdit_str3")});
  EXPECT_EQ(Caret(), p0503);
  boxes.clear();

  // Upward: a new keyword starts at the top, its repeats walk up the rows.
  QTest::mouseClick(dlg.UpButton(), Qt::LeftButton);
  ASSERT_TRUE(dlg.IsSearchUp());
  dlg.KeywordEdit()->setText("Relay RO1");
  std::vector<HTREEITEM> seen;
  for (int press = 0; press < 4; ++press) {
    QTest::mouseClick(dlg.FindNextButton(), Qt::LeftButton);
    seen.push_back(Caret());
  }
  EXPECT_EQ(seen, (std::vector<HTREEITEM>{view->CodeItem(5, 4), p0503, view->CodeItem(5, 0), view->CodeItem(5, 0)}));
  Drain();
  EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CFormviewParaEdit_str3")});

  // A refused keyword says so and leaves the last key.
  boxes.clear();
  dlg.KeywordEdit()->setText("P123.1");
  QTest::mouseClick(dlg.FindNextButton(), Qt::LeftButton);
  Drain();
  EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CFormviewParaEdit_str1")});
  EXPECT_EQ(view->LastSearchKey(), "Relay RO1");
}

TEST_F(ValueDialogsView, RadixDialogFieldsAgreeAndOkCommits) {
  // P04.08: hexadecimal, 0 .. 255.
  const int reg = drive->GetParaAddress(4, 8);
  drive->m_paraValue[4][8] = 0x0005;
  view->RefreshAllRows();
  ModalDriver modal;
  modal.Expect<CDlgHex>([&](CDlgHex* dlg) {
    for (int bit = 0; bit < 16; ++bit) EXPECT_EQ(dlg->NewBit(bit)->isEnabled(), bit < 8) << bit;
    EXPECT_EQ(dlg->OldDec()->text(), "5");
    EXPECT_EQ(dlg->OldHex()->text(), "5");
    EXPECT_EQ(dlg->NewBit(2)->text(), "1");
    QTest::mouseClick(dlg->NewBit(7), Qt::LeftButton);
    EXPECT_EQ(dlg->NewBit(7)->text(), "1");
    EXPECT_EQ(dlg->NewDec()->text(), "133");
    EXPECT_EQ(dlg->NewHex()->text(), "85");
    // Digits beyond the word are refused as they are typed; lower-case hex turns upper case.
    TypeInto(dlg->NewDec(), "70000");
    EXPECT_EQ(dlg->NewDec()->text(), "7000");
    EXPECT_EQ(dlg->NewHex()->text(), "1B58");
    EXPECT_EQ(dlg->NewBit(12)->text(), "1");
    TypeInto(dlg->NewHex(), "12345");
    EXPECT_EQ(dlg->NewHex()->text(), "1234");
    TypeInto(dlg->NewHex(), "c8");
    EXPECT_EQ(dlg->NewHex()->text(), "C8");
    EXPECT_EQ(dlg->NewDec()->text(), "200");
    EXPECT_EQ(dlg->GetNewValue(), 200);
    // Beyond the maximum OK refuses and the dialog stays.
    TypeInto(dlg->NewDec(), "300");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<std::string>{GetLangText("IDS_CDlgHex_str1")});
    EXPECT_TRUE(dlg->isVisible());
    TypeInto(dlg->NewDec(), "200");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
  });
  OpenValueOf(4, 8);
  EXPECT_EQ(Written(reg), std::vector<std::uint16_t>{200});
  EXPECT_EQ(drive->m_paraValue[4][8], 200);
  EXPECT_EQ(Cell(view->CodeItem(4, 8), kParaEditValueColumn), "0x00C8");
  EXPECT_EQ(Back(view->CodeItem(4, 8), kParaEditValueColumn), kCellModified);
}

TEST_F(ValueDialogsView, RadixDialogTakesNothingForAReadOnlyCode) {
  // P33.05 is read-only: a double click opens nothing (the driver fails on any dialog) ...
  ModalDriver modal;
  OpenValueOf(33, 5);
  EXPECT_TRUE(port.Tasks().empty());
  // ... and the dialog itself shows the value without taking a new one.
  CDlgHex dlg(view.get());
  dlg.SetValue(0x1234, "ZQ150", "", 33 << 16 | 5);
  modal.Expect<CDlgHex>([](CDlgHex* d) {
    EXPECT_TRUE(d->NewDec()->isReadOnly());
    EXPECT_TRUE(d->NewHex()->isReadOnly());
    EXPECT_FALSE(d->OkButton()->isEnabled());
    for (int bit = 0; bit < 16; ++bit) EXPECT_FALSE(d->NewBit(bit)->isEnabled());
    EXPECT_EQ(d->OldHex()->text(), "1234");
    d->reject();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

TEST_F(ValueDialogsView, PasswordCodeAsksForTheLoginAndWrites) {
  const int reg = drive->GetParaAddress(7, 0);
  drive->m_paraValue[7][0] = 0;
  // Not logged in: the login question comes first; Cancel ends it there.
  g_bLoggedIn = false;
  {
    ModalDriver modal;
    modal.Expect<QMessageBox>([](QMessageBox* box) {
      EXPECT_EQ(box->text().toStdString(), GetLangText("IDS_CDlgLoading_str3"));
      box->reject();
    });
    OpenValueOf(7, 0);
  }
  EXPECT_TRUE(port.Tasks().empty());

  g_bLoggedIn = true;
  ModalDriver modal;
  modal.Expect<CDlgSetPassWord>([&](CDlgSetPassWord* dlg) {
    EXPECT_EQ(dlg->PasswordEdit()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(dlg->PasswordEdit(), "12a34");  // digits only
    EXPECT_EQ(dlg->PasswordEdit()->text(), "1234");
    QTest::keyClicks(dlg->ConfirmEdit(), "1235");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<std::string>{GetLangText("IDS_CDlgSetPassWord_str1")});
    EXPECT_TRUE(port.Tasks().empty());
    TypeInto(dlg->ConfirmEdit(), "1234");
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
  });
  OpenValueOf(7, 0);
  EXPECT_EQ(Written(reg), std::vector<std::uint16_t>{1234});
  EXPECT_EQ(drive->m_paraValue[7][0], 0) << "the password is not stored";
  EXPECT_EQ(drive->m_pRecordStore.load()->GetModifyCount(), 0);
  EXPECT_EQ(Cell(view->CodeItem(7, 0), kParaEditValueColumn), "0");
}

TEST_F(ValueDialogsView, PasswordEntriesAboveTheWordAreRefused) {
  CDlgSetPassWord dlg(view.get());
  dlg.m_pMachine = drive;
  dlg.PasswordEdit()->setText("65536");
  dlg.ConfirmEdit()->setText("65536");
  dlg.OnBnClickedOk();
  EXPECT_EQ(shown, std::vector<std::string>{GetLangText("IDS_CDlgSetPassWord_str2")});
  EXPECT_TRUE(port.Tasks().empty());
  dlg.m_pMachine = nullptr;  // no drive: refused, not claimed
  dlg.PasswordEdit()->setText("1");
  dlg.ConfirmEdit()->setText("1");
  dlg.OnBnClickedOk();
  EXPECT_EQ(shown.back(), GetLangText("IDS_CDlgSetPassWord_str5"));
  EXPECT_EQ(dlg.result(), 0);
}

TEST_F(ValueDialogsView, ValueEntryKeepsItsRangeAndItsKeyRules) {
  // Decimal mode: bits and hexadecimal field off; a second point and a minus after the first
  // character are swallowed; the range has a margin of 0.00001.
  CDlgSetHex dec;
  dec.m_nKind = 1;
  dec.m_dMin = -10;
  dec.m_dMax = 10;
  ModalDriver modal;
  modal.Expect<CDlgSetHex>([&](CDlgSetHex* d) {
    EXPECT_FALSE(d->HexEdit()->isEnabled());
    for (int bit = 0; bit < 16; ++bit) EXPECT_FALSE(d->Bit(bit)->isEnabled());
    EXPECT_EQ(d->DecEdit()->text(), "0");
    TypeInto(d->DecEdit(), ".5");
    EXPECT_EQ(d->DecEdit()->text(), "5") << "a point may not come first";
    TypeInto(d->DecEdit(), "1-0.0.0002");
    EXPECT_EQ(d->DecEdit()->text(), "10.00002");
    QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<std::string>{GetLangText("IDS_CDlgHex_str2")});
    TypeInto(d->DecEdit(), "10.000005");
    QTest::mouseClick(d->OkButton(), Qt::LeftButton);
  });
  ASSERT_EQ(dec.exec(), QDialog::Accepted);
  EXPECT_EQ(dec.GetText(), "10.000005");

  // Hexadecimal mode: the value is built bit by bit or typed in either form.
  CDlgSetHex hex;
  hex.m_nKind = 2;
  hex.m_dMin = 0;
  hex.m_dMax = 65535;
  modal.Expect<CDlgSetHex>([&](CDlgSetHex* d) {
    EXPECT_TRUE(d->HexEdit()->isEnabled());
    QTest::mouseClick(d->Bit(15), Qt::LeftButton);
    QTest::mouseClick(d->Bit(0), Qt::LeftButton);
    EXPECT_EQ(d->DecEdit()->text(), "32769");
    EXPECT_EQ(d->HexEdit()->text(), "8001");
    TypeInto(d->HexEdit(), "ff");
    EXPECT_EQ(d->HexEdit()->text(), "FF");
    EXPECT_EQ(d->DecEdit()->text(), "255");
    EXPECT_EQ(d->Bit(7)->text(), "1");
    EXPECT_EQ(d->Bit(15)->text(), "0");
    TypeInto(d->DecEdit(), "70000");
    EXPECT_EQ(d->DecEdit()->text(), "7000");
    EXPECT_EQ(d->HexEdit()->text(), "1B58");
    QTest::mouseClick(d->OkButton(), Qt::LeftButton);
  });
  ASSERT_EQ(hex.exec(), QDialog::Accepted);
  EXPECT_EQ(hex.GetText(), "7000");
}

}  // namespace
