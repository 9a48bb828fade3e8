#pragma once
// The history fixture with the page item text of the run-status history.
#include "tests/app/model/history/history_fixture.h"

namespace history_test {

class StatusHistoryFixture : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    std::ifstream in(dir / "Language/en.ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write("Language/en.ini", texts + "IDS_CFormviewAlarmHandle_str1=Page %d\n");
  }
};

}  // namespace history_test
