/*
 * Keeps the login password in the settings file, checks entries against it and works out the wait
 * after failed ones. A check reads the stored value, tells its form from how it starts, then
 * compares either derived keys or complemented UTF-16 units. Storing runs the other way: random
 * salt, key derivation, hex text, write, and a read-back to confirm. The delay is separate state
 * in one shared object; the password functions here never touch it, so the calling code has to
 * report each success or failure.
 */
#include "app/shell/password_store.h"

#include "app/model/settings.h"
#include "app/model/text_format.h"
#include "platform/clock.h"
#include "platform/profile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>

bool g_bLoggedIn = false;

namespace {

// A hash form made with 600000 iterations takes 14 + 6 + 1 + 32 + 1 + 64 = 118 characters, well
// inside this limit.
constexpr std::size_t kMaxStoredChars = 999;

// High half of each byte first, the order FromHex expects: 0x3A gives "3a".
std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 0x0F];
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty text succeeds with no bytes, so a caller that needs some must check for that. After a bad
// digit, out still holds the bytes decoded before it.
bool FromHex(std::string_view text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]);
    int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return true;
}

struct tagHashParts {
  int iterations = 0;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> key;
};

// "<iterations>$<salt hex>$<key hex>" after the marker; false for anything else.
bool ParseHashForm(const std::string& stored, tagHashParts& parts) {
  std::string_view rest(stored);
  // The marker is cut off by length alone. The value must already start with it, which
  // ClassifyStoredPassword establishes before any parse.
  rest.remove_prefix(std::string_view(PASSWORD_HASH_MARKER).size());
  std::size_t d1 = rest.find('$');
  if (d1 == std::string_view::npos) return false;
  std::size_t d2 = rest.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  std::string_view iter = rest.substr(0, d1);
  if (iter.empty() || !std::all_of(iter.begin(), iter.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [ptr, ec] = std::from_chars(iter.data(), iter.data() + iter.size(), parts.iterations);
  // A digit string too long for int is reported as an error here, so the range check below always
  // sees the number as written.
  if (ec != std::errc() || ptr != iter.data() + iter.size()) return false;
  if (parts.iterations < 1 || parts.iterations > PASSWORD_MAX_ITERATIONS) return false;
  if (!FromHex(rest.substr(d1 + 1, d2 - d1 - 1), parts.salt) || parts.salt.empty()) return false;
  // The key runs to the end of the text, so a third '$' lands in it and fails as a hex digit.
  if (!FromHex(rest.substr(d2 + 1), parts.key)) return false;
  return parts.key.size() == static_cast<std::size_t>(PASSWORD_KEY_BYTES);
}

// UTF-8 to UTF-16 units; false for a text that is not valid UTF-8.
bool ToUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else return false;
    // A sequence cut off by the end of the text fails here, before the loop below could read past
    // it.
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    // The smallest code point allowed for each length, indexed by len. C0 80 decodes to 0 from two
    // bytes, below 0x80, and is refused, so each character has just one accepted spelling.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return true;
}

// The lead byte shows the length and each following byte carries six bits: U+00E9 becomes C3 A9.
// The value is not checked here.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 units to UTF-8; a unit of a broken surrogate pair becomes U+FFFD.
std::string FromUtf16(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // The low half has been used up with its high half; without this step it would be met again
      // as a broken pair and add a U+FFFD.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// Complementing twice gives the original, so the stored units are flipped back and compared with
// the entry: 'A' is 0x0041 and is stored as 0xFFBE. Invalid UTF-8 on either side fails.
bool VerifyOlderForm(const std::string& stored, const std::string& entered) {
  std::u16string storedUnits, enteredUnits;
  if (!ToUtf16(stored, storedUnits) || !ToUtf16(entered, enteredUnits)) return false;
  for (char16_t& u : storedUnits) u = static_cast<char16_t>(~u);
  return storedUnits == enteredUnits;
}

// Salt and iteration count come from the stored value, not from the current constants, so changing
// PASSWORD_ITERATIONS leaves existing passwords valid.
bool VerifyHashForm(const std::string& stored, const std::string& entered) {
  tagHashParts parts;
  if (!ParseHashForm(stored, parts)) return false;
  std::vector<std::uint8_t> key = Pbkdf2HmacSha256(entered, parts.salt, parts.iterations, parts.key.size());
  // The sizes are compared first because a failed derivation returns an empty key, and comparing
  // zero bytes would count as a match.
  return key.size() == parts.key.size() && CRYPTO_memcmp(key.data(), parts.key.data(), key.size()) == 0;
}

// Does not report a missing key, so the callers ask HasProfileKey themselves.
std::string ReadPaloRaw() {
  return Utf8Prefix(platform::GetProfileString(g_strSettingFile, SETTING_SECTION, PALO_KEY, ""), kMaxStoredChars);
}

}  // namespace

std::vector<std::uint8_t> Pbkdf2HmacSha256(const std::string& password, const std::vector<std::uint8_t>& salt,
                                           int iterations, std::size_t keyBytes) {
  std::vector<std::uint8_t> key(keyBytes);
  if (iterations < 1 || keyBytes == 0) return {};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(keyBytes), key.data()) != 1)
    return {};
  return key;
}

