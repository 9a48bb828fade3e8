#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/clock.h"

namespace platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void SweepOwnTempsOnce(const std::string& path);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names are compared without regard to ASCII case; other UTF-8 bytes compare exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// One line of the file as raw byte offsets, so a write can replace exactly one line.
struct Line {
  enum Kind { kOther, kSection, kKey };
  Kind kind = kOther;
  std::size_t begin = 0;    // first byte of the line
  std::size_t end = 0;      // one past the last byte before the line break
  std::size_t next = 0;     // first byte of the following line
  std::size_t valueAt = 0;  // kKey: first byte after '='
  std::string_view name;    // kSection: section name; kKey: key (both trimmed)
  std::string_view value;   // kKey: trimmed value
};

// Splits text into lines and classifies each: "[name]" opens a section, "key=value" is a key,
// lines starting with ';' or '#' are comments, anything else is ignored.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    std::size_t nl = text.find('\n', pos);
    line.next = nl == std::string_view::npos ? text.size() : nl + 1;
    line.end = nl == std::string_view::npos ? text.size() : nl;
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    std::string_view body = Trim(text.substr(line.begin, line.end - line.begin));
    if (!body.empty() && body.front() == '[') {
      std::size_t close = body.find(']');
      if (close != std::string_view::npos) {
        line.kind = Line::kSection;
        line.name = Trim(body.substr(1, close - 1));
      }
    } else if (!body.empty() && body.front() != ';' && body.front() != '#') {
      std::size_t eq = body.find('=');
      if (eq != std::string_view::npos && !Trim(body.substr(0, eq)).empty()) {
        line.kind = Line::kKey;
        line.name = Trim(body.substr(0, eq));
        line.valueAt = static_cast<std::size_t>(body.data() - text.data()) + eq + 1;
        line.value = Trim(text.substr(line.valueAt, line.end - line.valueAt));
      }
    }
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

// The parsed file as readers need it. Views point into `text`.
struct Document {
  std::string text;
  std::vector<Line> lines;
};

// Index of the first header line of the section, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::kSection && SameName(lines[i].name, section)) return i;
  return lines.size();
}

// Index one past the last line of the section whose header is at `header`.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
  return i;
}

