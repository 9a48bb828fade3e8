/*
 * Gives all tests of the program one offscreen QApplication, with temporary runtime and settings
 * folders that keep the user's own untouched.
 */
#include "shell_fixture.h"

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_runtimeDir = std::make_unique<QTemporaryDir>();
    m_configDir = std::make_unique<QTemporaryDir>();
    // Qt expects the runtime folder to be accessible to its owner only.
    QFile::setPermissions(m_runtimeDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtimeDir->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_configDir->path().toLocal8Bit());
    // The platform is read when the application is constructed, so the variables come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override {
    // The application ends before its folders are deleted.
    m_app.reset();
    m_configDir.reset();
    m_runtimeDir.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> m_runtimeDir;
  std::unique_ptr<QTemporaryDir> m_configDir;
  std::unique_ptr<QApplication> m_app;
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
