// The login, change-password and text-entry dialogs: what each OK refuses and what it stores.
#include "app/shell/AboutDlg.h"
#include "app/shell/DlgLoadPass.h"
#include "app/shell/DlgLoading.h"
#include "app/shell/DlgPass.h"
#include "app/shell/password_store.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "shell_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>

namespace {

// Fills each dialog's line edits, calls accept() directly and compares the messages, the dialog
// result, g_bLoggedIn and the stored PALO entry with what the case expects. Each test calls
// UseLanguage with its setting lines and texts before it builds a dialog. The manual clock lets
// the delay after a wrong password be stepped through to the millisecond. The throttle and
// g_bLoggedIn outlive a single test, so the fixture resets both first.
const std::string kTexts = KeyTexts({"IDS_CDlgLoading_str1", "IDS_CDlgLoading_str2", "IDS_CDlgLoading_str3", "IDS_CDlgLoading_str4",
                                     "IDS_CDlgLoadPass_str1", "IDS_CDlgLoadPass_str2", "IDS_CDlgLoadPass_str3",
                                     "IDD413_Title", "IDD413_1194", "IDD413_1", "IDD413_2"});

// Makes the PALO value for a password the test knows, so a test can start with a stored password
// without going through the change dialog.
std::string QuickHash(const std::string& pw) {
  return MakePasswordHash(pw, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 1000);
}

// setText replaces the whole entry and bypasses any validator, unlike typed keys. The name must
// exist in the dialog: findChild gives null otherwise and the call dereferences it.
template <class Dlg>
void Type(Dlg& dlg, const char* name, const std::string& text) {
  dlg.template findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
}

// Lets every write of this process fail while it lives (the tests may run as root, for whom
// file permissions do not stop a write).
class WritesFail {
 public:
  // A write beyond the file size limit raises SIGXFSZ, which by default ends the process. Ignoring
  // the signal turns it into an ordinary failed write that the code under test can report.
  WritesFail() {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit tiny = m_old;
    // Only the soft limit drops; the hard limit stays, so the destructor can raise it again
    // without privileges.
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~WritesFail() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

 private:
  rlimit m_old{};
};

class DialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Clears failures counted by an earlier test, whose delay would otherwise block the first
    // attempt here.
    LoginThrottle().OnSuccess();
    g_bLoggedIn = false;
  }
  // The default tells an absent PALO key from one that is present but empty.
  std::string Palo() { return platform::GetProfileString(g_strSettingFile, "Setting", "PALO", "<missing>"); }
  platform::ManualClock clock;
};

TEST_F(DialogTest, LoginRefusesEmptyAndWrongEntriesThenDelays) {
  UseLanguage("PALO=" + QuickHash("Secret1") + "\n", kTexts);
  CDlgLoading dlg;
  auto* ok = dlg.findChild<QPushButton*>("buttonOk");
  // The steps share one dialog and one throttle, so their order matters. The empty entry starts no
  // delay, as the next one is tried at once. After the first wrong password 1000 ms are enough;
  // after the second, 1999 ms are not and 2000 ms are.
  struct Step {
    std::string entry;
    std::int64_t advance;
    const char* message;  // null: none
    bool accepted;
  } steps[] = {
      {"", 0, "IDS_CDlgLoading_str1", false},
      {"secret1", 0, "IDS_CDlgLoading_str2", false},  // case counts
      {"Secret1", 0, nullptr, false},                  // within the delay: not even tried
      {"Secret", 1000, "IDS_CDlgLoading_str2", false},
      {"Secret1", 1999, nullptr, false},
      {"Secret1", 1, nullptr, true},
  };
  for (const Step& s : steps) {
    messages.clear();
    clock.Advance(s.advance);
    Type(dlg, "editPassword", s.entry);
    // Called directly, not through the button, so an attempt within the delay reaches the dialog
    // even while OK is disabled.
    dlg.accept();
    EXPECT_EQ(MessageTexts(), s.message ? std::vector<std::string>{s.message} : std::vector<std::string>{}) << s.entry;
    EXPECT_EQ(dlg.result() == QDialog::Accepted, s.accepted) << s.entry;
    EXPECT_EQ(g_bLoggedIn, s.accepted) << s.entry;
    if (!s.accepted) {
      EXPECT_EQ(ok->isEnabled(), LoginThrottle().RemainingMs() == 0) << s.entry;
    }
  }
  EXPECT_EQ(LoginThrottle().Failures(), 0);
}

TEST_F(DialogTest, LoginWithoutStoredPasswordSaysSo) {
  UseLanguage("", kTexts);
  CDlgLoading dlg;
  for (const char* entry : {"x", "locked"}) {
    Type(dlg, "editPassword", entry);
    dlg.accept();
  }
  // The second entry follows with no time advance and gets the same message, so a missing password
  // starts no delay.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IDS_CDlgLoading_str4", "IDS_CDlgLoading_str4"}));
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(g_bLoggedIn);
  EXPECT_EQ(Palo(), "<missing>");
}

