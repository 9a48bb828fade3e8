/*
 * Tests CFileBase against real files in a temporary folder. A stored file is a 16-byte magic, the
 * payload with its bits complemented, and the same magic again, so an empty container takes 32
 * bytes. Many tests prepare or inspect the file with WriteRaw and ReadRaw, bypassing the class,
 * and compare it with what Container() builds. The later tests cover the state around an open
 * file: its lock, its mode, its index and what becomes of them when the file is replaced or
 * closed.
 */
#include "filebase/FileBase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "test_folder.h"

namespace {

using fbtest::Container;
using fbtest::Magic;
using fbtest::ReadRaw;
using fbtest::WriteRaw;

class ContainerTest : public fbtest::TempFolderTest {
 protected:
  // An open container holding `n` payload bytes 0, 1, 2, ...
  void OpenWithPayload(CFileBase& f, const std::string& path, int n) {
    // The ASSERTs below return from this helper and not from the calling test, so a caller goes on
    // after a failed open.
    std::vector<unsigned char> payload(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) payload[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    WriteRaw(path, Container(payload));
    ASSERT_EQ(f.OpenBaseFile(path), EM_SUCCESS);
    ASSERT_EQ(f.GetFileLength(), n);
  }
};

TEST_F(ContainerTest, MissingFileIsCreatedAsTwoMagics) {
  const std::string p = Path("new.db");
  {
    CFileBase f;
    ASSERT_EQ(f.OpenBaseFile(p), EM_SUCCESS);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetFileLength(), 0);
  }
  std::vector<unsigned char> twice = Magic();
  twice.insert(twice.end(), twice.begin(), twice.end());
  EXPECT_EQ(ReadRaw(p), twice);
  CFileBase again;
  EXPECT_EQ(again.OpenBaseFile(p), EM_SUCCESS);
  EXPECT_EQ(again.GetFileLength(), 0);
  CFileBase inMissingFolder;
  EXPECT_EQ(inMissingFolder.OpenBaseFile(Path("no/such.db")), EM_CREATE_FAILED);
}

// With a payload of two bytes the file is 16 + 2 + 16 = 34 bytes: the payload sits at 16 and 17,
// and the trailing magic starts at 18. Complementing turns 0x00 into 0xFF and 0x41 into 0xBE.
TEST_F(ContainerTest, PayloadIsStoredComplemented) {
  const std::string p = Path("c.db");
  CFileBase f;
  ASSERT_EQ(f.OpenBaseFile(p), EM_SUCCESS);
  const char bytes[2] = {0x00, 0x41};
  ASSERT_EQ(f.WriteBaseFile(bytes, 0, 2), EM_SUCCESS);
  const auto raw = ReadRaw(p);
  ASSERT_EQ(raw.size(), 34u);
  EXPECT_EQ(raw[16], 0xFF);
  EXPECT_EQ(raw[17], 0xBE);
  EXPECT_EQ(std::vector<unsigned char>(raw.begin() + 18, raw.end()), Magic());
  // Preset to 1 so that a read which reports success without filling the buffer is noticed.
  char back[2] = {1, 1};
  ASSERT_EQ(f.ReadBaseFile(back, 0, 2), EM_SUCCESS);
  EXPECT_EQ(back[0], 0x00);
  EXPECT_EQ(back[1], 0x41);
}

TEST_F(ContainerTest, ForeignTruncatedAndFlippedFilesAreRefusedAndLeftAlone) {
  std::vector<unsigned char> good = Container({1, 2, 3, 4});
  auto flippedHead = good;
  flippedHead[3] ^= 0x01;
  auto flippedTail = good;
  flippedTail[good.size() - 1] ^= 0x80;
  // The whole container is 36 bytes. Twenty bytes cannot hold two magics, while the 35 bytes below
  // could, but their last 16 no longer line up with the magic.
  std::vector<unsigned char> shortFile(good.begin(), good.begin() + 20);
  std::vector<unsigned char> truncated(good.begin(), good.end() - 1);
  std::vector<unsigned char> foreign(40, 'x');
  // The last case is an existing file of zero bytes. It is refused, unlike a missing file, which
  // OpenBaseFile creates.
  const std::vector<std::vector<unsigned char>> cases = {flippedHead, flippedTail, shortFile, truncated, foreign, {}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string p = Path("bad" + std::to_string(i));
    WriteRaw(p, cases[i]);
    CFileBase f;
    EXPECT_EQ(f.OpenBaseFile(p), EM_BAD_FORMAT) << "case " << i;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetFileLength(), -1);
    EXPECT_EQ(ReadRaw(p), cases[i]) << "case " << i;
  }
}

