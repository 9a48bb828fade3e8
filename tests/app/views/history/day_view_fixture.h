#pragma once
// A day-history view of class View shown offscreen over a fixture Base of the history tests:
// the clock stands at noon of kToday, message boxes are collected, and the day buttons are
// clicked through the mouse.
#include "app/controls/TreeListCtrl.h"
#include "tests/app/model/history/history_fixture.h"

#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace history_test {

inline constexpr tagHistoryDate kToday{2026, 12, 26};
inline constexpr tagHistoryDate kYesterday{2026, 12, 25};

template <class Base, class View>
class DayViewFixture : public Base {
 protected:
  void ShowView(int width, int height) {
    clock = std::make_unique<platform::ManualClock>(NoonOf(kToday));
    SetMessageBoxHook([this](const std::string& text) { boxes.push_back(text); });
    view = std::make_unique<View>();
    view->resize(width, height);
    view->show();
    list = view->TreeList();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    view.reset();
    clock.reset();
    Base::TearDown();
  }
  void Click(int id) {
    auto* button = qobject_cast<QPushButton*>(view->Control(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    this->ui.RunAll();
  }
  std::string Cell(int row, int column) {
    const LPCWSTR text = list->GetItemText(list->GetItemOfRow(row), column);
    return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
  }

  std::unique_ptr<platform::ManualClock> clock;
  std::unique_ptr<View> view;
  CTreeListCtrl* list = nullptr;
  std::vector<std::string> boxes;
};

}  // namespace history_test
