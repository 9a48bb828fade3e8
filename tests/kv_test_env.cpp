// Every test executable starts with the folders it may need in its environment, whether it
// runs under CTest or by hand: the build's bin folder (with the run-time data beside the
// program), the source tree, and Qt's offscreen platform.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("KV_BIN_DIR", KV_TEST_BIN_DIR, 0);
    setenv("KV_SOURCE_DIR", KV_TEST_SOURCE_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
};

const TestEnvironment g_testEnvironment;

}  // namespace
