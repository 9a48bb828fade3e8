/*
 * Stores and reads the channel settings that precede a segment's samples: text lines with one
 * field per channel, binary blocks with one 4-byte value per channel, then the descriptions and
 * the comment. Nothing in the data names a field, so PutTrendHead and ReadTrendHead must keep the
 * same sequence, and a change to one needs its counterpart in the other. Reading stops with false
 * at the first missing or malformed item, and the head may then be partly filled.
 */
#include "app/scope/files/trend_head.h"

#include <charconv>

#include "app/scope/files/text_codec.h"

namespace osci_files {
namespace {

// Values must be free of commas and line feeds, because SplitFields and ReadLine cut there and
// nothing is escaped. Without channels the result is an empty line, which ReadFieldLine expects
// for n = 0.
template <class Field>
std::string JoinFields(const tagTrendHead& head, Field field) {
  std::string line;
  for (std::size_t i = 0; i < head.channels.size(); ++i) {
    if (i) line += ',';
    line += field(head.channels[i]);
  }
  return line;
}

void PutIntLine(CLfWriter& w, const tagTrendHead& head, std::int32_t tagTrendChannelHead::*member) {
  w.PutLine(JoinFields(head, [member](const tagTrendChannelHead& c) { return std::to_string(c.*member); }));
}

template <class Value>
void PutBlock(CLfWriter& w, const tagTrendHead& head, Value value) {
  for (std::size_t i = 0; i < head.channels.size(); ++i) value(w, head.channels[i], i);
}

void PutIntBlock(CLfWriter& w, const tagTrendHead& head, std::int32_t tagTrendChannelHead::*member) {
  PutBlock(w, head, [member](CLfWriter& o, const tagTrendChannelHead& c, std::size_t) { o.PutI32(c.*member); });
}

// "%04d," the length in characters, the text, "1" up to 319 characters; line feeds in the text
// were swapped for carriage returns by the caller (the store keeps them so).
void PutTextLine(CLfWriter& w, const std::u16string& text) {
  std::u16string t = text.substr(0, kTextField);
  for (char16_t& ch : t)
    if (ch == u'\n') ch = u'\r';
  char len[8];
  std::snprintf(len, sizeof len, "%04d,", static_cast<int>(t.size()));
  // The length counts UTF-16 units, not stored bytes: "Abc" is written as "0003,Abc" followed by
  // 316 times "1".
  w.PutLine(std::string(len) + Utf16ToUtf8(t) + std::string(kTextField - t.size(), '1'));
}

bool ReadTextLine(CLfReader& r, std::u16string& text) {
  std::string line;
  if (!r.ReadLine(line)) return false;
  const std::size_t comma = line.find(',');
  std::int32_t len = 0;
  if (comma == std::string::npos || !ParseInt(line.substr(0, comma), len) || len < 0 || len > kTextField) return false;
  // Only the first comma separates, so the text may hold commas itself. The line is decoded before
  // it is measured, because the length is in UTF-16 units; what follows that many units is padding
  // and is dropped.
  const std::u16string all = Utf8ToUtf16(DecodeLineText(std::string_view(line).substr(comma + 1)));
  if (all.size() < static_cast<std::size_t>(len)) return false;
  text = all.substr(0, static_cast<std::size_t>(len));
  return true;
}

bool ReadFieldLine(CLfReader& r, std::size_t n, std::vector<std::string>& fields) {
  std::string line;
  if (!r.ReadLine(line)) return false;
  // SplitFields turns an empty line into one empty field, not none, so zero channels need a case
  // of their own.
  fields = n == 0 ? std::vector<std::string>{} : SplitFields(line);
  if (n == 0) return line.empty();
  return fields.size() == n;
}

bool ReadIntLine(CLfReader& r, tagTrendHead& head, std::int32_t tagTrendChannelHead::*member) {
  std::vector<std::string> f;
  if (!ReadFieldLine(r, head.channels.size(), f)) return false;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (!ParseInt(f[i], head.channels[i].*member)) return false;
  return true;
}

bool ReadIntBlock(CLfReader& r, tagTrendHead& head, std::int32_t tagTrendChannelHead::*member) {
  for (tagTrendChannelHead& c : head.channels)
    if (!r.ReadI32(c.*member)) return false;
  return true;
}

// Values are read one by one instead of jumping ahead, because their stored length varies: the
// value 10 has a 0x0A byte and may take five bytes instead of four.
bool SkipBlocks(CLfReader& r, std::size_t n, int blocks) {
  std::int32_t v;
  for (std::size_t i = 0; i < n * static_cast<std::size_t>(blocks); ++i)
    if (!r.ReadI32(v)) return false;
  return true;
}

}  // namespace

// Empty fields are kept: "a,,b" gives three fields, a trailing comma adds an empty last one, and
// an empty line gives one.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = line.find(',', from);
    fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) return fields;
    from = comma + 1;
  }
}

