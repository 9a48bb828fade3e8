// The splash of the table loading and the list of table files that failed.
#include "app/controls/treelist/TreeListWnd.h"
#include "app/model/window_messages.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/DlgInitLoad.h"
#include "app/shell/DlgLoadResult.h"
#include "platform/message.h"
#include "shell_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <thread>

namespace {

// The empty subclass gives these tests their own suite name. Each test writes setting.ini before
// it constructs the splash, because the bar's geometry is checked right after construction and
// must already follow the file.
class SplashTest : public ShellTest {};

TEST_F(SplashTest, PlainPanelWithoutBitmap) {
  Write("setting.ini", "[Setting]\n");
  CDlgInitLoad splash;
  EXPECT_FALSE(splash.HasBitmap());
  EXPECT_EQ(splash.size(), QSize(580, 395));
  EXPECT_TRUE(splash.ProgressShown());
  auto* bar = splash.findChild<QWidget*>("progress");
  // Without SPLASH-PROGRESS keys the default bar is centred across the plain panel: 90 + 400 + 90
  // = 580.
  EXPECT_EQ(bar->geometry(), QRect(90, 300, 400, 18));
  QImage picture = splash.grab().toImage();
  // The sampled point lies left of and above the bar, so it shows the panel's own colour.
  EXPECT_EQ(picture.pixelColor(20, 20), QColor(220, 235, 255));
}

TEST_F(SplashTest, BitmapSizeAndBarSettings) {
  Write("setting.ini", "[Setting]\nSPLASH-PROGRESS-SHOW=0\nSPLASH-PROGRESS-X=5\nSPLASH-PROGRESS-Y=7\nSPLASH-PROGRESS-WIDTH=30\n");
  QImage bmp(40, 30, QImage::Format_RGB32);
  bmp.fill(QColor(10, 20, 30));
  // The bitmap must be on disk before the splash is built, since the window takes its size from
  // it.
  ASSERT_TRUE(bmp.save(QString::fromStdString((dir / "splash.bmp").string()), "BMP"));
  CDlgInitLoad splash;
  EXPECT_TRUE(splash.HasBitmap());
  EXPECT_EQ(splash.size(), QSize(40, 30));
  EXPECT_FALSE(splash.ProgressShown());
  // A hidden bar still gets its configured place; only the height of 18 is not taken from these
  // settings.
  EXPECT_EQ(splash.findChild<QWidget*>("progress")->geometry(), QRect(5, 7, 30, 18));
  EXPECT_EQ(splash.grab().toImage().pixelColor(35, 2), QColor(10, 20, 30));
}

// Bar settings at the int limits once overflowed the geometry arithmetic; they are clamped to
// the screen.
TEST_F(SplashTest, BarSettingsAreClampedToTheScreen) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // Expected clamping: x to 0..screen width, y to 0..screen height, width to 0..screen width. In
  // the third row 99999999999 does not fit an int and ends at the screen width, while y = -1
  // becomes 0. The last row must pass through unchanged, which needs a screen at least 400 wide
  // and 300 high.
  struct Case {
    const char* x;
    const char* y;
    const char* width;
    QRect bar;
  } cases[] = {
      {"2147483647", "2147483647", "2147483647", QRect(screen.width(), screen.height(), screen.width(), 18)},
      {"-2147483648", "-2147483648", "-2147483648", QRect(0, 0, 0, 18)},
      {"99999999999", "-1", "400", QRect(screen.width(), 0, 400, 18)},
      {"90", "300", "400", QRect(90, 300, 400, 18)},
  };
  for (const Case& c : cases) {
    Write("setting.ini", std::string("[Setting]\nSPLASH-PROGRESS-X=") + c.x + "\nSPLASH-PROGRESS-Y=" + c.y +
                             "\nSPLASH-PROGRESS-WIDTH=" + c.width + "\n");
    CDlgInitLoad splash;
    EXPECT_EQ(splash.findChild<QWidget*>("progress")->geometry(), c.bar) << c.x << " " << c.y << " " << c.width;
    // Showing and grabbing make the splash lay out and paint with the extreme settings too, not
    // just compute the rectangle.
    splash.show();
    splash.grab();
  }
}

