/*
 * Passes a changed link setting to a test function if one is installed, otherwise to the
 * link-manager registry, and gives that registry its bind address and port lookup.
 * KV_HAVE_COMMUNICATE decides at build time whether the registry calls have a body. Without it
 * they are empty functions with the same signatures, so callers need no conditions of their own.
 */
#include "app/model/settings_push.h"

#include <atomic>

#if KV_HAVE_COMMUNICATE
#include "communicate/commu_action.h"
#include "platform/serial.h"
#endif

namespace {

std::atomic<TaskSettingPush> g_testPush{nullptr};

#if KV_HAVE_COMMUNICATE
// Every queued task of every manager of the link kind.
void PushToRegistry(enTaskSettingField field, std::uint16_t value, bool serial) {
  const tagUserAction everyTask{UserAction_All, 0, static_cast<std::int32_t>(field), 0, 0, 0};
  g_CommuAction.ModifyTask(everyTask, value, serial ? 1 : 0);
}
#else
// A build without the communication library has no link managers to push into.
void PushToRegistry(enTaskSettingField, std::uint16_t, bool) {}
#endif

}  // namespace

void PushTaskSetting(enTaskSettingField field, std::uint16_t value, bool serial) {
  // Loaded once, so the function tested is the one called even if the hook is reset in between.
  if (TaskSettingPush push = g_testPush.load()) {
    push(field, value, serial);
    return;
  }
  PushToRegistry(field, value, serial);
}

void SetTaskSettingPushForTest(TaskSettingPush push) { g_testPush = push; }

#if KV_HAVE_COMMUNICATE
void ApplyLinkSettings(const std::string& ethBindAddress, const std::string& settingFile) {
  g_CommuAction.SetEthernetBindAddress(ethBindAddress);
  // The lambda holds its own copy of the path, because it can be called after the referenced
  // string is gone.
  g_CommuAction.SetComPortResolver([settingFile](int com) { return platform::ComPortDevice(com, settingFile); });
}
#else
void ApplyLinkSettings(const std::string&, const std::string&) {}
#endif
