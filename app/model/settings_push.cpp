#include "app/model/settings_push.h"

#include <atomic>

namespace {

std::atomic<TaskSettingPush> g_testPush{nullptr};

// Until the link-manager registry is linked in there is nothing queued to push into.
void PushToRegistry(enTaskSettingField, std::uint16_t, bool) {}

}  // namespace

void PushTaskSetting(enTaskSettingField field, std::uint16_t value, bool serial) {
  if (TaskSettingPush push = g_testPush.load()) {
    push(field, value, serial);
    return;
  }
  PushToRegistry(field, value, serial);
}

void SetTaskSettingPushForTest(TaskSettingPush push) { g_testPush = push; }