TEST_F(ContainerTest, WritesAppendOrOverwriteAndNeverLeaveAGap) {
  struct Case {
    int offset;
    int length;      // payload length afterwards
    int magicAt;     // file offset of the trailing magic
  };
  // The payload is 100 bytes before the write of 10. Offset 1000 is pulled back to the end, giving
  // 110; offset 20 stays inside, so the length remains 100; offset 95 replaces five bytes and adds
  // five, giving 105. The trailing magic follows at 16 plus the new length.
  const Case cases[] = {{1000, 110, 126}, {20, 100, 116}, {95, 105, 121}, {100, 110, 126}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string p = Path("w" + std::to_string(n++));
    CFileBase f;
    OpenWithPayload(f, p, 100);
    char ten[10];
    for (int i = 0; i < 10; ++i) ten[i] = static_cast<char>(0xA0 + i);
    ASSERT_EQ(f.WriteBaseFile(ten, c.offset, 10), EM_SUCCESS);
    // The stored bytes are complemented, and that must not be done in the caller's own buffer.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ten[i], static_cast<char>(0xA0 + i)) << "caller's buffer changed";
    EXPECT_EQ(f.GetFileLength(), c.length);
    const auto raw = ReadRaw(p);
    ASSERT_EQ(static_cast<int>(raw.size()), c.magicAt + 16);
    EXPECT_EQ(std::vector<unsigned char>(raw.begin() + c.magicAt, raw.end()), Magic());
    // A write beyond the end landed at 100, so it is read back from there.
    const int at = c.offset > 100 ? 100 : c.offset;
    char back[10];
    ASSERT_EQ(f.ReadBaseFile(back, at, 10), EM_SUCCESS);
    EXPECT_EQ(std::string(back, 10), std::string(ten, 10));
  }
}

TEST_F(ContainerTest, ReadsAndWritesCheckTheirArguments) {
  CFileBase f;
  char buf[10];
  EXPECT_EQ(f.ReadBaseFile(buf, 0, 1), EM_NOT_OPEN);
  EXPECT_EQ(f.WriteBaseFile(buf, 0, 1), EM_NOT_OPEN);
  EXPECT_EQ(f.ClearBaseFile(), EM_NOT_OPEN);
  EXPECT_EQ(f.FlushBaseFile(), EM_NOT_OPEN);
  EXPECT_EQ(f.SaveAs(Path("x")), EM_NOT_OPEN);
  EXPECT_EQ(f.GetIndex(), -1);
  OpenWithPayload(f, Path("r.db"), 100);
  // 95 + 10 passes the end at 100, and the read is refused as a whole instead of being shortened.
  // 90 + 10 ends exactly at the end and is accepted.
  EXPECT_EQ(f.ReadBaseFile(buf, 95, 10), EM_BAD_ARGUMENT);
  EXPECT_EQ(f.ReadBaseFile(buf, 90, 10), EM_SUCCESS);
  EXPECT_EQ(buf[0], 90);
  EXPECT_EQ(f.ReadBaseFile(nullptr, 0, 1), EM_BAD_ARGUMENT);
  EXPECT_EQ(f.ReadBaseFile(buf, -1, 1), EM_BAD_ARGUMENT);
  EXPECT_EQ(f.ReadBaseFile(buf, 0, -1), EM_BAD_ARGUMENT);
  EXPECT_EQ(f.WriteBaseFile(nullptr, 0, 1), EM_BAD_ARGUMENT);
  EXPECT_EQ(f.WriteBaseFile(buf, -1, 1), EM_BAD_ARGUMENT);
  // The index lasts as long as the file is open: closing puts it back to -1, the value of an
  // object that has opened nothing.
  f.SetIndex(7);
  EXPECT_EQ(f.GetIndex(), 7);
  f.CloseBaseFile();
  EXPECT_EQ(f.GetIndex(), -1);
}

