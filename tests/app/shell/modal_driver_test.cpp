// The shared modal-dialog driver: it answers what a test expects, and a dialog nobody answers,
// or one expected and never shown, fails the test instead of hanging it.
#include "tests/app/modal_driver.h"

#include <gtest/gtest-spi.h>

#include <QMessageBox>

namespace {

constexpr std::chrono::milliseconds kShort{200};

TEST(ModalDriver, AnswersTheExpectedDialogsInTheirOrder) {
  ModalDriver modals(kShort);
  std::vector<int> seen;
  modals.Expect<QMessageBox>([&](QMessageBox* box) {
    seen.push_back(1);
    QMessageBox inner(QMessageBox::Warning, "inner", "inner");
    inner.exec();  // answered by the driver from inside this nested loop
    box->done(7);
  });
  modals.Expect<QMessageBox>([&](QMessageBox* box) {
    seen.push_back(2);
    box->done(8);
  });
  QMessageBox outer(QMessageBox::Warning, "outer", "outer");
  EXPECT_EQ(outer.exec(), 7);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(ModalDriver, ADialogNobodyAnswersFailsAndIsClosed) {
  QMessageBox box(QMessageBox::Warning, "unanswered", "unanswered");
  EXPECT_NONFATAL_FAILURE(
      {
        ModalDriver modals(kShort);
        box.exec();
      },
      "QMessageBox stayed up with nothing to answer it");
}

TEST(ModalDriver, AnExpectedDialogNeverShownFails) {
  EXPECT_NONFATAL_FAILURE(
      {
        ModalDriver modals(kShort);
        modals.Expect<QMessageBox>([](QMessageBox*) {});
      },
      "no QMessageBox was shown");
  // A dialog that may stay away does not fail.
  ModalDriver modals(kShort);
  modals.ExpectMaybe<QMessageBox>([](QMessageBox*) {});
}

}  // namespace
