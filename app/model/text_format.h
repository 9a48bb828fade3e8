#pragma once
// The one formatter for language texts. A language text is never used as a printf format: the
// caller passes typed arguments, and only the placeholders that fit the next argument are
// substituted, in order (%d %i %u %x %X %c %s, and %f %e %g for numbers, with flags, width and
// precision as written). Any other % sequence, a placeholder whose argument does not fit, and
// placeholders beyond the arguments are printed as they stand; "%%" gives one "%".
#include <initializer_list>
#include <string>
#include <string_view>

struct FmtArg {
  enum class Kind { Int, UInt, Double, Str, Char };
  Kind kind;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  std::string s;

  FmtArg(int v) : kind(Kind::Int), i(v) {}
  FmtArg(long v) : kind(Kind::Int), i(v) {}
  FmtArg(long long v) : kind(Kind::Int), i(v) {}
  FmtArg(unsigned v) : kind(Kind::UInt), u(v) {}
  FmtArg(unsigned long v) : kind(Kind::UInt), u(v) {}
  FmtArg(unsigned long long v) : kind(Kind::UInt), u(v) {}
  FmtArg(double v) : kind(Kind::Double), d(v) {}
  FmtArg(char v) : kind(Kind::Char), i(static_cast<unsigned char>(v)) {}
  FmtArg(const char* v) : kind(Kind::Str), s(v ? v : "") {}
  FmtArg(std::string v) : kind(Kind::Str), s(std::move(v)) {}
  FmtArg(std::string_view v) : kind(Kind::Str), s(v) {}
};

std::string FormatText(std::string_view text, std::initializer_list<FmtArg> args = {});

// UTF-8 helpers shared by the text limits: the number of characters, and the longest prefix of
// at most n characters.
std::size_t Utf8Length(std::string_view text);
std::string Utf8Prefix(std::string_view text, std::size_t n);
// A text from a settings or language file as it can be shown: up to its first NUL byte, every
// byte that belongs to no well-formed UTF-8 sequence replaced by U+FFFD, at most n characters.
std::string ReadableText(std::string_view text, std::size_t n);
// Every two-character sequence backslash and n becomes a line feed.
std::string ReplaceLineBreaks(std::string text);
