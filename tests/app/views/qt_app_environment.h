#pragma once
// The one QApplication of a view test program, made before the first test and ended after the
// last one.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class QtAppEnvironment : public ::testing::Environment {
 public:
  explicit QtAppEnvironment(const char* name) : m_name(name) {}
  void SetUp() override {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(m_name), nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  const char* m_name;
  std::unique_ptr<QApplication> m_app;
};
