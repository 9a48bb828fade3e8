#include "app/shell/access_code.h"

#include "app/model/settings.h"
#include "platform/profile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <string_view>
#include <vector>

namespace {

bool StoredCode(std::string* value) {
  if (!platform::HasProfileKey(g_strSettingFile, SETTING_SECTION, ACCESS_CODE_KEY)) return false;
  *value = platform::GetProfileString(g_strSettingFile, SETTING_SECTION, ACCESS_CODE_KEY, "", 999);
  return true;
}

enum class enStoredCode { Plain, Hash, Damaged };

// A cut-off hash must not pass for a plain code: hashed again, it would become a code nobody
// knows, and the damage would be hidden.
enStoredCode ClassifyCode(const std::string& value) {
  if (ClassifyStoredPassword(value) == enStoredPassword::Hash) return enStoredCode::Hash;
  const std::string_view marker = PASSWORD_HASH_MARKER;
  std::string lower = value.substr(0, 6);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const bool hashLike = value.starts_with(marker) || marker.starts_with(value) || lower == "pbkdf2";
  return hashLike ? enStoredCode::Damaged : enStoredCode::Plain;
}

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
  // An empty value is no code: nothing to hash, and nothing verifies against it.
  if (!StoredCode(&value) || value.empty()) return true;
  switch (ClassifyCode(value)) {
    case enStoredCode::Hash: return true;
    case enStoredCode::Damaged: return false;
    case enStoredCode::Plain: break;
  }
  return StoreHashed(value, iterations);
}

enAccessCheck CheckHiddenModeAccessCode(const std::string& entered, int iterations) {
  std::string value;
  if (!StoredCode(&value) || value.empty()) return enAccessCheck::Missing;
  switch (ClassifyCode(value)) {
    case enStoredCode::Hash:
      return VerifyStoredPassword(value, entered) ? enAccessCheck::Granted : enAccessCheck::Refused;
    case enStoredCode::Damaged: return enAccessCheck::Damaged;
    case enStoredCode::Plain: break;
  }
  const bool granted = SameText(value, entered);
  // A failed rewrite leaves the plain value, and it is tried again next time.
  StoreHashed(value, iterations);
  return granted ? enAccessCheck::Granted : enAccessCheck::Refused;
}
