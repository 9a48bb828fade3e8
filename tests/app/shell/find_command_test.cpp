// The main frame's find command: nothing while the editing view does not exist; one dialog at a
// time, owned by the frame; a closed dialog is gone and the next find makes a new one; the frame
// takes an open dialog with it, once.
#include "app/model/view_services.h"
#include "app/shell/find_dialog.h"
#include "main_frame_fixture.h"

#include <QDialog>
#include <QPointer>
#include <QTest>

namespace {

class NoEditView : public IFormviewParaEdit {
 public:
  void UpdateParamValues(LPARAM) override {}
  void OnHelp() override {}
};

class FindCommandTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    SetFindDialogFactory([this](QWidget* main) -> QWidget* {
      ++made;
      auto* dialog = new QDialog(main);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      return dialog;
    });
  }
  void TearDown() override {
    g_pFormviewParaEdit = nullptr;
    SetFindDialogFactory(nullptr);
    MainFrameTest::TearDown();
  }
  int made = 0;
  NoEditView editView;
};

TEST_F(FindCommandTest, OneDialogOwnedByTheFrame) {
  CMainFrame& frame = Frame();
  frame.OnFindFunctionCode();
  EXPECT_EQ(made, 0) << "no editing view, nothing to find in";
  EXPECT_TRUE(frame.m_pFindDialog.isNull());

  g_pFormviewParaEdit = &editView;
  frame.OnFindFunctionCode();
  ASSERT_EQ(made, 1);
  QPointer<QWidget> first = frame.m_pFindDialog;
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->parentWidget(), &frame);

  // Hidden by the user, it is shown again, not made again.
  first->hide();
  frame.OnFindFunctionCode();
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(first->isVisible());

  // Closed, it deletes itself; the frame's pointer follows and the next find makes a new one.
  first->close();
  QTest::qWait(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(frame.m_pFindDialog.isNull());
  frame.OnFindFunctionCode();
  EXPECT_EQ(made, 2);
  QPointer<QWidget> second = frame.m_pFindDialog;
  ASSERT_FALSE(second.isNull());

  // The frame takes the open dialog with it.
  this->frame.reset();
  EXPECT_TRUE(second.isNull());
}

}  // namespace
