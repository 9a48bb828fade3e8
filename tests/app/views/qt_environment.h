#pragma once
// One QApplication for a whole test executable of the drive views (offscreen); a test file
// registers it with ::testing::AddGlobalTestEnvironment.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace views_test {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "kv_views_test";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

}  // namespace views_test