TEST_F(DialogTest, LoginWithOlderFormStoresHashForm) {
  UseLanguage("PALO=" + MakeOlderPasswordForm("Pw1") + "\n", kTexts);
  CDlgLoading dlg;
  Type(dlg, "editPassword", "Pw1");
  dlg.accept();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(g_bLoggedIn);
  // Logging in with the older form also rewrites PALO, so the next login meets the hash form.
  EXPECT_EQ(ClassifyStoredPassword(Palo()), enStoredPassword::Hash);
}

TEST_F(DialogTest, ChangePasswordChecksOldThenRepeat) {
  UseLanguage("PALO=" + QuickHash("old") + "\n", kTexts);
  CDlgLoadPass dlg;
  // The first step has a matching new pair, so only the wrong old password can refuse it. The
  // second waits 1000 ms to be clear of the delay. The mismatch there starts none, since the third
  // step succeeds without waiting.
  struct Step {
    std::string oldPw, newPw, repeat;
    std::int64_t advance;
    const char* message;
    bool accepted;
  } steps[] = {
      {"OLD", "a", "a", 0, "IDS_CDlgLoadPass_str1", false},
      {"old", "a", "b", 1000, "IDS_CDlgLoadPass_str2", false},
      {"old", "new1", "new1", 0, nullptr, true},
  };
  std::string before = Palo();
  for (const Step& s : steps) {
    messages.clear();
    clock.Advance(s.advance);
    Type(dlg, "editOld", s.oldPw);
    Type(dlg, "editNew", s.newPw);
    Type(dlg, "editRepeat", s.repeat);
    dlg.accept();
    EXPECT_EQ(MessageTexts(), s.message ? std::vector<std::string>{s.message} : std::vector<std::string>{}) << s.newPw;
    EXPECT_EQ(dlg.result() == QDialog::Accepted, s.accepted) << s.newPw;
    if (!s.accepted) {
      EXPECT_EQ(Palo(), before);
    }
  }
  EXPECT_TRUE(VerifyPassword("new1"));
  EXPECT_FALSE(VerifyPassword("old"));
}

TEST_F(DialogTest, ChangeFromAndToNoPassword) {
  UseLanguage("PALO=\n", kTexts);
  CDlgLoadPass dlg;
  dlg.accept();  // all three empty: the empty old password verifies, PALO stays empty
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(IsPasswordEmpty());
}

TEST_F(DialogTest, ChangePasswordStaysOpenWhenTheFileCannotBeWritten) {
  UseLanguage("PALO=\n", kTexts);
  CDlgLoadPass dlg;
  Type(dlg, "editNew", "n");
  Type(dlg, "editRepeat", "n");
  {
    // The limit holds for the whole process, so it spans accept() alone; the checks after the
    // block can write their output again.
    WritesFail fail;
    dlg.accept();
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"IDS_CDlgLoadPass_str3"});
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(IsPasswordEmpty());
}

TEST_F(DialogTest, TextEntryTakesDigitsOnly) {
  UseLanguage("", kTexts);
  CDlgPass dlg;
  EXPECT_EQ(dlg.windowTitle(), "IDD413_Title");
  EXPECT_EQ(dlg.findChild<QPushButton*>("buttonOk")->text(), "IDD413_1");
  auto* edit = dlg.findChild<QLineEdit*>("editPassword");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  // Sent as key events so that the edit's input filter applies: the letters and the dash are
  // dropped one by one and the digits around them stay.
  QTest::keyClicks(edit, "12ab3-4");
  dlg.accept();
  EXPECT_EQ(dlg.GetPassword(), "1234");

  CDlgPass empty;
  empty.accept();
  EXPECT_EQ(empty.GetPassword(), "");
  EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, AboutBoxShowsOnlyWebLinksAsLinks) {
  struct Case {
    std::string text;
    Qt::TextFormat format;
  } cases[] = {
      {"https://kelo.example/vantix", Qt::RichText},
      {"<a href=\"file:///etc/passwd\">manual</a>", Qt::PlainText},
  };
  // The same text key gives a link or literal text depending on its content. In plain text format
  // the label shows the tags as characters, so the second case must come back unchanged.
  for (const Case& c : cases) {
    UseLanguage("", "[String]\nIDD100_1232=" + c.text + "\n");
    CAboutDlg dlg;
    EXPECT_EQ(dlg.findChild<QLabel*>("labelVersion")->text(), "Test Title,V9");
    auto* link = dlg.findChild<QLabel*>("labelLink");
    EXPECT_EQ(link->textFormat(), c.format) << c.text;
    if (c.format == Qt::PlainText) {
      EXPECT_EQ(link->text().toStdString(), c.text);
    }
  }
}

}  // namespace