TEST_F(ContainerTest, ClearLeavesTwoMagics) {
  const std::string p = Path("clr.db");
  CFileBase f;
  OpenWithPayload(f, p, 50);
  ASSERT_EQ(f.ClearBaseFile(), EM_SUCCESS);
  EXPECT_EQ(f.GetFileLength(), 0);
  EXPECT_EQ(ReadRaw(p), Container({}));
  const char a = 'a';
  ASSERT_EQ(f.WriteBaseFile(&a, 0, 1), EM_SUCCESS);  // still open and writable after the swap
  EXPECT_EQ(ReadRaw(p), Container({'a'}));
}

TEST_F(ContainerTest, ReplacedFilesKeepTheirMode) {
  const std::string p = Path("mode.db");
  CFileBase f;
  ASSERT_EQ(f.OpenBaseFile(p), EM_SUCCESS);
  using std::filesystem::perms;
  // Looks the path up anew on each call, so after the clear it reports the mode of the file that
  // took the old one's place.
  const auto mode = [&] { return std::filesystem::status(p).permissions() & perms::all; };
  EXPECT_EQ(mode(), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  // The mode is changed to 0600 so that it differs from the 0644 of a new file; a replacement
  // created with the default would show.
  std::filesystem::permissions(p, perms::owner_read | perms::owner_write);
  ASSERT_EQ(f.ClearBaseFile(), EM_SUCCESS);
  EXPECT_EQ(mode(), perms::owner_read | perms::owner_write);
}

TEST_F(ContainerTest, ASecondObjectCannotOpenAnOpenFile) {
  const std::string p = Path("lock.db");
  CFileBase first;
  ASSERT_EQ(first.OpenBaseFile(p), EM_SUCCESS);
  // Both objects live in one process, so the lock has to work between objects and not just between
  // processes.
  CFileBase second;
  EXPECT_EQ(second.OpenBaseFile(p), EM_OPEN_FAILED);
  ASSERT_EQ(first.ClearBaseFile(), EM_SUCCESS);  // the lock moves with the replaced file
  EXPECT_EQ(second.OpenBaseFile(p), EM_OPEN_FAILED);
  first.CloseBaseFile();
  EXPECT_EQ(second.OpenBaseFile(p), EM_SUCCESS);
}

// Whatever reads a process's descriptors (here a thread reading /proc/self/fd) keeps a file
// that was just closed referenced for a moment, and with it its lock: a container closed and
// opened again at once must still open. (The fuzz target's rare "reopen" failure.)
TEST_F(ContainerTest, AFileClosedAMomentAgoOpensAgainWhileItsDescriptorsAreRead) {
  const std::string p = Path("again.db");
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char target[512];
    while (!stop.load()) {
      // Descriptors 0 to 2 are the standard streams. For a number that is not open readlink simply
      // fails, which is why its result is ignored.
      for (int fd = 3; fd < 32; ++fd) {
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        [[maybe_unused]] const ssize_t n = readlink(link.c_str(), target, sizeof target);
      }
    }
  });
  int refused = 0;
  for (int i = 0; i < 20000; ++i) {
    CFileBase f;
    // Refusals are counted instead of asserted here: a fatal assertion would leave the test with
    // the reader still joinable, and destroying such a std::thread ends the process.
    if (f.OpenBaseFile(p) != EM_SUCCESS) ++refused;
  }
  // Must come before the join, since the reader loops until it sees the flag.
  stop = true;
  reader.join();
  EXPECT_EQ(refused, 0);
}

TEST_F(ContainerTest, SaveAsCopiesAsStoredAndRefusesOpenTargets) {
  const std::string p = Path("src.db");
  CFileBase f;
  OpenWithPayload(f, p, 30);
  // The target already exists and is no container; SaveAs replaces it without looking for a valid
  // format.
  WriteRaw(Path("dst.db"), {1, 2, 3});
  ASSERT_EQ(f.SaveAs(Path("dst.db")), EM_SUCCESS);
  EXPECT_EQ(ReadRaw(Path("dst.db")), ReadRaw(p));
  EXPECT_EQ(f.SaveAs(p), EM_BAD_ARGUMENT);
  CFileBase other;
  ASSERT_EQ(other.OpenBaseFile(Path("held.db")), EM_SUCCESS);
  EXPECT_EQ(f.SaveAs(Path("held.db")), EM_OPEN_FAILED);
  EXPECT_EQ(ReadRaw(Path("held.db")), Container({}));
  EXPECT_EQ(f.SaveAs(Path("no/such/x.db")), EM_CREATE_FAILED);
  // The refused saves leave the source open with its payload length unchanged.
  EXPECT_EQ(f.GetFileLength(), 30);
}

}  // namespace
