#pragma once
// The hidden-mode access code, kept as Setting/HiddenModeAccessCode of setting.ini in the hash
// form of the login password. A value that is not in hash form is the code itself, as an
// administrator typed it: it verifies by an exact comparison and is replaced by its hash form.
// A value that begins like the hash form (the marker, a cut-off part of it, or "pbkdf2" in any
// case) but does not parse is damaged: nothing verifies against it and it is never rewritten.
#include "app/shell/password_store.h"

#include <string>

inline constexpr const char* ACCESS_CODE_KEY = "HiddenModeAccessCode";

enum class enAccessCheck { Granted, Refused, Missing, Damaged };

// Rewrites a plain value in the hash form; true when the stored value is (now) a hash or missing,
// false when it could not be rewritten or is damaged.
bool MigrateHiddenModeAccessCode(int iterations = PASSWORD_ITERATIONS);
// Compares the entered text with the stored code: exact, case-sensitive, no trimming; derived keys
// compared in constant time. A plain value that verifies is stored in the hash form.
enAccessCheck CheckHiddenModeAccessCode(const std::string& entered, int iterations = PASSWORD_ITERATIONS);
