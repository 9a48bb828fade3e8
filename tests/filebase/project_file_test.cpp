/*
 * Tests CProjectFile and the parser beneath it, ParseProjectText. A project is one text of at most
 * 4096 bytes kept as the payload of a container: a header with name, maxNum, date and drive count,
 * then one segment per drive, then a final separator. AddConverter writes the file at once,
 * DelConverter changes the list in memory until a save, and CloseProject saves and stamps the
 * date, whereas CloseBaseFile closes without the stamp. Expected files are compared byte for byte,
 * and refused ones must stay as they were on disk.
 */
#include "filebase/ProjectFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filebase/project_text.h"
#include "platform/clock.h"
#include "test_folder.h"

namespace {

using fbtest::Container;
using fbtest::ReadRaw;
using fbtest::WriteRaw;
using Bytes = std::vector<unsigned char>;

// Plain text bytes; the complementing is left to Container().
Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::int64_t Epoch(int y, int mo, int d) { return platform::FromLocalTime({y, mo, d, 12, 0, 0, 0}); }

class ProjectFileTest : public fbtest::TempFolderTest {
 protected:
  // Project P in the test folder with the serial drives A and B.
  void CreateWithDrivesAB(CProjectFile& p) {
    // A null entry creates the project without drives. The two AddConverter calls then write their
    // entries to the file, and the project is still open when the helper returns.
    ASSERT_EQ(p.CreateProject(dir, "P", nullptr), EM_SUCCESS);
    const tagConverterInfo a = fbtest::SerialEntry("A");
    const tagConverterInfo b = fbtest::SerialEntry("B");
    ASSERT_TRUE(p.AddConverter(&a));
    ASSERT_TRUE(p.AddConverter(&b));
  }
};

TEST_F(ProjectFileTest, NewProjectHasItsTwentyFiveByteText) {
  CProjectFile p;
  // The folder is passed with a trailing slash, which must not show up doubled in the project
  // path.
  ASSERT_EQ(p.CreateProject(dir + "/", "P", nullptr), EM_SUCCESS);
  EXPECT_EQ(p.GetProjectFilePath(), dir + "/P/P.zek");
  EXPECT_EQ(ReadRaw(Path("P/P.zek")), Container(TextBytes("/*/P/*/1/*/0/*/0/*//&//*/")));
  EXPECT_EQ(p.GetInfo().count, 0);
  // A project without drives opens again.
  CProjectFile again;
  // Deleting a name that is not listed must leave the empty project in a state that can be saved.
  p.DelConverter("none");
  ASSERT_TRUE(p.Save());
  // Gives up the lock on the file, without which the second object could not open it.
  p.CloseBaseFile();
  EXPECT_EQ(again.OpenProject(Path("P/P.zek")), EM_SUCCESS);
  EXPECT_EQ(again.GetInfo().name, "P");
}

TEST_F(ProjectFileTest, EntriesAreWrittenAsDecimalFieldsAndReadBack) {
  CProjectFile p;
  ASSERT_EQ(p.CreateProject(dir, "Plant", nullptr), EM_SUCCESS);
  const tagConverterInfo serial = fbtest::SerialEntry("Pump 1");
  tagConverterInfo eth = fbtest::SerialEntry("Fan");
  eth.linkKind = 1;
  // The address does not fit a positive 32-bit integer, so it is written as a negative number:
  // 0xC0A8010A is 3232235786, and less 4294967296 that gives -1062731510. Reading it back through
  // an unsigned cast restores the address.
  eth.ip = static_cast<std::int32_t>(0xC0A8010Au);  // 192.168.1.10
  eth.port = 5000;
  eth.oscPort = 5001;
  // Parity is stored as the character itself and not as its code, so '0' appears in the text as 0
  // and not as 48.
  eth.parity = '0';
  ASSERT_TRUE(p.AddConverter(&serial));
  ASSERT_TRUE(p.AddConverter(&eth));
  const std::string expected =
      "/*/Plant/*/1/*/0/*/2/*//&/"
      "/^/ZQ45/^/1.02/^/Pump 1/^/0/^/-1/^/-1/^/0/^/1/^/1/^/9600/^/8/^/1/^/N/^//&/"
      "/^/ZQ45/^/1.02/^/Fan/^/1/^/-1062731510/^/5000/^/5001/^/1/^/1/^/9600/^/8/^/1/^/0/^//&/"
      "/*/";
  EXPECT_EQ(ReadRaw(Path("Plant/Plant.zek")), Container(TextBytes(expected)));
  p.CloseBaseFile();  // closed without the date stamp, so the text stays as it is
  CProjectFile q;
  ASSERT_EQ(q.OpenProject(Path("Plant/Plant.zek")), EM_SUCCESS);
  ASSERT_EQ(q.GetInfo().count, 2);
  const tagConverterInfo& a = *q.GetInfo().items[0];
  EXPECT_EQ(a.name, "Pump 1");
  EXPECT_EQ(a.baud, 9600);
  EXPECT_EQ(a.parity, 'N');
  EXPECT_EQ(a.oscPort, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(q.GetInfo().items[1]->ip), 0xC0A8010Au);
  // The slot behind the last drive is null.
  EXPECT_EQ(q.GetInfo().items[2], nullptr);
}

// Only a text that parses whole is taken: a damaged separator, a skipped segment or a count
// that disagrees with the entries must not open as a project with drives missing.
TEST_F(ProjectFileTest, TheTextIsTakenOnlyWhenItParsesWhole) {
  const std::string seg = "/^/M/^/V/^/D1/^/0/^/-1/^/-1/^/0/^/1/^/1/^/9600/^/8/^/1/^/N/^//&/";
  const std::string seg2 = "/^/M/^/V/^/D2/^/0/^/-1/^/-1/^/0/^/2/^/1/^/9600/^/8/^/1/^/E/^//&/";
  // Eleven fields where a whole segment has thirteen. Its neighbours are intact, so a parser that
  // skipped the bad segment would lose a drive silently.
  const std::string missingField = "/^/M/^/V/^/D3/^/0/^/-1/^/-1/^/0/^/2/^/1/^/9600/^/8/^//&/";
  const std::string flipped = "/^/M/^/V/^/D2/^/0/^/-1/^/-1/^/0/^/2/^/1/^/9600/^/8/_/1/^/E/^//&/";
  const std::string head2 = "/*/P/*/1/*/0/*/2/*//&/";
  using R = filebase::ProjectTextResult;
  struct Case {
    const char* what;
    std::string text;
    R result;
    std::size_t entries;
  };
  // The stored count is checked in both directions: 5 or 1 with two segments present is refused
  // either way. Bytes may follow only behind the final separator, where the parse has ended. The
  // first row is parsed again after the loop and must stay the text with D1 and D2.
  const Case cases[] = {
      {"whole", head2 + seg + seg2 + "/*/", R::Ok, 2},
      {"stale bytes behind the text", "/*/P/*/1/*/0/*/1/*//&/" + seg + "/*/stale bytes of a longer text" + seg2,
       R::Ok, 1},
      {"no drive", "/*/P/*/1/*/0/*/0/*//&//*/", R::Ok, 0},
      {"one bit flipped in a field separator", head2 + seg + flipped + "/*/", R::Malformed, 0},
      {"a segment with a field missing", "/*/P/*/1/*/0/*/3/*//&/" + seg + missingField + seg2 + "/*/", R::Malformed, 0},
      {"more entries stored than present", "/*/P/*/1/*/0/*/5/*//&/" + seg + seg2 + "/*/", R::Malformed, 0},
      {"fewer entries stored than present", "/*/P/*/1/*/0/*/1/*//&/" + seg + seg2 + "/*/", R::Malformed, 0},
      {"damage that leaves no segment", "/*/P/*/1/*/0/*/2/*//&/" + std::string(seg.size() * 2, 'x') + "/*/",
       R::Malformed, 0},
      {"a number not in plain decimal", head2 + seg + "/^/M/^/V/^/D2/^/0/^/-1/^/-1/^/0/^/+2/^/1/^/9600/^/8/^/1/^/E/^//&/" + "/*/",
       R::Malformed, 0},
      {"a leading zero", "/*/P/*/1/*/0/*/02/*//&/" + seg + seg2 + "/*/", R::Malformed, 0},
      {"no leading separator", "#*/P/*/1/*/0/*/0/*//&//*/", R::Malformed, 0},
      {"no drive section", "/*/P/*/1/*/0/*/0/*//*/", R::Malformed, 0},
      {"no final separator", "/*/P/*/1/*/0/*/1/*//&/" + seg, R::Malformed, 0},
      {"header only", "/*/P/*/1/*/0/*/", R::Malformed, 0},
      {"empty", "", R::Malformed, 0},
      {"beyond 4096 bytes", "/*/P/*/1/*/0/*/0/*//&/" + std::string(4200, 'x') + "/*/", R::Malformed, 0},
  };
  for (const Case& c : cases) {
    filebase::ProjectText t;
    EXPECT_EQ(filebase::ParseProjectText(c.text.data(), c.text.size(), t), c.result) << c.what;
    // The entry count is compared for accepted texts only; the zeros in the malformed rows are not
    // checked.
    if (c.result == R::Ok) {
      EXPECT_EQ(t.entries.size(), c.entries) << c.what;
    }
  }
  filebase::ProjectText t;
  const std::string whole = cases[0].text;
  ASSERT_EQ(filebase::ParseProjectText(whole.data(), whole.size(), t), R::Ok);
  EXPECT_EQ(t.storedCount, 2);
  EXPECT_EQ(t.entries[1].name, "D2");
  EXPECT_EQ(t.entries[1].parity, 'E');
  EXPECT_EQ(t.entries[1].comPort, 2);
  // The final separator may begin at offset 4093 at the latest: a text of exactly 4096 bytes.
  const auto withModel = [](std::size_t length) {
    return "/*/P/*/1/*/0/*/1/*//&//^/" + std::string(length, 'M') +
           "/^/V/^/D1/^/0/^/-1/^/-1/^/0/^/1/^/1/^/9600/^/8/^/1/^/N/^//&//*/";
  };
  // Everything but the model takes 88 bytes, so a model of 4008 characters fills the text to 4096
  // and its final separator starts at 4093. One character more moves that separator to 4094 and
  // the text is refused.
  const std::size_t fits = 4096 - withModel(0).size();
  EXPECT_EQ(filebase::ParseProjectText(withModel(fits).data(), withModel(fits).size(), t), R::Ok);
  EXPECT_EQ(filebase::ParseProjectText(withModel(fits + 1).data(), withModel(fits + 1).size(), t), R::Malformed);
}

// The text of a project whose separator lost a bit: refused, and left as it is on disk by the
// open and by the close that follows.
TEST_F(ProjectFileTest, ADamagedTextIsRefusedAndNeverRewritten) {
  {
    CProjectFile p;
    CreateWithDrivesAB(p);
  }
  Bytes bytes = ReadRaw(Path("P/P.zek"));
  const std::string text(bytes.begin() + 16, bytes.end() - 16);
  std::string plain;
  // The payload is stored complemented, so it is turned back into plain text to find the place to
  // damage. Offsets in the plain text and in the payload are the same.
  for (char c : text) plain.push_back(static_cast<char>(~static_cast<unsigned char>(c)));
  // In this pattern index 5 is the '^' of the separator behind B, the byte changed below at 16 +
  // at + 5.
  const std::size_t at = plain.find("/^/B/^/");
  ASSERT_NE(at, std::string::npos);
  // '^' 0x5E to '_' 0x5F: one bit, in the stored (complemented) byte too.
  bytes[16 + at + 5] = static_cast<unsigned char>(bytes[16 + at + 5] ^ 0x01);
  WriteRaw(Path("P/P.zek"), bytes);
  CProjectFile q;
  EXPECT_EQ(q.OpenProject(Path("P/P.zek")), EM_BAD_FORMAT);
  EXPECT_EQ(q.GetLastOpenFault().kind, tagOpenFault::FAULT_DAMAGED);
  EXPECT_FALSE(q.IsOpen());
  // Closing after a refused open must not save or stamp anything; the comparison with the damaged
  // bytes at the end covers this call too.
  q.CloseProject();
  tagOpenFault fault;
  // The static check reaches the same verdict without a project object and reports the path along
  // with the kind of fault.
  EXPECT_EQ(CProjectFile::CheckProjectFile(Path("P/P.zek"), fault), EM_BAD_FORMAT);
  EXPECT_EQ(fault.kind, tagOpenFault::FAULT_DAMAGED);
  EXPECT_EQ(fault.path, Path("P/P.zek"));
  EXPECT_EQ(ReadRaw(Path("P/P.zek")), bytes);
}

TEST_F(ProjectFileTest, NamesThatCannotBeFolderNamesAreRefused) {
  // The last name is built with an explicit length of 4, because a plain literal would end at the
  // zero byte and become the acceptable name "nu".
  const std::vector<std::string> bad = {"",   ".",    "..",    "...",  "a/b",   "a\\b", " lead",
                                        "trail ", "tab\tx", "nl\nx", std::string(252, 'n'), std::string("nu\0l", 4)};
  for (const std::string& name : bad) {
    // The other twelve fields are well formed, so the drive name is the sole reason for the
    // refusal. The result is BadName, distinct from Malformed; the text after it does the same
    // with the project name.
    const std::string text = "/*/P/*/1/*/0/*/1/*//&//^/M/^/V/^/" + name + "/^/0/^/0/^/0/^/0/^/0/^/0/^/0/^/0/^/0/^/N/^//&//*/";
    filebase::ProjectText t;
    EXPECT_EQ(filebase::ParseProjectText(text.data(), text.size(), t), filebase::ProjectTextResult::BadName) << name;
    const std::string project = "/*/" + name + "/*/1/*/0/*/0/*//&//*/";
    EXPECT_EQ(filebase::ParseProjectText(project.data(), project.size(), t), filebase::ProjectTextResult::BadName)
        << name;
    CProjectFile p;
    EXPECT_EQ(p.CreateProject(dir, name, nullptr), EM_BAD_ARGUMENT) << name;
  }
  const std::string file = Path("bad.zek");
  // Taken as a folder name, "../x" would lead out of the parent folder. At this level the bad name
  // is reported as EM_BAD_FORMAT, and the file is not touched.
  const Bytes bytes = Container(TextBytes("/*/../x/*/1/*/0/*/0/*//&//*/"));
  WriteRaw(file, bytes);
  CProjectFile p;
  EXPECT_EQ(p.OpenProject(file), EM_BAD_FORMAT);
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(ReadRaw(file), bytes);
  // The longest accepted name: 251 characters plus ".zek" make 255, the usual limit for a file
  // name on Linux, and 252 was refused above.
  EXPECT_EQ(p.CreateProject(dir, std::string(251, 'n'), nullptr), EM_SUCCESS);
}

TEST_F(ProjectFileTest, TheTextLimitBindsTheNumberOfDrives) {
  CProjectFile p;
  ASSERT_EQ(p.CreateProject(dir, "P", nullptr), EM_SUCCESS);
  int added = 0;
  // Ends when an entry no longer fits. The first ten entries take 82 bytes and the later ones 83,
  // and header and final separator take 26, so 49 drives give 26 + 820 + 39 * 83 = 4083 bytes and
  // a fiftieth would pass 4096.
  while (true) {
    const tagConverterInfo e = fbtest::SerialEntry("Drive number " + std::to_string(added));
    if (!p.AddConverter(&e)) break;
    ++added;
  }
  EXPECT_GT(added, 40);
  EXPECT_LT(added, 90);
  EXPECT_EQ(p.GetInfo().count, added);
  // Takes off the two magics to get the length of the text.
  const std::size_t size = ReadRaw(Path("P/P.zek")).size() - 32;
  EXPECT_LE(size, 4096u);
  EXPECT_GT(size, 4096u - 80);
  // A field holding a separator would split the entry on the next read: refused.
  p.DelConverter("Drive number 0");
  tagConverterInfo sneaky = fbtest::SerialEntry("ok");
  sneaky.version = "1/^/2";
  EXPECT_FALSE(p.AddConverter(&sneaky));
  EXPECT_FALSE(p.setMaxNameNum("7/*/"));
  EXPECT_TRUE(p.setMaxNameNum("17"));
  EXPECT_EQ(p.GetInfo().maxNum, "17");
}

TEST_F(ProjectFileTest, EntriesChangeAndTheCloseStampsTheDate) {
  // Fixes the day that CloseProject stamps into the text.
  platform::ManualClock clock(Epoch(2026, 12, 19));
  CProjectFile p;
  CreateWithDrivesAB(p);
  // The entry to change is found by its name: B exists and gets the new baud rate, while C matches
  // nothing and the call fails.
  tagConverterInfo b2 = fbtest::SerialEntry("B");
  b2.baud = 19200;
  EXPECT_TRUE(p.ModifyConverterInfo(&b2));
  tagConverterInfo nobody = fbtest::SerialEntry("C");
  EXPECT_FALSE(p.ModifyConverterInfo(&nobody));
  EXPECT_TRUE(p.DelConverter("A"));
  EXPECT_EQ(p.GetInfo().count, 1);
  {
    // The file still lists A until the next save.
    const Bytes raw = ReadRaw(Path("P/P.zek"));
    filebase::ProjectText t;
    Bytes payload;
    // 255 - b is the complement of b, so this yields the plain text without opening the file
    // through the class while p holds it.
    for (std::size_t i = 16; i < raw.size() - 16; ++i) payload.push_back(255 - raw[i]);
    ASSERT_EQ(filebase::ParseProjectText(reinterpret_cast<const char*>(payload.data()), payload.size(), t),
              filebase::ProjectTextResult::Ok);
    EXPECT_EQ(t.entries.size(), 2u);
  }
  EXPECT_TRUE(p.CloseProject());
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.GetInfo().maxNum, "1");
  CProjectFile q;
  ASSERT_EQ(q.OpenProject(Path("P/P.zek")), EM_SUCCESS);
  // The date is packed as (year - 1900) * 65536 + month * 256 + day, with months counted from 1:
  // 2026 gives 126.
  EXPECT_EQ(q.GetInfo().date, 126 * 65536 + 12 * 256 + 19);
  ASSERT_EQ(q.GetInfo().count, 1);
  EXPECT_EQ(q.GetInfo().items[0]->name, "B");
  EXPECT_EQ(q.GetInfo().items[0]->baud, 19200);
  EXPECT_FALSE(q.AddConverter(nullptr));
  EXPECT_TRUE(q.SaveAs(Path("copy.zek")));
  // A copy onto the project's own open file is refused, while another path works.
  EXPECT_FALSE(q.SaveAs(Path("P/P.zek")));
}

