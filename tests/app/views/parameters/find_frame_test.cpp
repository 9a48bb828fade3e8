// The find command in the real main frame with the parameter window of a drive of the shipped
// ZQ150 tables: the dialog it opens brings the editing view forward from another window and
// from a group page, finds p5.3 as P05.03, and after Cancel the next find makes a new dialog.
#include "tests/app/views/view_test_app.h"
#include "tests/app/model/paraedit/shipped_drive_fixture.h"

#include "app/model/language_text.h"
#include "app/model/machine_list.h"
#include "app/shell/MainFrm.h"
#include "app/shell/drive_dispatch.h"
#include "app/shell/find_dialog.h"
#include "app/views/parameters/AllParaTabPane.h"
#include "app/views/parameters/DlgFindCode.h"
#include "app/views/parameters/FormviewParaEdit.h"
#include "app/views/parameters/para_value_dialogs.h"
#include "app/views/parameters/param_doc_view.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

constexpr const char* kTitle = "Find Test Title";

class FindInFrame : public ShippedDriveTest {
 protected:
  void SetUp() override {
    ShippedDriveTest::SetUp();
    g_strSoftTitle = kTitle;
    QSettings("KELO", kTitle).clear();
    RegisterParameterDocView();
    for (auto which : {enDocWindow::Osci, enDocWindow::Control})
      SetDocViewFactory(which, [](const std::string&, const std::string&) { return new QWidget; });
    RegisterParameterDialogs();
    frame = std::make_unique<CMainFrame>();
    frame->resize(1400, 900);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  void TearDown() override {
    if (drive) frame->ForgetMachine(drive);
    frame.reset();
    g_pCurMachine = nullptr;
    g_pParaValueDialogs = nullptr;
    SetFindDialogFactory(nullptr);
    for (auto which : {enDocWindow::Osci, enDocWindow::Param, enDocWindow::Control}) SetDocViewFactory(which, {});
    QSettings("KELO", kTitle).clear();
    ShippedDriveTest::TearDown();
  }
  CDlgFindCode* Find() {
    frame->OnFindFunctionCode();
    return qobject_cast<CDlgFindCode*>(frame->m_pFindDialog.data());
  }

  std::unique_ptr<CMainFrame> frame;
  CMachine* drive = nullptr;
};

TEST_F(FindInFrame, FindBringsTheEditingViewForwardAndFindsTheCode) {
  EXPECT_EQ(Find(), nullptr) << "no parameter window yet";
  drive = &AddDrive("ZQ150");
  frame->SelectMachine(drive);
  ASSERT_TRUE(frame->m_pParamFrame);
  auto* pane = qobject_cast<CAllParaTabPane*>(frame->m_pParamFrame->widget());
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(frame->m_pControlFrame);
  frame->MdiArea()->setActiveSubWindow(frame->m_pControlFrame);
  pane->setCurrentIndex(2 + 5);

  QPointer<CDlgFindCode> dlg = Find();
  ASSERT_FALSE(dlg.isNull());
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle().toStdString(), GetLangText("IDD404_Title"));
  QTest::keyClicks(dlg->KeywordEdit(), "p5.3");
  QTest::mouseClick(dlg->FindNextButton(), Qt::LeftButton);
  EXPECT_EQ(frame->MdiArea()->activeSubWindow(), frame->m_pParamFrame.data());
  EXPECT_EQ(pane->currentIndex(), 0);
  CTreeListCtrl* list = pane->EditView()->TreeList();
  EXPECT_EQ(static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0)), pane->EditView()->CodeItem(5, 3));
  EXPECT_TRUE(dlg->isVisible());

  // The same find shows the same dialog; Cancel ends it and the next find makes another.
  EXPECT_EQ(Find(), dlg.data());
  QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dlg.isNull());
  CDlgFindCode* again = Find();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->KeywordEdit()->text().isEmpty());
  // The last search key stays with the editing view.
  EXPECT_EQ(pane->EditView()->LastSearchKey(), "P05.03");
}

}  // namespace
