// The progress dialog: steps from the user-interface thread and from a worker thread, the
// completion that ends it once, the inactivity time-out and the cancel it allows or refuses.
#include "app/shell/DlgProgress.h"
#include "platform/clock.h"
#include "shell_fixture.h"

#include <QProgressBar>
#include <QTest>

#include <thread>

namespace {

// Local noon of a fixed day, so that no test crosses midnight by accident.
std::int64_t Noon() {
  platform::LocalTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 14;
  t.hour = 12;
  return platform::FromLocalTime(t);
}

class ProgressTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseLanguage("", "[String]\n");
  }
  // Ends a dialog that would otherwise hang the test, with a result no path of its own gives.
  static void Guard(CDlgProgress& dlg) {
    QTimer::singleShot(5000, &dlg, [&dlg] { dlg.done(99); });
  }
  platform::ManualClock clock{Noon()};
};

TEST_F(ProgressTest, FortyStepsMoveTheBarAndCompleteOnce) {
  CDlgProgress dlg;
  int finished = 0;
  QObject::connect(&dlg, &QDialog::finished, [&finished](int) { ++finished; });
  dlg.m_total = 40;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Progress");
  dlg.open();
  EXPECT_EQ(dlg.windowTitle(), "Test Title");
  int last = 0;
  for (int step = 1; step <= 39; ++step) {
    dlg.AddProgress(1);
    int now = dlg.Bar()->value();
    EXPECT_EQ(now, step * 100 / 40);
    EXPECT_TRUE(now - last == 2 || now - last == 3) << step;
    last = now;
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg.isVisible());
  dlg.AddProgress(1);
  dlg.AddProgress(1);  // beyond the total: another completion, but the dialog ends once
  dlg.AddProgress(1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(dlg.m_bCompleted);
  EXPECT_EQ(dlg.Bar()->value(), 100);
  dlg.AddProgress(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(finished, 1);
}

TEST_F(ProgressTest, WorkerThreadDrivesTheDialogToCompletion) {
  CDlgProgress dlg;
  dlg.m_total = 500;
  Guard(dlg);
  std::thread worker;
  QTimer::singleShot(0, &dlg, [&] {
    worker = std::thread([&dlg] {
      for (int i = 0; i < 250; ++i) dlg.AddProgress(1);
      for (int p = 251; p <= 500; ++p) dlg.SetProgress(p);
    });
  });
  int rc = dlg.exec();
  worker.join();
  EXPECT_NE(rc, 99);
  EXPECT_TRUE(dlg.m_bCompleted);
  EXPECT_EQ(dlg.m_position.load(), 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.Bar()->value(), 100);
}

TEST_F(ProgressTest, WorkerThatFallsSilentIsTimedOutWhenCancellable) {
  for (bool cancellable : {true, false}) {
    CDlgProgress dlg;
    dlg.m_total = 10;
    dlg.m_bCancellable = cancellable;
    dlg.SetTimeOut(300);
    std::thread worker;
    QTimer::singleShot(0, &dlg, [&] {
      worker = std::thread([&] {
        for (int i = 0; i < 5; ++i) dlg.AddProgress(1);
        clock.Advance(301);  // the drive stops answering
      });
    });
    if (!cancellable) QTimer::singleShot(300, &dlg, [&dlg] { dlg.done(98); });
    Guard(dlg);
    int rc = dlg.exec();
    worker.join();
    EXPECT_FALSE(dlg.m_bCompleted) << cancellable;
    // Without the cancel allowed the dialog keeps waiting until something else ends it.
    EXPECT_EQ(rc, cancellable ? QDialog::Rejected : 98) << cancellable;
    EXPECT_EQ(dlg.m_position.load(), 5);
  }
}

TEST_F(ProgressTest, TimeOutCountsFromTheLastChangeOnly) {
  auto open = [](CDlgProgress& d) {
    d.m_total = 10;
    d.m_bCancellable = true;
    d.SetTimeOut(300);
    d.open();
  };
  CDlgProgress dlg;
  open(dlg);
  clock.Advance(200);
  dlg.SetProgress(0);  // no change: the clock is not restamped
  clock.Advance(100);
  dlg.OnTimer();
  EXPECT_TRUE(dlg.isVisible()) << "exactly the time-out is not above it";
  clock.Advance(1);
  dlg.OnTimer();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_FALSE(dlg.m_bCompleted);

  CDlgProgress other;
  open(other);
  clock.Advance(250);
  other.SetProgress(3);  // a change restamps the clock
  clock.Advance(250);
  other.OnTimer();
  EXPECT_TRUE(other.isVisible());
  other.AddProgress(0);  // an added step of nothing still counts as activity
  clock.Advance(299);
  other.OnTimer();
  EXPECT_TRUE(other.isVisible());
}

TEST_F(ProgressTest, EscapeAndCloseEndOnlyACancellableDialog) {
  for (bool cancellable : {false, true}) {
    CDlgProgress dlg;
    dlg.m_total = 10;
    dlg.m_bCancellable = cancellable;
    dlg.open();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.isVisible(), !cancellable) << cancellable;
    dlg.close();
    EXPECT_EQ(dlg.isVisible(), !cancellable) << cancellable;
    EXPECT_FALSE(dlg.m_bCompleted);
    if (!cancellable) {
      dlg.AddProgress(10);
      QCoreApplication::processEvents();
      EXPECT_FALSE(dlg.isVisible());
      EXPECT_TRUE(dlg.m_bCompleted);
    }
  }
}

TEST_F(ProgressTest, StepsMadeBeforeTheDialogRunsStillCompleteIt) {
  struct Case {
    int total;
    int stepsBefore;
  };
  // All steps before the window exists; a count of none; a count below none.
  for (const Case& c : {Case{4, 4}, Case{4, 6}, Case{0, 0}, Case{-3, 0}}) {
    CDlgProgress dlg;
    dlg.m_total = c.total;
    for (int i = 0; i < c.stepsBefore; ++i) dlg.AddProgress(1);
    QCoreApplication::processEvents();  // the early completion is spent before the dialog runs
    Guard(dlg);
    int rc = dlg.exec();
    EXPECT_NE(rc, 99) << c.total;
    EXPECT_TRUE(dlg.m_bCompleted) << c.total;
  }
}

TEST_F(ProgressTest, CaptionSetFromAnotherThread) {
  CDlgProgress dlg;
  dlg.m_strCaption = "Searching";
  dlg.m_total = 1;
  dlg.open();
  EXPECT_EQ(dlg.windowTitle(), "Searching");
  std::thread([&dlg] { dlg.SetCaption("Found 3"); }).join();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle(), "Found 3");
}

TEST(ProgressSilence, AcrossMidnight) {
  EXPECT_EQ(ProgressSilence(1000, 400), 600);
  EXPECT_EQ(ProgressSilence(100, 86'399'900), 200);
}

}  // namespace