std::string MakePasswordHash(const std::string& password, const std::vector<std::uint8_t>& salt, int iterations) {
  std::vector<std::uint8_t> key = Pbkdf2HmacSha256(password, salt, iterations, PASSWORD_KEY_BYTES);
  if (key.empty()) return {};
  return std::string(PASSWORD_HASH_MARKER) + std::to_string(iterations) + "$" + ToHex(salt) + "$" + ToHex(key);
}

std::string MakeOlderPasswordForm(const std::string& password) {
  std::u16string units;
  if (!ToUtf16(password, units)) return {};
  for (char16_t& u : units) u = static_cast<char16_t>(~u);
  return FromUtf16(units);
}

// Text that starts with the marker is never tried as the older form, even when its parts are
// malformed.
enStoredPassword ClassifyStoredPassword(const std::string& stored) {
  if (stored.empty()) return enStoredPassword::Empty;
  if (stored.rfind(PASSWORD_HASH_MARKER, 0) == 0) {
    tagHashParts parts;
    return ParseHashForm(stored, parts) ? enStoredPassword::Hash : enStoredPassword::Locked;
  }
  return enStoredPassword::Older;
}

bool VerifyStoredPassword(const std::string& stored, const std::string& entered) {
  switch (ClassifyStoredPassword(stored)) {
    case enStoredPassword::Empty: return entered.empty();
    case enStoredPassword::Hash: return VerifyHashForm(stored, entered);
    case enStoredPassword::Older: return VerifyOlderForm(stored, entered);
    case enStoredPassword::Locked: return false;
  }
  return false;
}

std::string ReadStoredPassword() {
  if (!platform::HasProfileKey(g_strSettingFile, SETTING_SECTION, PALO_KEY)) return PASSWORD_LOCKED_VALUE;
  return ReadPaloRaw();
}

bool IsPasswordEmpty() {
  return platform::HasProfileKey(g_strSettingFile, SETTING_SECTION, PALO_KEY) && ReadPaloRaw().empty();
}

bool VerifyPassword(const std::string& entered) {
  std::string stored = ReadStoredPassword();
  if (!VerifyStoredPassword(stored, entered)) return false;
  // The older form can be turned back into the password: replace it now. A failed rewrite
  // leaves the old value and is tried again at the next login.
  if (ClassifyStoredPassword(stored) == enStoredPassword::Older) StorePassword(entered);
  return true;
}

bool StorePassword(const std::string& text, int iterations) {
  std::string value;
  if (!text.empty()) {
    std::vector<std::uint8_t> salt(PASSWORD_SALT_BYTES);
    // Without random bytes nothing is written and the old password stays in force.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return false;
    value = MakePasswordHash(text, salt, iterations);
    // An empty value means "no password" in the file, so a failed derivation must stop before the
    // write.
    if (value.empty()) return false;
  }
  if (!platform::WriteProfileString(g_strSettingFile, SETTING_SECTION, PALO_KEY, value)) return false;
  return platform::HasProfileKey(g_strSettingFile, SETTING_SECTION, PALO_KEY) && ReadPaloRaw() == value;
}

std::int64_t CLoginThrottle::RemainingMs() const {
  return std::max<std::int64_t>(0, m_nextAllowed - platform::MonotonicMs());
}

// The waits are 1, 2, 4, 8 and 16 s; the sixth failure reaches 32000 in the loop and is cut to
// 30000. Doubling stops there, so a long run of failures cannot overflow the delay. The wait
// counts from this failure, not from the previous deadline.
void CLoginThrottle::OnFailure() {
  ++m_failures;
  std::int64_t delay = 1000;
  for (int i = 1; i < m_failures && delay < 30000; ++i) delay *= 2;
  m_nextAllowed = platform::MonotonicMs() + std::min<std::int64_t>(delay, 30000);
}

void CLoginThrottle::OnSuccess() {
  m_failures = 0;
  m_nextAllowed = 0;
}

CLoginThrottle& LoginThrottle() {
  static CLoginThrottle throttle;
  return throttle;
}
