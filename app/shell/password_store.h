#pragma once
// The login password, kept as Setting/PALO of setting.ini. Three stored forms:
//   empty        no password;
//   hash form    "pbkdf2-sha256$<iterations>$<salt hex>$<derived key hex>", PBKDF2 with
//                HMAC-SHA-256 over the password's UTF-8 bytes, a fresh random salt per value;
//   older form   every UTF-16 unit of the password bit-complemented; only read, never written,
//                and rewritten in the hash form as soon as it verifies.
// A missing key reads as the locked value: a hash-form marker without valid parts, which no
// entry verifies, so the program stays locked until PALO is set in setting.ini. No user
// interface here: the dialogs call these functions.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* PALO_KEY = "PALO";
inline constexpr const char* PASSWORD_HASH_MARKER = "pbkdf2-sha256$";
// What a missing PALO reads as. Not a password: it has no salt and no key, so nothing verifies.
inline constexpr const char* PASSWORD_LOCKED_VALUE = "pbkdf2-sha256$locked";
// Current guidance for PBKDF2-HMAC-SHA-256.
inline constexpr int PASSWORD_ITERATIONS = 600000;
inline constexpr int PASSWORD_SALT_BYTES = 16;
inline constexpr int PASSWORD_KEY_BYTES = 32;
// A stored iteration count beyond this is refused (a tampered file must not stall the login).
inline constexpr int PASSWORD_MAX_ITERATIONS = 10000000;

enum class enStoredPassword { Empty, Hash, Older, Locked };

// g_bLoggedIn: set when PALO is present and empty at start-up or when a login succeeds.
extern bool g_bLoggedIn;

// PBKDF2-HMAC-SHA-256; empty when the library refuses.
std::vector<std::uint8_t> Pbkdf2HmacSha256(const std::string& password, const std::vector<std::uint8_t>& salt,
                                           int iterations, std::size_t keyBytes);
// The hash form of a password with the given salt and iteration count.
std::string MakePasswordHash(const std::string& password, const std::vector<std::uint8_t>& salt, int iterations);
// The older form of a password (for reading old files and for tests; never stored by us).
std::string MakeOlderPasswordForm(const std::string& password);

// Which form a stored value has; a hash-form marker with parts that do not parse is Locked.
enStoredPassword ClassifyStoredPassword(const std::string& stored);
// Whether the entered text verifies against a stored value (derived keys compared in
// constant time; the older form compared exactly, case-sensitively).
bool VerifyStoredPassword(const std::string& stored, const std::string& entered);

// PALO as stored (up to 999 characters); the locked value when the key is missing.
std::string ReadStoredPassword();
// True when PALO is present and empty (no login at start-up).
bool IsPasswordEmpty();
// Verifies against PALO; an older-form value that verifies is rewritten at once in the hash
// form.
bool VerifyPassword(const std::string& entered);
// Empty text writes PALO empty; any other text the hash form with a fresh salt. True only when
// reading PALO back gives the value written.
bool StorePassword(const std::string& text, int iterations = PASSWORD_ITERATIONS);

// The delay after failed entries: none before the first failure, then 1 s, doubling up to 30 s
// after each further failure; a success clears it. Times from platform::MonotonicMs.
class CLoginThrottle {
 public:
  // Milliseconds until the next attempt is accepted (0: now).
  std::int64_t RemainingMs() const;
  void OnFailure();
  void OnSuccess();
  int Failures() const { return m_failures; }

 private:
  int m_failures = 0;
  std::int64_t m_nextAllowed = 0;
};

// One throttle for the whole program: closing and reopening a dialog does not reset it.
CLoginThrottle& LoginThrottle();
