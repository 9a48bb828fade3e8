/*
 * Fills typed arguments into language texts and keeps UTF-8 characters whole when text is
 * measured, cut or padded. FormatText gathers a placeholder's flags, width and precision; Convert
 * decides whether the next argument suits the conversion and builds a fresh printf spec for it, so
 * the language text never reaches snprintf as a format. Pad, Utf8Prefix and the %s precision count
 * characters, not bytes.
 */
#include "app/model/text_format.h"

#include "loaddata/table_text.h"

#include <cstdio>
#include <vector>

namespace {

// Widths and precisions beyond this are not a format anyone meant; they stay as written.
constexpr int kMaxWidth = 512;

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// spec must hold one conversion that matches value's type, which Convert ensures by adding ll for
// its 64-bit integers. The first snprintf call measures, the second writes into n + 1 bytes to
// leave room for the closing NUL.
std::string Printf(const std::string& spec, auto value) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n <= 0) return {};
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), spec.c_str(), value);
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string Utf8Encode(unsigned long long cp) {
  // Surrogates, values above U+10FFFF and 0 become U+FFFD, so %c never puts a NUL or ill-formed
  // bytes into the text.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0) cp = 0xFFFD;
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string Pad(std::string text, int width, bool left) {
  // Counted in characters: "é" at width 3 gets two spaces although it takes two bytes itself.
  std::size_t len = Utf8Length(text);
  if (width > 0 && len < static_cast<std::size_t>(width)) {
    std::string fill(static_cast<std::size_t>(width) - len, ' ');
    text = left ? text + fill : fill + text;
  }
  return text;
}

// The argument as an unsigned value the way printf's %u and %x see an int.
unsigned long long AsUnsigned(const FmtArg& a) {
  if (a.kind == FmtArg::Kind::UInt) return a.u;
  // -1 becomes 4294967295, so %x prints ffffffff and not sixteen digits; values outside the int
  // range keep all 64 bits.
  if (a.i >= -2147483648LL && a.i <= 2147483647LL) return static_cast<unsigned int>(a.i);
  return static_cast<unsigned long long>(a.i);
}

// Formats one placeholder; false when the argument does not fit the conversion.
bool Convert(char conv, const std::string& flags, int width, int precision, const FmtArg& a, std::string& out) {
  std::string spec = "%" + flags;
  if (width >= 0) spec += std::to_string(width);
  if (precision >= 0) spec += "." + std::to_string(precision);
  bool number = a.kind == FmtArg::Kind::Int || a.kind == FmtArg::Kind::UInt || a.kind == FmtArg::Kind::Char;
  switch (conv) {
    case 'd':
    case 'i':
      if (!number) return false;
      if (a.kind == FmtArg::Kind::UInt) out = Printf(spec + "llu", a.u);
      else out = Printf(spec + "lld", a.i);
      return true;
    case 'u':
    case 'x':
    case 'X':
      if (!number) return false;
      out = Printf(spec + "ll" + conv, AsUnsigned(a));
      return true;
    case 'c':
      if (!number) return false;
      // A negative integer turns into a huge code point here, which Utf8Encode replaces by U+FFFD.
      out = Pad(Utf8Encode(a.kind == FmtArg::Kind::UInt ? a.u : static_cast<unsigned long long>(a.i)), width,
                flags.find('-') != std::string::npos);
      return true;
    case 's': {
      if (a.kind != FmtArg::Kind::Str) return false;
      std::string s = precision >= 0 ? Utf8Prefix(a.s, static_cast<std::size_t>(precision)) : a.s;
      out = Pad(std::move(s), width, flags.find('-') != std::string::npos);
      return true;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
      if (a.kind == FmtArg::Kind::Str) return false;
      double v = a.kind == FmtArg::Kind::Double ? a.d
                 : a.kind == FmtArg::Kind::UInt ? static_cast<double>(a.u)
                                                : static_cast<double>(a.i);
      out = Printf(spec + conv, v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Cuts where character n + 1 begins, so continuation bytes stay with their lead byte: "aéb" cut to
// 2 keeps three bytes.
std::string Utf8Prefix(std::string_view text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == n) return std::string(text.substr(0, i));
      ++chars;
    }
  }
  return std::string(text);
}

std::string ReadableText(std::string_view text, std::size_t n) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  text = text.substr(0, text.find('\0'));
  // n characters never take more than 4 n bytes: what lies beyond is never looked at.
  if (n < text.size() / 4) text = text.substr(0, 4 * n);
  std::string out;
  std::size_t bad = 0;
  // Each round keeps the text before the offending byte, puts U+FFFD in place of that one byte and
  // checks the rest anew. A sequence split by the cut to 4 n bytes lies beyond character n, so the
  // final Utf8Prefix drops its replacement.
  while (!IsValidUtf8(text, &bad)) {
    out.append(text.substr(0, bad)).append(kReplacement);
    text.remove_prefix(bad + 1);
  }
  out.append(text);
  return Utf8Prefix(out, n);
}

std::string ReplaceLineBreaks(std::string text) {
  std::size_t pos = 0;
  while ((pos = text.find("\\n", pos)) != std::string::npos) {
    text.replace(pos, 2, "\n");
    ++pos;
  }
  return text;
}

// A refused placeholder uses up no argument: "%s %d" with the single argument 5 gives "%s 5".
std::string FormatText(std::string_view text, std::initializer_list<FmtArg> args) {
  std::string out;
  const FmtArg* next = args.begin();
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t p = i + 1;
    std::string flags;
    while (p < text.size() && IsFlag(text[p])) flags += text[p++];
    int width = -1, precision = -1;
    bool tooWide = false;
    auto digits = [&](int& v) {
      if (p >= text.size() || text[p] < '0' || text[p] > '9') return;
      v = 0;
      while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Growth stops once v passes the limit, so a long run of digits cannot overflow: 99999
        // stays at 999, which still marks the placeholder as too wide.
        if (v <= kMaxWidth) v = v * 10 + (text[p] - '0');
        ++p;
      }
      if (v > kMaxWidth) tooWide = true;
    };
    digits(width);
    if (p < text.size() && text[p] == '.') {
      ++p;
      // A point without digits means precision 0, as in printf; digits leaves its target alone
      // when none follow.
      precision = 0;
      digits(precision);
    }
    // Length modifiers mean nothing here: the argument's type is known.
    while (p < text.size() && (text[p] == 'h' || text[p] == 'l')) ++p;
    if (p >= text.size()) {  // a '%' sequence cut off by the end of the text
      out.append(text.substr(i));
      break;
    }
    char conv = text[p];
    std::string piece;
    if (!tooWide && next != args.end() && Convert(conv, flags, width, precision, *next, piece)) {
      out += piece;
      ++next;
    } else {
      // "50% off" lands here: the space is read as a flag, o is no accepted conversion, and "% o"
      // is copied unchanged.
      out.append(text.substr(i, p + 1 - i));
    }
    i = p + 1;
  }
  return out;
}
