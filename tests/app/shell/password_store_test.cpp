/*
 * Checks password storage in layers: the key derivation, the classifying and verifying of stored
 * text, and then reading and writing the PALO key of a real setting.ini. The file tests share the
 * global application folder, which the fixture points at a scratch folder before each test. The
 * last test drives the login delay with a clock moved by hand, so nothing here waits.
 */
#include "app/shell/password_store.h"

#include "app/model/settings.h"
#include "platform/clock.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Hex(const std::vector<std::uint8_t>& v) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  // The high half of the byte comes first, so 0x5a gives "5a" and every byte gives exactly two
  // digits.
  for (auto b : v) s += std::string{d[b >> 4], d[b & 15]};
  return s;
}

// A fast hash form for the cases that only need some valid stored value.
std::string QuickHash(const std::string& password) { return MakePasswordHash(password, Bytes("0123456789abcdef"), 1000); }

// Each key is 64 bytes, twice what one SHA-256 digest holds, so the cases also cover the joining
// of a second derived block.
TEST(Pbkdf2, KnownAnswers) {
  struct Case {
    std::string password, salt;
    int iterations;
    std::string key;
  } cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Pbkdf2HmacSha256(c.password, Bytes(c.salt), c.iterations, 64)), c.key) << c.password;
}

TEST(StoredPassword, Forms) {
  std::string valid = QuickHash("x");
  struct Case {
    std::string stored;
    enStoredPassword form;
  } cases[] = {
      {"", enStoredPassword::Empty},
      {valid, enStoredPassword::Hash},
      {PASSWORD_LOCKED_VALUE, enStoredPassword::Locked},
      {"pbkdf2-sha256$0$00$" + std::string(64, '0'), enStoredPassword::Locked},          // no iterations
      {"pbkdf2-sha256$99999999$00$" + std::string(64, '0'), enStoredPassword::Locked},   // beyond the limit
      {"pbkdf2-sha256$1000$$" + std::string(64, '0'), enStoredPassword::Locked},         // no salt
      {"pbkdf2-sha256$1000$0g$" + std::string(64, '0'), enStoredPassword::Locked},       // not hex
      {"pbkdf2-sha256$1000$00$" + std::string(62, '0'), enStoredPassword::Locked},       // short key
      {"pbkdf2-sha256$+100$00$" + std::string(64, '0'), enStoredPassword::Locked},       // sign
      {MakeOlderPasswordForm("abc"), enStoredPassword::Older},
      {"plain", enStoredPassword::Older},
  };
  // Text that starts like a hash but fails a check on its fields must come out as Locked, not as
  // Older; otherwise a damaged hash would be compared as an older password form. The short key has
  // 62 digits, 31 bytes instead of 32.
  for (const Case& c : cases) EXPECT_EQ(ClassifyStoredPassword(c.stored), c.form) << c.stored;
  EXPECT_TRUE(valid.rfind("pbkdf2-sha256$1000$", 0) == 0);
  // The cast is needed because isalpha is undefined for a negative char value.
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(valid[0])));
}

// An entry must match in case and in full length for both stored forms: "Secret" and "Secret12"
// both fail against "Secret1". The locked value matches nothing, not even its own text or an empty
// entry.
TEST(StoredPassword, Verify) {
  struct Case {
    std::string stored, entered;
    bool ok;
  } cases[] = {
      {"", "", true},
      {"", "a", false},
      {QuickHash("Secret1"), "Secret1", true},
      {QuickHash("Secret1"), "secret1", false},
      {QuickHash("Secret1"), "Secret", false},
      {QuickHash("Secret1"), "Secret12", false},
      {QuickHash("Secret1"), "", false},
      {QuickHash(""), "", true},
      {MakeOlderPasswordForm("Secret1"), "Secret1", true},
      {MakeOlderPasswordForm("Secret1"), "SECRET1", false},
      {MakeOlderPasswordForm("Secret1"), "Secret", false},
      {MakeOlderPasswordForm("Secret1"), "Secret1 ", false},
      {MakeOlderPasswordForm("Pässwört\u6f22"), "Pässwört\u6f22", true},
      {MakeOlderPasswordForm("Pässwört\u6f22"), "Passwort\u6f22", false},
      {PASSWORD_LOCKED_VALUE, "", false},
      {PASSWORD_LOCKED_VALUE, "locked", false},
      {std::string("\xff\xfe"), "", false},  // not UTF-8: no text matches it
  };
  for (const Case& c : cases) EXPECT_EQ(VerifyStoredPassword(c.stored, c.entered), c.ok) << c.stored << " / " << c.entered;
}

class PaloFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id make the folder unique, so test processes running side by side
    // don't overwrite each other's setting.ini.
    dir = std::filesystem::temp_directory_path() /
          (std::string("kv_palo_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(::getpid()));
    // A process id can be reused, so leftovers of an earlier run are removed before the folder is
    // made.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SetAppFolder(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read. Binary mode keeps each line end as written.
  void WriteSettings(const std::string& text) { std::ofstream(dir / "setting.ini", std::ios::binary) << text; }
  // The default text separates a key that is absent from one that is present but empty, two states
  // the store treats differently.
  std::string Palo() { return platform::GetProfileString(g_strSettingFile, "Setting", "PALO", "<missing>"); }

  std::filesystem::path dir;
};

// A missing key locks the program, while an empty one means no password. Neither reading nor the
// failed checks may create the key.
TEST_F(PaloFileTest, MissingKeyIsLocked) {
  WriteSettings("[Setting]\nLanguage=EN\n");
  EXPECT_EQ(ReadStoredPassword(), PASSWORD_LOCKED_VALUE);
  EXPECT_FALSE(IsPasswordEmpty());
  EXPECT_FALSE(VerifyPassword(""));
  EXPECT_FALSE(VerifyPassword("locked"));
  EXPECT_EQ(Palo(), "<missing>");
}

TEST_F(PaloFileTest, EmptyMeansNoPassword) {
  WriteSettings("[Setting]\nPALO=\n");
  EXPECT_TRUE(IsPasswordEmpty());
  EXPECT_TRUE(VerifyPassword(""));
  EXPECT_FALSE(VerifyPassword("x"));
}

TEST_F(PaloFileTest, StoreWritesHashWithFreshSalt) {
  WriteSettings("[Setting]\nSoftTitle=T\nPALO=\nCOM-RETRY=3\n");
  std::set<std::string> stored;
  // The same password is stored three times. The set reaches size 3 only if every stored text
  // differs, which takes a new salt on each call.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(StorePassword("Abc9", 1000));
    stored.insert(Palo());
  }
  EXPECT_EQ(stored.size(), 3u);
  EXPECT_EQ(ClassifyStoredPassword(Palo()), enStoredPassword::Hash);
  EXPECT_TRUE(VerifyPassword("Abc9"));
  EXPECT_FALSE(VerifyPassword("abc9"));
  // Rewriting PALO must leave the other keys of the section as they were.
  EXPECT_EQ(platform::GetProfileString(g_strSettingFile, "Setting", "COM-RETRY", ""), "3");

  // Storing an empty password must bring back the state in which IsPasswordEmpty holds, not merely
  // a hash that an empty entry would match.
  ASSERT_TRUE(StorePassword("", 1000));
  EXPECT_TRUE(IsPasswordEmpty());
  EXPECT_TRUE(VerifyPassword(""));
}

// The older form can be replaced only when the right password is entered, because only then is the
// plain text at hand to hash.
TEST_F(PaloFileTest, OlderFormIsRewrittenOnFirstSuccess) {
  std::string older = MakeOlderPasswordForm("Secret1");
  WriteSettings("[Setting]\nPALO=" + older + "\n");
  EXPECT_FALSE(VerifyPassword("secret1"));
  EXPECT_EQ(Palo(), older);  // a wrong entry changes nothing
  EXPECT_TRUE(VerifyPassword("Secret1"));
  EXPECT_EQ(ClassifyStoredPassword(Palo()), enStoredPassword::Hash);
  // This second check runs against the new hash, so it shows that the rewritten value still
  // accepts the same password.
  EXPECT_TRUE(VerifyPassword("Secret1"));
  EXPECT_FALSE(VerifyPassword("Secret"));
}

TEST_F(PaloFileTest, UnwritableFileIsReported) {
  WriteSettings("[Setting]\nPALO=\n");
  // The folder is never created, so the write has nowhere to go and StorePassword must return
  // false. Switching back then shows that the first file still holds its empty password.
  SetAppFolder((dir / "no-such-folder").string());
  EXPECT_FALSE(StorePassword("abc", 1000));
  SetAppFolder(dir.string());
  EXPECT_TRUE(IsPasswordEmpty());
}

TEST(LoginThrottle, DelayDoublesUpToThirtySeconds) {
  // The throttle is given no clock of its own; it follows the program's clock, which this object
  // takes over while it lives.
  platform::ManualClock clock;
  CLoginThrottle t;
  EXPECT_EQ(t.RemainingMs(), 0);
  // The sixth delay would be 32000 by doubling and is cut to 30000, where it stays.
  std::int64_t expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
  for (std::int64_t delay : expected) {
    t.OnFailure();
    EXPECT_EQ(t.RemainingMs(), delay);
    // Stopping one millisecond short shows that the wait ends exactly at its length, neither
    // earlier nor later.
    clock.Advance(delay - 1);
    EXPECT_EQ(t.RemainingMs(), 1);
    clock.Advance(1);
    EXPECT_EQ(t.RemainingMs(), 0);
  }
  // A success clears the wait at once and also the count of failures: the next failure costs 1000
  // again, not 30000.
  t.OnFailure();
  t.OnSuccess();
  EXPECT_EQ(t.RemainingMs(), 0);
  t.OnFailure();
  EXPECT_EQ(t.RemainingMs(), 1000);
}

}  // namespace