// The loader may finish before the modal loop runs; the splash must still close, and the bar
// follows the worker's queued updates.
TEST_F(SplashTest, CompletionBeforeTheLoopAndProgressFromAnotherThread) {
  Write("setting.ini", "[Setting]\n");
  CDlgInitLoad splash;
  std::thread worker([&] {
    splash.SetProgress(42);
    PostMessage(splash.GetSafeHwnd(), WM_PROGRESS_DONE, 0, 0);
  });
  // Joining before RunModal guarantees that the completion message is posted before the modal loop
  // starts.
  worker.join();
  bool stuck = false;
  // Fallback so that a lost completion fails the test after ten seconds instead of hanging it. It
  // ends with Accepted, which the result check below tells apart from a normal completion.
  QTimer::singleShot(10000, &splash, [&] {
    stuck = true;
    splash.done(QDialog::Accepted);
  });
  splash.RunModal();
  EXPECT_FALSE(stuck);
  EXPECT_EQ(splash.result(), QDialog::Rejected);
  EXPECT_EQ(splash.Progress(), 42);
}

TEST_F(SplashTest, EnterAndEscapeDoNotEndIt) {
  Write("setting.ini", "[Setting]\n");
  CDlgInitLoad splash;
  splash.show();
  QTest::keyClick(&splash, Qt::Key_Return);
  QTest::keyClick(&splash, Qt::Key_Escape);
  splash.close();
  EXPECT_TRUE(splash.isVisible());
  // Posting only queues the message, so the splash closes when processEvents delivers it.
  PostMessage(splash.GetSafeHwnd(), WM_PROGRESS_DONE, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(splash.isVisible());
}

// The model is the part between the first and second underscore, so a name with just one
// underscore, like EN_ZQ850.db, gives an empty model. MACHINE_LIST.db also has just one but is a
// special case that gives All. Later underscores and dots, as in V2.10, do not matter.
TEST(LoadResultNames, ModelOfFile) {
  struct Case {
    const char* name;
    const char* model;
  } cases[] = {
      {"MACHINE_LIST.db", "All"},
      {"EN_ZQ850_ALARM.db", "ZQ850"},
      {"DE_ZQ150_FUNCODE_V2.10.db", "ZQ150"},
      {"EN_ZQ850.db", ""},
      {"EN", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadResultModel(c.name), c.model) << c.name;
  EXPECT_EQ(LoadResultFileName("/a/b/Database/EN_X_ALARM.db"), "EN_X_ALARM.db");
  // Backslash paths must be cut as well, whatever platform the test runs on.
  EXPECT_EQ(LoadResultFileName("C:\\x\\MACHINE_LIST.db"), "MACHINE_LIST.db");
}

std::u16string CellText(TreeListWnd* list, HTREEITEM item, int column) {
  TVITEMW it{};
  it.mask = TLIF_TEXTPTR | TLIF_COLUMN | TVIF_TEXT;
  it.hItem = item;
  it.cChildren = column;
  if (!list->SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) || !it.pszText) return u"<none>";
  return it.pszText;
}

class LoadResultTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Each key serves as its own text, so the tests can compare captions with key names.
    UseLanguage("", KeyTexts({"IDS_CDlgLoadResult_str1", "IDS_CDlgLoadResult_str2", "IDS_CDlgLoadResult_str3",
                              "IDS_CDlgLoadResult_str4", "IDS_CDlgLoadResult_str5", "IDS_CDlgLoadResult_str6",
                              "IDS_CDlgLoadResult_str7", "IDS_CDownloadDlg_str2"}));
    failed = {{"/p/Database/MACHINE_LIST.db", "list broken", 0, 0},
              {"/p/Database/EN_ZQ850_ALARM.db", "Row 3, column 2: the fault text is empty.", 0, 0}};
  }
  std::vector<tagLoadResult> failed;
};

