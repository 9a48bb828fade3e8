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

Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::int64_t Epoch(int y, int mo, int d) { return platform::FromLocalTime({y, mo, d, 12, 0, 0, 0}); }

class ProjectFileTest : public fbtest::TempFolderTest {};

TEST_F(ProjectFileTest, NewProjectHasItsTwentyFiveByteText) {
  CProjectFile p;
  ASSERT_EQ(p.CreateProject(dir + "/", "P", nullptr), EM_SUCCESS);
  EXPECT_EQ(p.GetProjectFilePath(), dir + "/P/P.zek");
  EXPECT_EQ(ReadRaw(Path("P/P.zek")), Container(TextBytes("/*/P/*/1/*/0/*/0/*//&//*/")));
  EXPECT_EQ(p.GetInfo().count, 0);
  // A project without drives opens again.
  CProjectFile again;
  p.DelConverter("none");
  ASSERT_TRUE(p.Save());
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
  eth.ip = static_cast<std::int32_t>(0xC0A8010Au);  // 192.168.1.10
  eth.port = 5000;
  eth.oscPort = 5001;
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
  EXPECT_EQ(q.GetInfo().items[2], nullptr);
}

TEST_F(ProjectFileTest, TheReaderFollowsTheSegmentsNotTheStoredCount) {
  const std::string seg = "/^/M/^/V/^/D1/^/0/^/-1/^/-1/^/0/^/1/^/1/^/9600/^/8/^/1/^/N/^//&/";
  const std::string seg2 = "/^/M/^/V/^/D2/^/0/^/-1/^/-1/^/0/^/2/^/1/^/9600/^/8/^/1/^/E/^//&/";
  const std::string missingField = "/^/M/^/V/^/D3/^/0/^/-1/^/-1/^/0/^/2/^/1/^/9600/^/8/^//&/";
  struct Case {
    std::string text;
    filebase::ProjectTextResult result;
    std::size_t entries;
  };
  const Case cases[] = {
      {"/*/P/*/1/*/0/*/5/*//&/" + seg + seg2 + "/*/", filebase::ProjectTextResult::Ok, 2},
      {"/*/P/*/1/*/0/*/3/*//&/" + seg + missingField + seg2 + "/*/", filebase::ProjectTextResult::Ok, 2},
      {"/*/P/*/1/*/0/*/1/*//&/" + seg + "/*/stale bytes of a longer text" + seg2, filebase::ProjectTextResult::Ok, 1},
      {"/*/P/*/1/*/0/*/0/*//&//*/", filebase::ProjectTextResult::Ok, 0},
      {"/*/P/*/1/*/0/*/0/*//*/", filebase::ProjectTextResult::Malformed, 0},
      {"/*/P/*/1/*/0/*/1/*//&/" + seg, filebase::ProjectTextResult::Malformed, 0},
      {"/*/P/*/1/*/0/*/", filebase::ProjectTextResult::Malformed, 0},
      {"", filebase::ProjectTextResult::Malformed, 0},
      {"/*/P/*/1/*/0/*/0/*//&/" + std::string(4200, 'x') + "/*/", filebase::ProjectTextResult::Malformed, 0},
      {"/*/P/*/1/*/0/*/1/*//&/" + seg + std::string(4093 - 22 - seg.size(), 'x') + "/*/",
       filebase::ProjectTextResult::Ok, 1},
      {"/*/P/*/1/*/0/*/1/*//&/" + seg + std::string(4094 - 22 - seg.size(), 'x') + "/*/",
       filebase::ProjectTextResult::Malformed, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    filebase::ProjectText t;
    EXPECT_EQ(filebase::ParseProjectText(cases[i].text.data(), cases[i].text.size(), t), cases[i].result) << i;
    if (cases[i].result == filebase::ProjectTextResult::Ok) {
      EXPECT_EQ(t.entries.size(), cases[i].entries) << i;
    }
  }
  filebase::ProjectText t;
  const std::string counted = cases[0].text;
  ASSERT_EQ(filebase::ParseProjectText(counted.data(), counted.size(), t), filebase::ProjectTextResult::Ok);
  EXPECT_EQ(t.storedCount, 5);
  EXPECT_EQ(t.entries[1].name, "D2");
  EXPECT_EQ(t.entries[1].parity, 'E');
  EXPECT_EQ(t.entries[1].comPort, 2);
}

TEST_F(ProjectFileTest, NamesThatCannotBeFolderNamesAreRefused) {
  const std::vector<std::string> bad = {"",   ".",    "..",    "...",  "a/b",   "a\\b", " lead",
                                        "trail ", "tab\tx", "nl\nx", std::string(252, 'n'), std::string("nu\0l", 4)};
  for (const std::string& name : bad) {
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
  const Bytes bytes = Container(TextBytes("/*/../x/*/1/*/0/*/0/*//&//*/"));
  WriteRaw(file, bytes);
  CProjectFile p;
  EXPECT_EQ(p.OpenProject(file), EM_BAD_FORMAT);
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(ReadRaw(file), bytes);
  EXPECT_EQ(p.CreateProject(dir, std::string(251, 'n'), nullptr), EM_SUCCESS);
}

TEST_F(ProjectFileTest, TheTextLimitBindsTheNumberOfDrives) {
  CProjectFile p;
  ASSERT_EQ(p.CreateProject(dir, "P", nullptr), EM_SUCCESS);
  int added = 0;
  while (true) {
    const tagConverterInfo e = fbtest::SerialEntry("Drive number " + std::to_string(added));
    if (!p.AddConverter(&e)) break;
    ++added;
  }
  EXPECT_GT(added, 40);
  EXPECT_LT(added, 90);
  EXPECT_EQ(p.GetInfo().count, added);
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
  platform::ManualClock clock(Epoch(2026, 12, 19));
  CProjectFile p;
  ASSERT_EQ(p.CreateProject(dir, "P", nullptr), EM_SUCCESS);
  const tagConverterInfo a = fbtest::SerialEntry("A");
  const tagConverterInfo b = fbtest::SerialEntry("B");
  ASSERT_TRUE(p.AddConverter(&a));
  ASSERT_TRUE(p.AddConverter(&b));
  tagConverterInfo b2 = b;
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
  EXPECT_EQ(q.GetInfo().date, 126 * 65536 + 12 * 256 + 19);
  ASSERT_EQ(q.GetInfo().count, 1);
  EXPECT_EQ(q.GetInfo().items[0]->name, "B");
  EXPECT_EQ(q.GetInfo().items[0]->baud, 19200);
  EXPECT_FALSE(q.AddConverter(nullptr));
  EXPECT_TRUE(q.SaveAs(Path("copy.zek")));
  EXPECT_FALSE(q.SaveAs(Path("P/P.zek")));
}

TEST_F(ProjectFileTest, StringConversionsAreBounded) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  CProjectFile::StringToChar("abc", out, sizeof out);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(out[4], '\0');
  CProjectFile::StringToChar("abcdefghij", out, sizeof out);
  EXPECT_STREQ(out, "abcdef");
  CProjectFile::StringToChar("abcde\xC3\xBC", out, sizeof out);  // the two-byte letter does not fit whole
  EXPECT_STREQ(out, "abcde");
  std::string s = "old";
  CProjectFile::CharToString(nullptr, s);
  EXPECT_EQ(s, "");
  CProjectFile::CharToString("Gr\xC3\xBC\xC3\x9F" "e", s);
  EXPECT_EQ(s, "Gr\xC3\xBC\xC3\x9F" "e");
}

}  // namespace