// The whole text must be a decimal number: a leading space or plus sign, trailing characters and
// values beyond 32 bits all fail. v may have changed even so, as "12x" sets it to 12 before
// returning false.
bool ParseInt(const std::string& text, std::int32_t& v) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc() && p == end;
}

// Numbers are not padded and a colon ends the text: 5, 7 and 42 give "5:7:42:".
std::string FormatTimeText(int minute, int second, int millisecond) {
  return std::to_string(minute) + ':' + std::to_string(second) + ':' + std::to_string(millisecond) + ':';
}

bool ParseTimeFields(const std::string& text, int& minute, int& second, int& millisecond) {
  std::string t = text;
  // One closing colon is dropped, so the text reads the same with or without it; a second one
  // would leave a fourth part and fail.
  if (!t.empty() && t.back() == ':') t.pop_back();
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = t.find(':', from);
    parts.push_back(t.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  std::int32_t v[3];
  if (parts.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!ParseInt(parts[static_cast<std::size_t>(i)], v[i])) return false;
  if (v[0] < 0 || v[0] > 59 || v[1] < 0 || v[1] > 59 || v[2] < 0 || v[2] > 999) return false;
  // The results are set only after all three parts have passed, so a failed call leaves the
  // caller's values unchanged.
  minute = v[0];
  second = v[1];
  millisecond = v[2];
  return true;
}

void PutTrendHead(CLfWriter& w, const tagTrendHead& head) {
  using C = tagTrendChannelHead;
  w.PutLine(JoinFields(head, [](const C& c) { return c.model + '_' + c.version; }));
  PutIntLine(w, head, &C::driveNo);
  w.PutLine(JoinFields(head, [](const C& c) { return c.driveName; }));
  PutIntLine(w, head, &C::linkType);
  PutIntLine(w, head, &C::row);
  PutIntLine(w, head, &C::reg);
  PutIntLine(w, head, &C::min);
  PutIntLine(w, head, &C::max);
  PutIntBlock(w, head, &C::scaleMin);
  PutIntBlock(w, head, &C::scaleMax);
  PutBlock(w, head, [](CLfWriter& o, const C& c, std::size_t) { o.PutF32(c.factor); });
  // A radix other than 16 is stored as 10; the reader takes the value as it finds it.
  PutBlock(w, head, [](CLfWriter& o, const C& c, std::size_t) { o.PutI32(c.radix == 16 ? 16 : 10); });
  PutIntBlock(w, head, &C::invert);
  PutBlock(w, head, [](CLfWriter& o, const C& c, std::size_t) { o.PutI32(static_cast<std::int32_t>(c.colour)); });
  PutIntBlock(w, head, &C::penWidth);
  PutIntBlock(w, head, &C::penStyle);
  for (int b = 0; b < 4; ++b) PutIntBlock(w, head, &C::bit);  // block 9 and its three copies
  // The first channel's place holds the span instead of a factor: with span 10 and factors 0.5, 2
  // and 4, both blocks hold 10, 2, 4. Without channels the span is not stored at all.
  for (int b = 0; b < 2; ++b)
    PutBlock(w, head, [&head](CLfWriter& o, const C& c, std::size_t i) { o.PutF32(i == 0 ? head.span : c.factor); });
  for (int b = 0; b < 4; ++b) PutIntBlock(w, head, &C::bit);
  for (const C& c : head.channels) PutTextLine(w, c.desc);
  PutTextLine(w, head.comment);
}

bool ReadTrendHead(CLfReader& r, int n, tagTrendHead& head) {
  using C = tagTrendChannelHead;
  // The count is checked before it sizes the channel list.
  if (n < 0 || n > kMaxHeadChannels) return false;
  head.channels.assign(static_cast<std::size_t>(n), C{});
  const std::size_t count = head.channels.size();
  std::vector<std::string> f;
  if (!ReadFieldLine(r, count, f)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    // Decoding comes before the search for the underscore, because the second byte of a CP936
    // character can equal '_' (0x5F). It cannot equal a comma (0x2C), so the line could be split
    // into fields while still undecoded.
    const std::string text = DecodeLineText(f[i]);
    const std::size_t us = text.find('_');
    C& c = head.channels[i];
    // The first underscore separates, so "A_B_1" gives model "A" and version "B_1". Text without
    // one is all version, and the model stays empty.
    if (us == std::string::npos) {
      c.version = text;
    } else {
      c.model = text.substr(0, us);
      c.version = text.substr(us + 1);
    }
    // The limit is in UTF-16 units, while both strings are held as UTF-8, so they are converted to
    // be measured.
    if (Utf8ToUtf16(c.model).size() > kModelUnits || Utf8ToUtf16(c.version).size() > kModelUnits) return false;
  }
  if (!ReadIntLine(r, head, &C::driveNo)) return false;
  if (!ReadFieldLine(r, count, f)) return false;
  for (std::size_t i = 0; i < count; ++i) head.channels[i].driveName = DecodeLineText(f[i]);
  if (!ReadIntLine(r, head, &C::linkType)) return false;
  for (const C& c : head.channels)
    if (c.linkType != 0 && c.linkType != 1) return false;
  if (!ReadIntLine(r, head, &C::row) || !ReadIntLine(r, head, &C::reg) || !ReadIntLine(r, head, &C::min) ||
      !ReadIntLine(r, head, &C::max))
    return false;
  if (!ReadIntBlock(r, head, &C::scaleMin) || !ReadIntBlock(r, head, &C::scaleMax)) return false;
  for (C& c : head.channels)
    if (!r.ReadF32(c.factor)) return false;
  if (!ReadIntBlock(r, head, &C::radix) || !ReadIntBlock(r, head, &C::invert)) return false;
  for (C& c : head.channels) {
    std::int32_t v;
    if (!r.ReadI32(v)) return false;
    c.colour = static_cast<COLORREF>(v);
  }
  // The bit block is read once and its three copies are skipped, though they must be present.
  if (!ReadIntBlock(r, head, &C::penWidth) || !ReadIntBlock(r, head, &C::penStyle) ||
      !ReadIntBlock(r, head, &C::bit) || !SkipBlocks(r, count, 3))
    return false;
  float span = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    float v;
    if (!r.ReadF32(v)) return false;
    if (i == 0) span = v;
  }
  // A span that is zero, negative or not a number becomes 10, as does the missing span of a head
  // without channels.
  head.span = span > 0.0f ? span : 10.0f;
  if (!SkipBlocks(r, count, 5)) return false;  // block 14 and the four reserved blocks
  for (C& c : head.channels)
    if (!ReadTextLine(r, c.desc)) return false;
  return ReadTextLine(r, head.comment);
}

}  // namespace osci_files
