#include "app/shell/access_code.h"

#include "app/model/settings.h"
#include "platform/profile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <vector>

namespace {

bool StoredCode(std::string* value) {
  if (!platform::HasProfileKey(g_strSettingFile, SETTING_SECTION, ACCESS_CODE_KEY)) return false;
  *value = platform::GetProfileString(g_strSettingFile, SETTING_SECTION, ACCESS_CODE_KEY, "", 999);
  return true;
}

bool IsHashForm(const std::string& value) { return value.rfind(PASSWORD_HASH_MARKER, 0) == 0; }

// The plain value in the hash form with a fresh salt; true once the file holds it.
bool StoreHashed(const std::string& code, int iterations) {
  std::vector<std::uint8_t> salt(PASSWORD_SALT_BYTES);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return false;
  const std::string hash = MakePasswordHash(code, salt, iterations);
  if (hash.empty()) return false;
  return platform::WriteProfileString(g_strSettingFile, SETTING_SECTION, ACCESS_CODE_KEY, hash);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool MigrateHiddenModeAccessCode(int iterations) {
  std::string value;
  if (!StoredCode(&value) || IsHashForm(value)) return true;
  // An empty value is no code: nothing to hash, and nothing verifies against it.
  if (value.empty()) return true;
  return StoreHashed(value, iterations);
}

enAccessCheck CheckHiddenModeAccessCode(const std::string& entered, int iterations) {
  std::string value;
  if (!StoredCode(&value) || value.empty()) return enAccessCheck::Missing;
  if (IsHashForm(value)) {
    // A hash form that does not parse verifies nothing.
    return VerifyStoredPassword(value, entered) ? enAccessCheck::Granted : enAccessCheck::Refused;
  }
  const bool granted = SameText(value, entered);
  // A failed rewrite leaves the plain value, and it is tried again next time.
  StoreHashed(value, iterations);
  return granted ? enAccessCheck::Granted : enAccessCheck::Refused;
}
