/*
 * Exercises a writer that stores a line feed as a carriage return and a line feed, and a reader
 * that turns such a pair back into one byte. The tests pass bytes through the writer, or spell out
 * stored bytes by hand, and then read blocks, 32-bit little-endian integers and text lines from
 * them. A decoded value can therefore take more stored bytes than its own size. The reader's
 * offset counts stored bytes, which is what a file position needs.
 */
#include "app/scope/files/lf_codec.h"

#include <gtest/gtest.h>

#include <random>

using namespace osci_files;

namespace {

std::string Stored(std::string_view bytes) {
  std::string out;
  CLfWriter(out).Put(bytes);
  return out;
}

TEST(LfCodec, WritesEveryLineFeedAsCrLf) {
  const struct {
    std::string in, stored;
  } cases[] = {
      {"abc", "abc"},
      {"\n", "\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\r\n", "\r\r\n"},
      {std::string("\x1A\n\x1A", 3), std::string("\x1A\r\n\x1A", 4)},
      {std::string("\0\n\0", 3), std::string("\0\r\n\0", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Stored(c.in), c.stored);
    EXPECT_EQ(LfStoredSize(c.in), c.stored.size());
  }
}

TEST(LfCodec, ReadsBackWhatWasWrittenAndKeepsStoredOffsets) {
  std::mt19937 rng(7);
  std::string bytes(4000, '\0');
  // The two literals join into six characters, the last a written-out NUL. They are split because
  // the hex escape would otherwise take the following a and b as more digits. Carriage returns and
  // line feeds are frequent, so runs such as CR CR LF come up.
  for (char& b : bytes) b = "\r\n\x1A" "ab\0"[rng() % 6];
  const std::string stored = Stored(bytes);
  CLfReader r(stored, 100);
  std::string back(bytes.size(), '\0');
  ASSERT_TRUE(r.Read(back.data(), back.size()));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(r.Offset(), 100 + static_cast<std::int64_t>(stored.size()));
  char more;
  EXPECT_FALSE(r.Read(&more, 1));
}

TEST(LfCodec, IntegerBlockValueTenIsFiveBytes) {
  std::string out;
  CLfWriter w(out);
  w.PutI32(10);
  EXPECT_EQ(out, std::string("\x0D\x0A\x00\x00\x00", 5));
  std::int32_t v = 0;
  CLfReader r(out);
  ASSERT_TRUE(r.ReadI32(v));
  EXPECT_EQ(v, 10);
  EXPECT_EQ(r.Left(), 0u);
}

TEST(LfCodec, LoneLineFeedReadsAsItStands) {
  const std::string stored("\x0A\x01\x00\x00" "7", 5);
  CLfReader r(stored);
  std::int32_t v = 0;
  ASSERT_TRUE(r.ReadI32(v));
  EXPECT_EQ(v, 0x10A);
  EXPECT_EQ(r.Offset(), 4);
}

TEST(LfCodec, FieldFormsReadBackAsTheirValue) {
  const struct {
    std::int32_t v;
    int extra;
    bool ok;
    std::string stored;
  } cases[] = {
      {0x435, 0, true, std::string("\x35\x04\x00\x00", 4)},
      {0x0A, 0, true, std::string("\x0A\x00\x00\x00", 4)},
      {0x0A, 1, true, std::string("\x0D\x0A\x00\x00\x00", 5)},
      {0x0A, 2, false, ""},
      {0x0A0D, 0, true, std::string("\x0D\x0D\x0A\x00\x00", 5)},  // a 0x0A after 0x0D must pair
      {0x0A0A, 1, true, std::string("\x0D\x0A\x0A\x00\x00", 5)},
  };
  for (const auto& c : cases) {
    std::string stored;
    // The second argument asks for optional carriage returns; one that is forced is not counted.
    // 0x0A with 1 becomes 0D 0A 00 00 00, and with 2 it fails, as the value has a single line feed
    // to pair. 0x0A0D takes five bytes even with 0.
    ASSERT_EQ(LfFieldForm(c.v, c.extra, stored), c.ok) << c.v;
    if (!c.ok) continue;
    EXPECT_EQ(stored, c.stored) << c.v;
    const std::string withTimeLine = stored + "5";
    CLfReader r(withTimeLine);
    std::int32_t back = 0;
    ASSERT_TRUE(r.ReadI32(back));
    EXPECT_EQ(back, c.v);
    EXPECT_EQ(r.Offset(), static_cast<std::int64_t>(stored.size()));
  }
}

TEST(LfCodec, LinesEndAtTheStoredLineFeed) {
  const std::string stored = "one\r\ntwo\r\r\nthree\nrest";
  CLfReader r(stored);
  std::string line;
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "two\r");  // a carriage return of the text stays
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "three");
  EXPECT_FALSE(r.ReadLine(line));  // no line feed before the end
  EXPECT_EQ(r.Left(), 4u);
}

}  // namespace
