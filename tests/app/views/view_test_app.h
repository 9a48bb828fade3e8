#pragma once
// The QApplication of a view test program, made once however many of its files include this.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class ViewTestApp : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "view_test";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const g_pViewTestApp = ::testing::AddGlobalTestEnvironment(new ViewTestApp);