const Line* FindKey(const Document& doc, std::string_view section, std::string_view key) {
  std::size_t header = FindSection(doc.lines, section);
  if (header == doc.lines.size()) return nullptr;
  std::size_t end = SectionEnd(doc.lines, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (doc.lines[i].kind == Line::kKey && SameName(doc.lines[i].name, key)) return &doc.lines[i];
  return nullptr;
}

enum class ReadResult { kOk, kMissing, kError };

ReadResult ReadWholeFile(const std::string& path, std::string* out, struct stat* st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kError;
  ReadResult result = ReadResult::kOk;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    result = ReadResult::kError;
  } else {
    out->clear();
    char buf[16384];
    for (;;) {
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) { result = ReadResult::kError; break; }
      if (got == 0) break;
      out->append(buf, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return result;
}

// Language files are looked up key by key many times over, so parsed files are kept. An entry
// is used while the file's identity, size and change stamps match. File stamps are coarse (a few
// milliseconds), so a file changed in place right after it was read could keep its stamps: an
// entry read within a couple of seconds of the file's last change is therefore compared byte for
// byte with the file before use, until it is old enough to be trusted on its stamps alone.
class DocumentCache {
 public:
  std::shared_ptr<const Document> Get(const std::string& path) {
    std::lock_guard lock(m_mutex);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return nullptr;
    auto it = m_entries.begin();
    while (it != m_entries.end() && it->path != path) ++it;
    if (it != m_entries.end()) {
      m_entries.splice(m_entries.begin(), m_entries, it);
      if (Same(it->st, st) && it->trusted) return it->doc;
    }
    SweepOwnTempsOnce(path);
    auto doc = std::make_shared<Document>();
    struct stat read {};
    std::int64_t readAt = NowNs();
    if (ReadWholeFile(path, &doc->text, &read) != ReadResult::kOk) return nullptr;
    bool trusted = StampNs(read.st_mtim) < readAt - kTrustAfterNs &&
                   StampNs(read.st_ctim) < readAt - kTrustAfterNs;
    if (it != m_entries.end() && Same(it->st, read) && it->doc->text == doc->text) {
      it->trusted = trusted;
      return it->doc;
    }
    doc->lines = SplitLines(doc->text);
    if (it != m_entries.end()) m_entries.erase(it);
    m_entries.push_front({path, read, trusted, doc});
    if (m_entries.size() > kMaxFiles) m_entries.pop_back();
    return doc;
  }

  void Forget(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_entries.remove_if([&](const Entry& e) { return e.path == path; });
  }

 private:
  static constexpr std::size_t kMaxFiles = 8;
  static constexpr std::int64_t kTrustAfterNs = 2'000'000'000;
  struct Entry {
    std::string path;
    struct stat st;
    bool trusted;
    std::shared_ptr<const Document> doc;
  };
  static std::int64_t StampNs(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  static std::int64_t NowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return StampNs(t);
  }
  static bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           StampNs(a.st_mtim) == StampNs(b.st_mtim) && StampNs(a.st_ctim) == StampNs(b.st_ctim);
  }
  std::mutex m_mutex;
  std::list<Entry> m_entries;
};

DocumentCache& Cache() {
  static DocumentCache cache;
  return cache;
}

// Writers of one process take turns, so two writes to one file never lose each other.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

std::string CutUtf8(std::string_view s, std::size_t maxLen) {
  if (maxLen == 0 || s.size() <= maxLen) return std::string(s);
  std::size_t n = maxLen;
  // Back off over continuation bytes so the cut falls before a sequence's lead byte.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return std::string(s.substr(0, n));
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Replaces the file with `text`: a temporary file beside it, flushed, renamed over it, and the
// folder flushed, so a crash leaves either the old or the new file, never a mix.
bool ReplaceFile(const std::string& path, std::string_view text, const struct stat* old) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmp = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." + base +
                    ".tmpXXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Held until the rename, so that a sweep in another process never takes a rewrite in progress
  // for one an interrupted writer left behind (best effort: without locks the age rule holds).
  ::flock(fd, LOCK_EX | LOCK_NB);
  mode_t mode;
  if (old) {
    mode = old->st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  // Closed only now: the lock goes with the descriptor, and fsync has reported any write error.
  ::close(fd);
  if (!ok) return false;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// mkstemp fills "XXXXXX" from letters and digits.
bool IsTempName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size()))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A file's own interrupted rewrites are swept once per run, the first time the file is used.
void SweepOwnTempsOnce(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(path).second) return;
  }
  std::size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  SweepStaleTemps(FolderOf(path), "." + base + ".tmp");
}

}  // namespace

bool IsStaleTemp(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return false;
  const std::int64_t changedMs =
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1'000'000;
  if (WallEpochMs() - changedMs < kStaleTempMs) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return unheld;
}

int SweepStaleTemps(const std::string& folder, const std::string& prefix,
                    const std::function<bool(const std::string&)>& removeFolder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir))
    if (IsTempName(e->d_name, prefix)) names.emplace_back(e->d_name);
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = (folder == "/" ? "" : folder) + "/" + name;
    if (!IsStaleTemp(path)) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) ? ::unlink(path.c_str()) == 0 : (removeFolder && removeFolder(path))) ++removed;
  }
  return removed;
}

std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& def, std::size_t maxLen) {
  std::shared_ptr<const Document> doc = Cache().Get(path);
  const Line* line = doc ? FindKey(*doc, Trim(section), Trim(key)) : nullptr;
  return CutUtf8(line ? line->value : std::string_view(def), maxLen);
}

