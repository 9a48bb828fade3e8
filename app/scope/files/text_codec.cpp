/*
 * Converts stored line text to UTF-8 and between UTF-8 and the store's UTF-16. DecodeLineText
 * tries the strictest reading first and ends with one that accepts every byte, so it has no
 * failure result.
 */
#include "app/scope/files/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "app/scope/osci_store.h"

namespace osci_files {
namespace {

bool Cp936ToUtf8(std::string_view in, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string src(in);
  // One input byte gives at most three UTF-8 bytes, so iconv does not run out of room.
  std::vector<char> buf(in.size() * 3 + 4);
  char* ip = src.data();
  std::size_t il = src.size();
  char* op = buf.data();
  std::size_t ol = buf.size();
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || il != 0) return false;
  out.assign(buf.data(), static_cast<std::size_t>(op - buf.data()));
  return true;
}

std::string Latin1ToUtf8(std::string_view in) {
  std::string out;
  for (char ch : in) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      // For example 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t need;
    char32_t v;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte sequences begin at 0xC2.
    if (b >= 0xC2 && b < 0xE0) {
      need = 1;
      v = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
      need = 2;
      v = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
      need = 3;
      v = b & 0x07;
    } else {
      return false;
    }
    if (s.size() - i - 1 < need) return false;
    for (std::size_t j = 1; j <= need; ++j) {
      const auto c = static_cast<unsigned char>(s[i + j]);
      if ((c & 0xC0) != 0x80) return false;
      v = (v << 6) | (c & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 AF gives v = 0x2F, which
    // is below 0x800.
    if ((need == 2 && v < 0x800) || (need == 3 && v < 0x10000) || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))
      return false;
    i += need + 1;
  }
  return true;
}

std::string DecodeLineText(std::string_view stored) {
  // UTF-8 goes first because many valid UTF-8 sequences are also valid CP936 and would come out as
  // other characters.
  if (IsValidUtf8(stored)) return std::string(stored);
  std::string out;
  if (Cp936ToUtf8(stored, out)) return out;
  return Latin1ToUtf8(stored);
}

std::u16string Utf8ToUtf16(std::string_view s) {
  // A UTF-8 byte yields at most one UTF-16 unit; the extra place is for the terminating zero,
  // where the returned string ends.
  std::vector<char16_t> buf(s.size() + 1);
  OsciTextSet(buf.data(), buf.size(), s);
  return std::u16string(buf.data());
}

std::string Utf16ToUtf8(std::u16string_view s) {
  const std::u16string z(s);
  return OsciTextGet(z.c_str(), z.size() + 1);
}

}  // namespace osci_files
