#pragma once
// Pushes a changed time-out or attempt count into every task queued in the link managers of
// one link kind (serial, or UDP). The settings writers call it; it goes to the link-manager
// registry of the communication library.
#include <cstdint>
#include <string>

// The tagUserAction field numbers of the two settings.
enum class enTaskSettingField { TimeOut = 2, Attempts = 3 };

void PushTaskSetting(enTaskSettingField field, std::uint16_t value, bool serial);

// Hands the registry what it needs from the settings file to open links: the local address
// UDP links bind (empty: every local address) and where COM numbers lead (section
// "SerialPorts" of the settings file, else /dev/ttyS<n-1>).
void ApplyLinkSettings(const std::string& ethBindAddress, const std::string& settingFile);

// Tests may watch the pushes instead; null restores the registry.
using TaskSettingPush = void (*)(enTaskSettingField field, std::uint16_t value, bool serial);
void SetTaskSettingPushForTest(TaskSettingPush push);