TEST_F(ProjectFileTest, StringConversionsAreBounded) {
  char out[8];
  // Filled with 'x' so that a zero found behind the text must have been written by the call.
  std::memset(out, 'x', sizeof out);
  CProjectFile::StringToChar("abc", out, sizeof out);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(out[4], '\0');
  // Of the 8 bytes two are kept for zeros, which leaves room for six characters.
  CProjectFile::StringToChar("abcdefghij", out, sizeof out);
  EXPECT_STREQ(out, "abcdef");
  // The text is 5 + 2 = 7 bytes and six fit. Cutting at six would leave half of a UTF-8 letter, so
  // the whole letter is dropped.
  CProjectFile::StringToChar("abcde\xC3\xBC", out, sizeof out);  // the two-byte letter does not fit whole
  EXPECT_STREQ(out, "abcde");
  std::string s = "old";
  // A null source clears the string instead of leaving the old value in it.
  CProjectFile::CharToString(nullptr, s);
  EXPECT_EQ(s, "");
  // The literal is split before the e because a hex escape takes in every hex digit that follows,
  // and e is one.
  CProjectFile::CharToString("Gr\xC3\xBC\xC3\x9F" "e", s);
  EXPECT_EQ(s, "Gr\xC3\xBC\xC3\x9F" "e");
}

}  // namespace
