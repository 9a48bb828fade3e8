// The time-axis dialog's checks, the span it sets in the view with timer 0's period, and the
// oscilloscope's window: its splitter and the document window the main frame opens.
#include "osci_view_fixture.h"

#include "app/shell/MainFrm.h"
#include "app/views/scope/DlgTimeAxis.h"
#include "app/views/scope/FormViewFrameOsci.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>

namespace {

// The range leaves out 0 and includes 600, so 600.01 is the first two-decimal value refused. Text
// that is not a number gets the same message as 0 or a negative span.
TEST_F(OsciViewTest, TimeAxisDialogTakesSpansAbove0UpTo600Seconds) {
  struct Case {
    const char* text;
    bool accepted;
    float span;
    const char* message;
  };
  const Case cases[] = {
      {"600", true, 600.0f, nullptr},
      {"0.01", true, 0.01f, nullptr},
      {"12.5", true, 12.5f, nullptr},
      {"600.01", false, 0, "At most 600 s"},
      {"0", false, 0, "Enter a span above 0"},
      {"-3", false, 0, "Enter a span above 0"},
      {"abc", false, 0, "Enter a span above 0"},
  };
  for (const Case& c : cases) {
    // Messages pile up over the whole test, so they are cleared to let each case see only its own.
    messages.clear();
    CDlgTimeAxis dlg;
    dlg.SpanEdit()->setText(c.text);
    dlg.accept();
    // A refused accept() leaves result() at QDialog's initial value, Rejected, which is why a
    // single comparison serves both outcomes.
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_FLOAT_EQ(dlg.m_fTimeSpan, c.span) << c.text;
      EXPECT_TRUE(messages.empty()) << c.text;
    } else {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message}) << c.text;
    }
  }
}

TEST_F(OsciViewTest, TimeAxisDialogTakesBackAThirdDecimal) {
  CDlgTimeAxis dlg;
  // The keys are typed into whatever the field holds, so it is emptied first.
  dlg.SpanEdit()->clear();
  QTest::keyClicks(dlg.SpanEdit(), "1.23");
  EXPECT_TRUE(messages.empty());
  // The fourth digit would make 1.234. It is taken back with one message, and the cursor stays at
  // position 4, behind the 3, so typing can go on there.
  QTest::keyClicks(dlg.SpanEdit(), "4");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Two decimals at most"});
  EXPECT_EQ(dlg.SpanEdit()->text(), "1.23");
  EXPECT_EQ(dlg.SpanEdit()->cursorPosition(), 4);
}

TEST_F(OsciViewTest, TimeAxisSetsTheSpanAndTimerZeroPeriod) {
  struct Case {
    const char* text;
    int period;
    std::int32_t samples;
    bool segmentModified;
  };
  // Each row starts from the span the row before it left, so their order matters: 10.5 is compared
  // with 10, and the final 10 is what the dialog shows further down. Samples per screen are 2,000
  // per second, so 10.5 gives 21,000 even though the timer is left alone. Up to 10 s the period is
  // 200 ms; the longer spans here add their seconds to it, 11 giving 211 and 600 giving 800.
  const Case cases[] = {
      {"10.5", 200, 21'000, false},  // same whole seconds as 10: nothing re-armed
      {"11", 211, 22'000, true},
      {"600", 800, 1'200'000, true},
      {"5", 200, 10'000, true},
      {"10", 200, 20'000, true},
  };
  for (const Case& c : cases) {
    g_bOsciSegmentModified = 0;
    // The dialog is modal, so the steps that fill and close it must be registered before the
    // command that opens it.
    modals.Expect<CDlgTimeAxis>([&c](CDlgTimeAxis* dlg) {
      dlg->SpanEdit()->setText(c.text);
      dlg->accept();
    });
    view->OnCommand(CFormviewOsciView::ID_OSC_TIME_AXIS);
    EXPECT_EQ(view->TimerPeriod(0), c.period) << c.text;
    EXPECT_EQ(view->Trend().GetIndexes().nSamplesPerScreen, c.samples) << c.text;
    EXPECT_FLOAT_EQ(view->Trend().m_fSpanSec, view->m_fTimeSpan) << c.text;
    EXPECT_EQ(g_bOsciSegmentModified != 0, c.segmentModified) << c.text;
  }
  // The dialog opens with the span shown, two decimals; cancel changes nothing.
  QString shown;
  modals.Expect<CDlgTimeAxis>([&shown](CDlgTimeAxis* dlg) {
    shown = dlg->SpanEdit()->text();
    dlg->reject();
  });
  view->OnTimeAxis();
  EXPECT_EQ(shown, "10.00");
  EXPECT_FLOAT_EQ(view->m_fTimeSpan, 10.0f);
  // While sampling runs the recording is not marked as changed.
  sampling.running = true;
  g_bOsciSegmentModified = 0;
  modals.Expect<CDlgTimeAxis>([](CDlgTimeAxis* dlg) {
    dlg->SpanEdit()->setText("20");
    dlg->accept();
  });
  view->OnTimeAxis();
  EXPECT_EQ(view->TimerPeriod(0), 220);
  EXPECT_EQ(g_bOsciSegmentModified, 0);
}

TEST_F(OsciViewTest, WindowSplitsSixSeventhsForTheViewAndTheRestForTheList) {
  // g_pOsciView names one view at a time, so the fixture's view goes before the frame creates its
  // own.
  view.reset();
  CFormViewFrameOsci frame;
  frame.resize(800, 700);
  frame.show();
  Paint();
  // The splitter's handle takes height of its own, and only the rest is shared out. Of 695 rows,
  // for example, the view gets 695 * 6 / 7 = 595 and the list the remaining 100, so rounding loses
  // no pixel.
  const int rows = frame.Splitter()->height() - frame.Splitter()->handleWidth();
  EXPECT_EQ(frame.View()->height(), rows * 6 / 7);
  EXPECT_EQ(frame.ListBarPane()->height(), rows - rows * 6 / 7);
  EXPECT_EQ(g_pOsciView, frame.View());
  frame.SetRowSevenths(4);
  EXPECT_EQ(frame.View()->height(), rows * 4 / 7);
}

TEST_F(OsciViewTest, MainFrameOpensTheOscilloscopeAsADocumentWindowThatStaysOpen) {
  view.reset();
  AddModels();
  // The factory has to be registered before a drive is selected, because selecting it is what
  // opens the document window.
  RegisterOsciDocView();
  auto frame = std::make_unique<CMainFrame>();
  CMachine* pump = MakeDrive("ZQ150", "Pump", 0);
  frame->SelectMachine(pump);
  ASSERT_TRUE(frame->m_pOsciFrame);
  auto* content = qobject_cast<CFormViewFrameOsci*>(frame->m_pOsciFrame->widget());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(g_pOsciView, content->View());
  // The user cannot close it; it goes with the project's documents.
  frame->m_pOsciFrame->close();
  Paint();
  EXPECT_TRUE(frame->m_pOsciFrame);
  // The window is deleted directly because close() is refused. The guarded pointer then turns null
  // by itself, and the view inside clears g_pOsciView.
  delete frame->m_pOsciFrame.data();
  EXPECT_FALSE(frame->m_pOsciFrame);
  EXPECT_EQ(g_pOsciView, nullptr);
  // The factory and the drive list are globals that outlive this test, so both are emptied for the
  // tests that follow.
  SetDocViewFactory(enDocWindow::Osci, {});
  g_DriveList.clear();
  frame.reset();
}

}  // namespace