TEST_F(LoadResultTest, OneRowPerFailedFile) {
  CDlgLoadResult dlg(failed);
  EXPECT_EQ(dlg.windowTitle(), "IDS_CDlgLoadResult_str4");
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonContinue")->text(), "IDS_CDlgLoadResult_str6");
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonExit")->text(), "IDS_CDlgLoadResult_str7");
  TreeListWnd* list = dlg.List();
  EXPECT_EQ(list->GetDlgCtrlID(), 125u);
  EXPECT_EQ(list->SendMessage(TLM_GETCOLUMNCOUNT, 0, 0), 4);
  ASSERT_EQ(list->SendMessage(TVM_GETCOUNT, 0, 0), 2);
  // Columns are the running number from 1, the file name without its folder, the reason and the
  // model derived from the name.
  const std::u16string expected[2][4] = {
      {u"1", u"MACHINE_LIST.db", u"list broken", u"All"},
      {u"2", u"EN_ZQ850_ALARM.db", u"Row 3, column 2: the fault text is empty.", u"ZQ850"},
  };
  auto item = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (const auto& row : expected) {
    // Stops before a missing row is read; the count alone does not prove that the sibling chain
    // reaches both items.
    ASSERT_NE(item, 0u);
    for (int col = 0; col < 4; ++col) EXPECT_EQ(CellText(list, item, col), row[col]) << col;
    item = static_cast<HTREEITEM>(list->SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, item));
  }
  dlg.resize(600, 300);
  dlg.show();
  // The list keeps a one-pixel margin, 600 - 2 = 598 wide, and ends at 1 + 269 = 270, leaving 30
  // pixels below it.
  EXPECT_EQ(list->geometry(), QRect(1, 1, 598, 269));
}

TEST_F(LoadResultTest, ContinueAndExit) {
  struct Case {
    const char* button;
    int result;
  } cases[] = {{"buttonContinue", QDialog::Accepted}, {"buttonExit", QDialog::Rejected}};
  for (const Case& c : cases) {
    // A fresh dialog per case keeps the first button's result from leaking into the second check.
    CDlgLoadResult dlg(failed);
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), c.result) << c.button;
    EXPECT_FALSE(dlg.isVisible());
  }
}

}  // namespace

namespace {

TEST(AboutLink, OnlyWebAddressesBecomeLinks) {
  struct Case {
    const char* text;
    bool link;
  } cases[] = {
      {"https://kelo.example/vantix", true}, {"http://kelo.example", true}, {"HTTPS://kelo.example/a?b=c", true},
      {"file:///etc/passwd", false},        {"javascript:alert(1)", false}, {"mailto:x@kelo.example", false},
      {"kelo.example", false},              {"Not Found", false},           {"https://", false},
  };
  for (const Case& c : cases) EXPECT_EQ(!WebLinkOf(c.text).isEmpty(), c.link) << c.text;
}

// The user cannot close a child frame; the main frame can. The top frame shows maximised.
TEST(ChildFrame, ClosedOnlyByTheMainFrame) {
  QMdiArea area;
  area.resize(400, 300);
  area.show();
  auto* first = new CChildFrame;
  first->setWidget(new QWidget);
  area.addSubWindow(first);
  first->ActivateFrame();
  EXPECT_TRUE(first->isMaximized());
  EXPECT_FALSE(first->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(first->close());
  EXPECT_TRUE(first->isVisible());
  // The guarded pointer turns null once the frame is destroyed, so it can be tested without
  // touching freed memory.
  QPointer<CChildFrame> guard(first);
  // With this attribute an accepted close schedules the deletion, so a refused close would leave
  // the guard set.
  first->setAttribute(Qt::WA_DeleteOnClose);
  first->CloseByFrame();
  // No event loop runs here, so the deferred deletion has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

}  // namespace
