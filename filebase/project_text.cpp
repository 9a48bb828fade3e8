#include "filebase/project_text.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "filebase/file_names.h"

namespace filebase {
namespace {

constexpr std::string_view kHeaderSep = "/*/";
constexpr std::string_view kFieldSep = "/^/";
constexpr std::string_view kEntrySep = "/&/";
constexpr int kEntryFields = 13;

// Where sep begins at or after from inside [0, end), or npos.
std::size_t FindSep(std::string_view buf, std::size_t from, std::size_t end, std::string_view sep) {
  if (from > end) return std::string_view::npos;
  const std::size_t at = buf.substr(0, end).find(sep, from);
  return at;
}

// A decimal number as the text stores it: an optional sign, digits up to the first non-digit,
// no digits giving 0; out-of-range values are held at the 32-bit limits.
std::int32_t ReadDecimal(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > (std::int64_t{1} << 32)) v = std::int64_t{1} << 32;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// A text field ends at its first NUL, as a C string would.
std::string ReadText(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

// One entry segment (behind its "/&/" cut off); false when fewer than thirteen fields end in "/^/".
bool InitOneConverter(std::string_view seg, tagConverterInfo& e, bool& badName) {
  if (seg.size() < kFieldSep.size()) return false;
  std::size_t at = kFieldSep.size();
  std::string_view f[kEntryFields];
  for (int i = 0; i < kEntryFields; ++i) {
    const std::size_t end = seg.find(kFieldSep, at);
    if (end == std::string_view::npos) return false;
    f[i] = seg.substr(at, end - at);
    at = end + kFieldSep.size();
  }
  e.model = ReadText(f[0]);
  e.version = ReadText(f[1]);
  e.name = std::string(f[2]);
  e.linkKind = ReadDecimal(f[3]);
  e.ip = ReadDecimal(f[4]);
  e.port = ReadDecimal(f[5]);
  e.oscPort = ReadDecimal(f[6]);
  e.comPort = ReadDecimal(f[7]);
  e.station = ReadDecimal(f[8]);
  e.baud = ReadDecimal(f[9]);
  e.dataBits = ReadDecimal(f[10]);
  e.stopBits = ReadDecimal(f[11]);
  e.parity = f[12].empty() ? '\0' : f[12][0];
  if (!IsSafeName(e.name)) badName = true;
  return true;
}

// The drive section, from its opening "/&/" to the final "/*/".
void InitAllConverter(std::string_view section, std::vector<tagConverterInfo>& entries, bool& badName) {
  std::size_t at = kEntrySep.size();
  while (at < section.size()) {
    const std::size_t end = section.find(kEntrySep, at);
    if (end == std::string_view::npos) break;
    tagConverterInfo e;
    if (InitOneConverter(section.substr(at, end - at), e, badName)) entries.push_back(std::move(e));
    at = end + kEntrySep.size();
  }
}

void AppendNumber(std::string& out, std::int32_t v) { out += std::to_string(v); }

}  // namespace

std::string FormatProjectText(const std::string& name, const std::string& maxNum, std::int32_t date,
                              const std::vector<const tagConverterInfo*>& entries) {
  std::string t;
  t.reserve(256);
  t.append(kHeaderSep).append(name).append(kHeaderSep).append(maxNum).append(kHeaderSep);
  AppendNumber(t, date);
  t.append(kHeaderSep);
  AppendNumber(t, static_cast<std::int32_t>(entries.size()));
  t.append(kHeaderSep).append(kEntrySep);
  for (const tagConverterInfo* e : entries) {
    t.append(kFieldSep).append(e->model).append(kFieldSep).append(e->version).append(kFieldSep).append(e->name);
    for (std::int32_t v : {e->linkKind, e->ip, e->port, e->oscPort, e->comPort, e->station, e->baud, e->dataBits,
                           e->stopBits}) {
      t.append(kFieldSep);
      AppendNumber(t, v);
    }
    t.append(kFieldSep).push_back(e->parity);
    t.append(kFieldSep).append(kEntrySep);
  }
  t.append(kHeaderSep);
  return t;
}

ProjectTextResult ParseProjectText(const char* data, std::size_t size, ProjectText& out) {
  // The reader works in a zeroed 4096-byte buffer, so a separator must begin at offset 4093 or
  // earlier, and bytes behind the text (left by an older, longer text) are never looked at.
  char buffer[kProjectTextLimit] = {};
  const std::size_t n = size < kProjectTextLimit ? size : kProjectTextLimit;
  if (data != nullptr && n > 0) std::memcpy(buffer, data, n);
  const std::string_view buf(buffer, kProjectTextLimit);
  std::size_t fieldStart[5];
  std::size_t fieldEnd[5];
  std::size_t at = kHeaderSep.size();
  for (int i = 0; i < 5; ++i) {
    const std::size_t end = FindSep(buf, at, kProjectTextLimit, kHeaderSep);
    if (end == std::string_view::npos) return ProjectTextResult::Malformed;
    fieldStart[i] = at;
    fieldEnd[i] = end;
    at = end + kHeaderSep.size();
  }
  const auto field = [&](int i) { return buf.substr(fieldStart[i], fieldEnd[i] - fieldStart[i]); };
  const std::string_view section = field(4);
  if (section.size() < kEntrySep.size()) return ProjectTextResult::Malformed;
  ProjectText t;
  t.name = std::string(field(0));
  t.maxNum = ReadText(field(1));
  t.date = ReadDecimal(field(2));
  t.storedCount = ReadDecimal(field(3));
  bool badName = !IsSafeName(t.name);
  InitAllConverter(section, t.entries, badName);
  if (badName) return ProjectTextResult::BadName;
  // Only a text that parses whole is taken: written again from what was read, it must give the
  // very same bytes. A damaged separator that merges two fields, a skipped segment, a count that
  // disagrees with the entries or a number that is not plain decimal would otherwise open as a
  // project with drives missing, and the next save would make the loss permanent.
  std::vector<const tagConverterInfo*> entries;
  entries.reserve(t.entries.size());
  for (const tagConverterInfo& e : t.entries) entries.push_back(&e);
  const std::size_t textEnd = fieldEnd[4] + kHeaderSep.size();
  if (FormatProjectText(t.name, t.maxNum, t.date, entries) != buf.substr(0, textEnd))
    return ProjectTextResult::Malformed;
  out = std::move(t);
  return ProjectTextResult::Ok;
}

bool ProjectTextReadsBack(const std::string& text, const std::string& name, const std::string& maxNum,
                          const std::vector<const tagConverterInfo*>& entries) {
  if (text.size() > kProjectTextLimit) return false;
  ProjectText back;
  if (ParseProjectText(text.data(), text.size(), back) != ProjectTextResult::Ok) return false;
  if (back.name != name || back.maxNum != maxNum || back.entries.size() != entries.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const tagConverterInfo& a = back.entries[i];
    const tagConverterInfo& b = *entries[i];
    if (a.model != b.model || a.version != b.version || a.name != b.name || a.linkKind != b.linkKind ||
        a.ip != b.ip || a.port != b.port || a.oscPort != b.oscPort || a.comPort != b.comPort ||
        a.station != b.station || a.baud != b.baud || a.dataBits != b.dataBits || a.stopBits != b.stopBits ||
        a.parity != b.parity)
      return false;
  }
  return true;
}

}  // namespace filebase