int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int def) {
  std::shared_ptr<const Document> doc = Cache().Get(path);
  const Line* line = doc ? FindKey(*doc, Trim(section), Trim(key)) : nullptr;
  if (!line || line->value.empty()) return def;
  std::string_view v = line->value;
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(n);
}

bool HasProfileKey(const std::string& path, const std::string& section, const std::string& key) {
  std::shared_ptr<const Document> doc = Cache().Get(path);
  return doc && FindKey(*doc, Trim(section), Trim(key)) != nullptr;
}

std::vector<std::pair<std::string, std::string>> GetProfileSection(const std::string& path,
                                                                   const std::string& section) {
  std::vector<std::pair<std::string, std::string>> out;
  std::shared_ptr<const Document> doc = Cache().Get(path);
  if (!doc) return out;
  std::size_t header = FindSection(doc->lines, Trim(section));
  if (header == doc->lines.size()) return out;
  std::size_t end = SectionEnd(doc->lines, header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (doc->lines[i].kind == Line::kKey)
      out.emplace_back(std::string(doc->lines[i].name), std::string(doc->lines[i].value));
  return out;
}

bool WriteProfileString(const std::string& path, const std::string& section,
                        const std::string& key, const std::string& value) {
  std::string_view sec = Trim(section);
  std::string_view k = Trim(key);
  // Texts that would change the file's structure are refused rather than written.
  if (sec.empty() || sec.find(']') != std::string_view::npos || HasLineBreak(sec) || k.empty() ||
      k.find('=') != std::string_view::npos || HasLineBreak(k) || k.front() == '[' ||
      k.front() == ';' || k.front() == '#' || HasLineBreak(value))
    return false;

  std::lock_guard lock(WriteMutex());
  // A linked settings file stays linked: the file it points to is the one replaced.
  std::string target = path;
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  SweepOwnTempsOnce(target);
  std::string text;
  struct stat st {};
  ReadResult r = ReadWholeFile(target, &text, &st);
  if (r == ReadResult::kError) return false;
  std::vector<Line> lines = SplitLines(text);
  std::string_view eol = "\n";
  if (std::size_t nl = text.find('\n'); nl != std::string::npos && nl > 0 && text[nl - 1] == '\r')
    eol = "\r\n";

  std::string out;
  std::size_t header = FindSection(lines, sec);
  if (header < lines.size()) {
    std::size_t end = SectionEnd(lines, header);
    const Line* hit = nullptr;
    const Line* lastKey = &lines[header];
    for (std::size_t i = header + 1; i < end; ++i) {
      if (lines[i].kind != Line::kKey) continue;
      if (SameName(lines[i].name, k)) { hit = &lines[i]; break; }
      lastKey = &lines[i];
    }
    if (hit) {
      if (hit->value == value) return true;
      // Keep the line's own spacing: only the bytes of the old value change.
      std::size_t from = hit->value.empty()
                             ? hit->valueAt
                             : static_cast<std::size_t>(hit->value.data() - text.data());
      std::size_t to = hit->value.empty() ? hit->end : from + hit->value.size();
      out = text.substr(0, from) + value + text.substr(to);
    } else {
      std::string add;
      if (lastKey->next == lastKey->end) add += eol;  // the last line had no line break
      add += std::string(k) + "=" + value + std::string(eol);
      out = text.substr(0, lastKey->next) + add + text.substr(lastKey->next);
    }
  } else {
    out = text;
    if (!out.empty() && out.back() != '\n') out += eol;
    if (!lines.empty() && !Trim(std::string_view(text).substr(lines.back().begin,
                                                             lines.back().end - lines.back().begin))
                             .empty())
      out += eol;  // a blank line between the last section and the new one
    out += "[" + std::string(sec) + "]" + std::string(eol) + std::string(k) + "=" + value +
           std::string(eol);
  }
  bool ok = ReplaceFile(target, out, r == ReadResult::kOk ? &st : nullptr);
  Cache().Forget(path);
  return ok;
}

}  // namespace platform
