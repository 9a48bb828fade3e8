/*
 * Turns loaded grids into the model list and the tables of a model block. Each parser wraps its
 * file in a Parse object, walks the rows from the top and stops at the first bad cell, leaving a
 * message in the file's result and returning -1; 0 means the whole grid was taken. Tables are
 * filled in place, so the rows before a failure remain in them. Status and signal rows map one to
 * one to entries, while alarms and parameters can run over several rows marked with "/". The
 * parameter parser also carries the current group from row to row.
 */
#include "app/model/table_parsers.h"

#include "app/model/language_text.h"
#include "app/model/plain_name.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr const char* kFullWidthColon = "\xEF\xBC\x9A";

// Error keys beyond the ones each table names: a model name that may not become part of a
// path, more entries than a table or list holds, a text longer than its field, a
// continuation row with nothing to continue, a number too large for its field, and a model
// list without a model.
constexpr const char* kErrNotPlainName = "IDS_CReadExcelConfigure_str30";
constexpr const char* kErrTooMany = "IDS_CReadExcelConfigure_str31";
constexpr const char* kErrTooLong = "IDS_CReadExcelConfigure_str32";
constexpr const char* kErrOrphanContinuation = "IDS_CReadExcelConfigure_str33";
constexpr const char* kErrOutOfRange = "IDS_CReadExcelConfigure_str34";
constexpr const char* kErrNoModel = "IDS_CReadExcelConfigure_str35";

class Parse {
 public:
  // Results are set by path, so the path is kept here. The grid may be null: HasGrid has to be
  // asked before Rows or Cell.
  Parse(CKVLoadData& loader, int fileIndex)
      : m_loader(loader), m_path(loader.getResult(fileIndex).path), m_grid(loader.getDataBuffer(fileIndex)) {}

  bool HasGrid() const { return m_grid != nullptr; }
  int Rows() const { return m_grid->getRow(); }
  const std::string& Cell(int col, int row) const { return m_grid->getString(col, row); }

  // Rows count from 0 in the code and from 1 in the message, columns from 0 in both: row 4, column
  // 3 is reported as 5 and 3. The -1 lets a parser return the call directly.
  int Fail(const char* key, int row, int col) {
    m_loader.setResultBuffer(m_path, false, FormatLangText(key, row + 1, col));
    return -1;
  }
  int FailRow(const char* key, int row) {
    m_loader.setResultBuffer(m_path, false, FormatLangText(key, row + 1));
    return -1;
  }
  int FailFile(const char* key) {
    m_loader.setResultBuffer(m_path, false, GetLangText(key));
    return -1;
  }
  int FailNoGrid() { return FailFile("IDS_CReadExcelConfigure_str1"); }

 private:
  CKVLoadData& m_loader;
  std::string m_path;
  const CStdStringArray* m_grid;
};

// An empty text would be found in any cell, so a marker without text would turn each row into a
// heading; it matches nothing instead.
bool Contains(const std::string& cell, const std::string& text) {
  return !text.empty() && cell.find(text) != std::string::npos;
}

bool TooLong(const std::string& text, std::size_t max) { return Utf8Length(text) > max; }

// Whether the cell's leading integer lies beyond the int range (CellInt would clamp it).
bool CellIntOverflows(const std::string& text) {
  // strtoll leaves errno alone on success, so an old ERANGE has to be cleared first. 2147483648
  // fits the long long and is caught by the int bounds.
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max();
}

std::string TrimLeadingBlanks(const std::string& s) {
  std::size_t p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

// A scale is a power of ten in a 16-bit field, never 0.
bool ReadScale(const std::string& cell, std::int16_t& scale) {
  // Empty and non-numeric cells read as 0 and fail with it. Negative scales pass; values clamped
  // by CellInt still lie outside 16 bits and are refused.
  int v = CellInt(cell);
  if (v == 0 || v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    return false;
  scale = static_cast<std::int16_t>(v);
  return true;
}

}  // namespace

// Reads the leading integer and ignores the rest: "12abc" gives 12, an empty cell 0, "3000000000"
// 2147483647. Nothing is reported, so a caller for whom 0 or a clamped value matters has to test
// for it.
int CellInt(const std::string& text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double CellNumber(const std::string& text) {
  // strtod accepts "inf" and "nan" and overflows to infinity; these become 0, so callers get a
  // finite number.
  double v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// ---------------------------------------------------------------------------- MACHINE_LIST

int ParseMachineList(CKVLoadData& loader, int fileIndex) {
  Parse p(loader, fileIndex);
  if (!p.HasGrid()) return p.FailNoGrid();
  // Without a model nothing can be loaded; a list of headings only is as good as none.
  if (p.Rows() == 0) return p.FailFile(kErrNoModel);
  for (int r = 0; r < p.Rows(); ++r) {
    if (r >= MAX_MACHINE_LIST) return p.Fail(kErrTooMany, r, 0);
    if (!IsPlainName(p.Cell(0, r))) return p.Fail(kErrNotPlainName, r, 0);
    auto item = std::make_unique<tagMachineListItem>();
    item->model = p.Cell(0, r);
    // The order here is the column order: column 1 goes to the first pointer and column 14 to the
    // last, so a field inserted in the middle moves those after it to other columns.
    int* fields[] = {&item->ethModelIdRegister, &item->comModelIdRegister, &item->controlRegister,
                     &item->resultTextFamily,   &item->stateTextFamily,    &item->hiddenGroup,
                     &item->replyRegister,      &item->lockedResultCode,   &item->faultCodePara,
                     &item->faultRecordPara,    &item->faultRecordLength,  &item->commandMask,
                     &item->expectedModelId,    &item->passwordPara};
    for (int c = 1; c <= 14; ++c) {
      if (CellIntOverflows(p.Cell(c, r))) return p.Fail(kErrOutOfRange, r, c);
      *fields[c - 1] = CellInt(p.Cell(c, r));
    }
    item->noTableLanguages = p.Cell(15, r);
    // The list takes the item over only when its whole row has passed; on an earlier return the
    // unique_ptr frees it. Rows stored before a failure stay in the list.
    SetMachineListItem(r, item.release());
  }
  return 0;
}

// ---------------------------------------------------------------------------------- STATUS

int ParseStatusTable(CKVLoadData& loader, int fileIndex, tagStatusTable* table) {
  Parse p(loader, fileIndex);
  if (!p.HasGrid()) return p.FailNoGrid();
  for (int r = 0; r < p.Rows(); ++r) {
    if (r >= MAX_STATUS_ROWS) return p.Fail(kErrTooMany, r, 0);
    tagStatusRow& row = table->rows[static_cast<std::size_t>(r)];
    // Zero is refused as a register, and that covers empty and non-numeric cells too.
    if ((row.ethRegister = CellInt(p.Cell(1, r))) == 0) return p.Fail("IDS_CReadExcelConfigure_str28", r, 1);
    if ((row.comRegister = CellInt(p.Cell(2, r))) == 0) return p.Fail("IDS_CReadExcelConfigure_str29", r, 2);
    row.name = p.Cell(3, r);
    if (row.name.empty()) return p.Fail("IDS_CReadExcelConfigure_str2", r, 3);
    if (TooLong(row.name, STATUS_TEXT_MAX)) return p.Fail(kErrTooLong, r, 3);
    row.unit = p.Cell(4, r);
    if (row.unit.empty()) return p.Fail("IDS_CReadExcelConfigure_str6", r, 4);
    if (TooLong(row.unit, STATUS_TEXT_MAX)) return p.Fail(kErrTooLong, r, 4);
    if (!ReadScale(p.Cell(5, r), row.scale)) return p.Fail("IDS_CReadExcelConfigure_str19", r, 5);
    row.planPeriod = CellInt(p.Cell(6, r));
    row.planValue = static_cast<std::uint16_t>(CellInt(p.Cell(7, r)));
    row.recordFlag = static_cast<std::int16_t>(CellInt(p.Cell(8, r)));
    // Raised at the end of the row, so after a failure the count covers just the rows that passed.
    table->count = r + 1;
  }
  return 0;
}

// ----------------------------------------------------------------------------------- ALARM

int ParseAlarmTable(CKVLoadData& loader, int fileIndex, tagAlarmTable* table) {
  Parse p(loader, fileIndex);
  if (!p.HasGrid()) return p.FailNoGrid();
  // Adds a cell to one of the entry's long texts. The joined length is tested before anything is
  // appended, so a refused cell leaves the earlier content as it was.
  auto appendText = [&](std::string& to, int r, int col, const char* emptyKey) {
    const std::string& cell = p.Cell(col, r);
    if (cell.empty()) return p.Fail(emptyKey, r, col);
    if (TooLong(to, ALARM_TEXT_MAX) || Utf8Length(to) + Utf8Length(cell) > ALARM_TEXT_MAX)
      return p.Fail(kErrTooLong, r, col);
    to += cell;
    return 0;
  };
  for (int r = 0; r < p.Rows(); ++r) {
    if (r >= MAX_ALARM_ROWS) return p.Fail(kErrTooMany, r, 0);
    // A slash anywhere in column 0 marks a row that continues the alarm above; beyond that, only
    // its columns 3 and 4 are read.
    if (Contains(p.Cell(0, r), "/")) {
      if (table->count == 0) return p.Fail(kErrOrphanContinuation, r, 0);
      tagAlarmEntry& e = table->entries[static_cast<std::size_t>(table->count - 1)];
      if (appendText(e.text3, r, 3, "IDS_CReadExcelConfigure_str4") < 0) return -1;
      if (appendText(e.text4, r, 4, "IDS_CReadExcelConfigure_str5") < 0) return -1;
      continue;
    }
    // Entries are numbered by count, not by row: for the rows "100", "/", "101" the last is entry
    // 1 though r is 2. The count never exceeds r here, so the row limit bounds this index too.
    tagAlarmEntry& e = table->entries[static_cast<std::size_t>(table->count)];
    e = tagAlarmEntry{};
    e.code = CellInt(p.Cell(0, r));
    e.name = p.Cell(1, r);
    if (e.name.empty()) return p.Fail("IDS_CReadExcelConfigure_str2", r, 1);
    if (TooLong(e.name, ALARM_NAME_MAX)) return p.Fail(kErrTooLong, r, 1);
    if (p.Cell(2, r).empty()) return p.Fail("IDS_CReadExcelConfigure_str3", r, 2);
    // This text is cut to its limit, while the others are refused when too long.
    e.text2 = Utf8Prefix(p.Cell(2, r), ALARM_TEXT2_MAX);
    ++table->count;
    if (appendText(e.text3, r, 3, "IDS_CReadExcelConfigure_str4") < 0) return -1;
    if (appendText(e.text4, r, 4, "IDS_CReadExcelConfigure_str5") < 0) return -1;
  }
  return 0;
}

// --------------------------------------------------------------------------------- SIGNALS

namespace {

float CellFloat(const std::string& text) {
  double v = CellNumber(text);
  if (std::fabs(v) > std::numeric_limits<float>::max()) return 0.0f;
  return static_cast<float>(v);
}

// A list of parameter terms "Pgg.ii[*factor]" separated by single blanks; false when malformed
// or longer than the entry holds.
bool ParseSignalTerms(const std::string& cell, tagSignalEntry& e) {
  // With both codes accepted by ParseParaCode, "P01.02*0.5 P03.04" yields two terms, the first
  // with factor 0.5, the second with termHasFactor 0. Only a capital P opens the list.
  if (cell.empty() || cell[0] != 'P') return false;
  int n = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = cell.find(' ', start);
    std::string term = cell.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (n >= MAX_SIGNAL_TERMS) return false;
    std::size_t star = term.find('*');
    int code = ParseParaCode(term.substr(0, star));
    if (code == -1) return false;
    auto i = static_cast<std::size_t>(n);
    // The leading 1 says that a parameter code follows; ParseSignalTable stores constants with a 0
    // there.
    e.terms[i] = {1, code};
    e.termHasFactor[i] = star != std::string::npos ? 1 : 0;
    e.termFactor[i] = star != std::string::npos ? CellFloat(term.substr(star + 1)) : 0.0f;
    ++n;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Set only when the whole list is good, so a malformed one leaves the count as it was.
  e.termCount = n;
  return true;
}

}  // namespace

int ParseSignalTable(CKVLoadData& loader, int fileIndex, tagSignalTable* table) {
  Parse p(loader, fileIndex);
  if (!p.HasGrid()) return p.FailNoGrid();
  for (int r = 0; r < p.Rows(); ++r) {
    if (r >= MAX_SIGNALS) return p.Fail(kErrTooMany, r, 0);
    tagSignalEntry& e = table->entries[static_cast<std::size_t>(r)];
    e = tagSignalEntry{};
    e.value0 = CellInt(p.Cell(0, r));
    e.value1 = CellInt(p.Cell(1, r));
    e.name = p.Cell(2, r);
    if (e.name.empty()) return p.Fail("IDS_CReadExcelConfigure_str6", r, 2);
    if (TooLong(e.name, SIGNAL_NAME_MAX)) return p.Fail(kErrTooLong, r, 2);
    e.sign = static_cast<std::uint16_t>(CellInt(p.Cell(3, r)));
    e.radix = 10;
    e.value4 = static_cast<std::uint16_t>(CellInt(p.Cell(4, r)));
    e.unit = p.Cell(5, r);
    if (e.unit.empty()) return p.Fail("IDS_CReadExcelConfigure_str7", r, 5);
    // An empty unit cell is an error, so a signal without a unit carries the word NULL, which is
    // stored as a dash.
    if (e.unit == "NULL") e.unit.assign(1, '-');  // assign(1, ch): GCC 12 warns wrongly on a literal here under -O0 with sanitizers
    if (TooLong(e.unit, SIGNAL_UNIT_MAX)) return p.Fail(kErrTooLong, r, 5);
    e.scalingKind = CellInt(p.Cell(11, r));
    e.value6 = CellInt(p.Cell(6, r));
    e.value7 = CellInt(p.Cell(7, r));
    e.flag8 = CellInt(p.Cell(8, r));
    if (e.flag8 != 0) ++table->flaggedCount;
    if (p.Cell(9, r).empty()) return p.Fail("IDS_CReadExcelConfigure_str8", r, 9);
    e.paraCode = ParseParaCode(p.Cell(9, r));
    e.value10 = CellInt(p.Cell(10, r));
    if (e.scalingKind != 0) {
      const std::string& terms = p.Cell(12, r);
      if (terms.empty()) return p.Fail("IDS_CReadExcelConfigure_str9", r, 12);
      // Kinds 1 and 3 hold one constant, whose float bits are copied unchanged into the int: 1.0
      // is stored as 1065353216, and a reader has to copy the bits back. ParseSignalTerms, which
      // sets termCount, is not called for them. Other nonzero kinds hold a term list.
      if (e.scalingKind == 1 || e.scalingKind == 3) {
        float constant = CellFloat(terms);
        int bits;
        std::memcpy(&bits, &constant, sizeof bits);
        e.terms[0] = {0, bits};
      } else if (!ParseSignalTerms(terms, e)) {
        return p.Fail("IDS_CReadExcelConfigure_str10", r, 12);
      }
    }
    e.value13 = CellInt(p.Cell(13, r));
    if (p.Cell(14, r).empty()) return p.Fail("IDS_CReadExcelConfigure_str11", r, 14);
    table->count = r + 1;
  }
  return 0;
}

// -------------------------------------------------------------------------------- FUNCODE

namespace {

// Splits a parameter's option cells into options; a line ending in "/" continues with the
// next line, also across continuation rows.
class OptionSplitter {
 public:
  // Keeps a reference to the group and expects the entry to be in it already. One splitter serves
  // a parameter's first row and its continuation rows, since the unfinished line is kept here
  // between calls to Feed.
  OptionSplitter(tagFunGroup& group, int entry, int kind) : m_group(group), m_entry(entry), m_kind(kind) {}

  // 0, or the error key for the cell.
  const char* Feed(const std::string& cell) {
    std::size_t start = 0;
    while (start <= cell.size()) {
      std::size_t end = cell.find('\n', start);
      std::string line = cell.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // One past the size ends the loop after the last line. Empty lines are skipped below, so
      // Line can rely on there being a last character.
      start = end == std::string::npos ? cell.size() + 1 : end + 1;
      if (line.empty()) continue;
      if (const char* err = Line(std::move(line))) return err;
    }
    return nullptr;
  }

 private:
  const char* Line(std::string line) {
    // A continued line keeps the value read from its first part and is not searched for a number
    // again: "1:Long/" and then "name" become "1:Longname" with value 1.
    if (m_pending) {
      line = m_pendingText + line;
      m_pending = false;
    } else if (m_kind == 0) {
      // Kind 0 takes the value from the digits before the colon, plain or full-width; the number
      // stays part of the stored text. "3:Auto" has value 3.
      std::size_t d = 0;
      while (d < line.size() && line[d] >= '0' && line[d] <= '9') ++d;
      bool colon = d > 0 && (line.compare(d, 1, ":") == 0 || line.compare(d, 3, kFullWidthColon) == 0);
      if (!colon) return nullptr;  // not an option line: dropped
      // More than six digits become 100000 without conversion, which keeps strtol from overflowing
      // and still fails the test below.
      long v = d > 6 ? 100000 : std::strtol(line.substr(0, d).c_str(), nullptr, 10);
      if (v > std::numeric_limits<std::int16_t>::max()) return kErrOutOfRange;
      m_pendingValue = static_cast<std::int16_t>(v);
    } else {
      // In the other kinds no number is read: the first option gets 0 and later ones -1.
      m_pendingValue = m_group.entries[static_cast<std::size_t>(m_entry)].optionCount == 0 ? 0 : -1;
    }
    if (Utf8Length(line) > OPTION_TEXT_MAX + (line.back() == '/' ? 1 : 0)) return kErrTooLong;
    if (line.back() == '/') {
      line.pop_back();
      m_pendingText = std::move(line);
      m_pending = true;
      return nullptr;
    }
    if (AddFunOption(m_group, m_entry, line, m_pendingValue) < 0) return kErrTooMany;
    return nullptr;
  }

  tagFunGroup& m_group;
  int m_entry;
  int m_kind;
  bool m_pending = false;
  std::string m_pendingText;
  std::int16_t m_pendingValue = 0;
};

// A limit cell: a reference "P" + one or two hex digits + "." + index, or a number scaled to
// the raw value (by the scale's size). False for a malformed reference or a number out of -32768..65535.
enum class LimitError { None, BadReference, OutOfRange };

LimitError ParseLimit(const std::string& cell, int scale, int& value, int& byRef) {
  std::string text;
  for (char c : cell)
    if (c != ' ' && c != '\t') text += c;
  byRef = 0;
  if (!text.empty() && (text[0] == 'P' || text[0] == 'p')) {
    std::size_t p = text.find('P');
    if (p == std::string::npos) p = text.find('p');
    std::size_t d = p + 1, digits = 0;
    while (d + digits < text.size() && digits < 3 && HexDigitValue(text[d + digits]) >= 0) ++digits;
    if ((digits != 1 && digits != 2) || d + digits >= text.size() || text[d + digits] != '.')
      return LimitError::BadReference;
    int group = 0;
    // Hex here, unlike the weighting by ten in CodeInGroup: "P1A.05" gives group 26 and index 5,
    // and the value 26 * 65536 + 5 = 1703941.
    for (std::size_t k = 0; k < digits; ++k) group = group * 16 + HexDigitValue(text[d + k]);
    int index = CellInt(text.substr(d + digits + 1));
    if (index < 0 || index > 65535) return LimitError::BadReference;
    value = group * 65536 + index;
    byRef = 1;
    return LimitError::None;
  }
  // A negative scale only marks the code signed: the limits scale by its size, or a signed code's
  // minimum would come out above its maximum.
  const int factor = scale < 0 ? -scale : scale;
  // Scale 1 or -1 reads the leading integer, so "12.7" gives 12. Scale -100 with "50.00" gives
  // 5000. An empty cell gives 0, and the range below covers both signed and unsigned 16-bit
  // values.
  double v = factor == 1 ? static_cast<double>(CellInt(text)) : std::trunc(CellNumber(text) * factor);
  if (v < -32768 || v > 65535) return LimitError::OutOfRange;
  value = static_cast<int>(v);
  return LimitError::None;
}

// The code "Pgg.ii" must name the current group (only "P0.00" has a one-digit group).
bool CodeInGroup(const std::string& code, std::size_t dot, int group) {
  if (code == "P0.00") return HexDigitValue(code[dot - 1]) == group;
  if (dot < 2) return false;
  int hi = HexDigitValue(code[dot - 2]), lo = HexDigitValue(code[dot - 1]);
  // The digits are weighted by ten, as in the group heading, so "P12.03" belongs to group 12.
  return hi >= 0 && lo >= 0 && hi * 10 + lo == group;
}

}  // namespace

int ParseFunCodeTable(CKVLoadData& loader, int fileIndex, tagModelTables* block) {
  Parse p(loader, fileIndex);
  if (!p.HasGrid()) return p.FailNoGrid();
  const std::string groupMarker = GetLangText(FUNCODE_GROUP_MARKER_KEY);
  const std::string specialMarker = GetLangText(FUNCODE_SPECIAL_MARKER_KEY);
  int current = 0;
  // Set by the special heading and not cleared again: from then on codes go to the special group,
  // and a later group heading no longer redirects them.
  bool special = false;

  // The loop header has no step: each branch moves r itself, as a parameter can take several rows.
  for (int r = 0; r < p.Rows();) {
    const std::string& col0 = p.Cell(0, r);
    if (Contains(col0, groupMarker)) {
      const std::string& col1 = p.Cell(1, r);
      std::size_t at = col1.find('P');
      if (at == std::string::npos) at = col1.find('p');
      if (at == std::string::npos) return p.Fail("IDS_CReadExcelConfigure_str13", r, 1);
      auto digit = [&](std::size_t i) { return i < col1.size() ? HexDigitValue(col1[i]) : -1; };
      int group = digit(at + 1) * 10 + digit(at + 2);
      if (group < 0 || group >= FUN_GROUP_COUNT) return p.Fail("IDS_CReadExcelConfigure_str14", r, 1);
      // The name may stand in column 2 or, if that is empty, in column 3; a length error names the
      // column that was used.
      std::string name = p.Cell(2, r).empty() ? p.Cell(3, r) : p.Cell(2, r);
      if (name.empty()) return p.Fail("IDS_CReadExcelConfigure_str15", r, 2);
      if (TooLong(name, GROUP_NAME_MAX)) return p.Fail(kErrTooLong, r, p.Cell(2, r).empty() ? 3 : 2);
      current = group;
      block->groups[static_cast<std::size_t>(group)].name = name;
      ++r;
      continue;
    }
    if (Contains(col0, specialMarker)) {
      if (TooLong(col0, GROUP_NAME_MAX)) return p.Fail(kErrTooLong, r, 0);
      block->special.name = col0;
      special = true;
      ++r;
      continue;
    }

    const std::string& code = p.Cell(2, r);
    std::size_t dot = code.find('.');
    if (dot == std::string::npos || (!special && !CodeInGroup(code, dot, current)))
      return p.Fail("IDS_CReadExcelConfigure_str17", r, 2);
    tagFunCodeFields f;
    f.index = CellInt(code.substr(dot + 1));
    f.ethRegister = CellInt(p.Cell(0, r));
    f.comRegister = CellInt(p.Cell(1, r));
    f.name = p.Cell(3, r);
    if (f.name.empty()) return p.Fail("IDS_CReadExcelConfigure_str18", r, 3);
    if (TooLong(f.name, FUNCODE_NAME_MAX)) return p.Fail(kErrTooLong, r, 3);
    if (!ReadScale(p.Cell(5, r), f.scale)) return p.Fail("IDS_CReadExcelConfigure_str19", r, 5);
    f.defaultText = p.Cell(4, r);
    if (TooLong(f.defaultText, FUNCODE_DEFAULT_MAX)) return p.Fail(kErrTooLong, r, 4);
    f.unit = p.Cell(10, r);
    if (TooLong(f.unit, FUNCODE_LIMIT_MAX)) return p.Fail(kErrTooLong, r, 10);
    f.attribute = CellInt(p.Cell(6, r));
    if (f.attribute < 0 || f.attribute > 2) return p.Fail("IDS_CReadExcelConfigure_str20", r, 6);
    f.minText = TrimLeadingBlanks(p.Cell(8, r));
    if (TooLong(f.minText, FUNCODE_LIMIT_MAX)) return p.Fail(kErrTooLong, r, 8);
    f.maxText = p.Cell(9, r);
    if (TooLong(f.maxText, FUNCODE_LIMIT_MAX)) return p.Fail(kErrTooLong, r, 9);
    f.kind = CellInt(p.Cell(7, r));
    if (f.kind < 0 || f.kind > 3) return p.Fail("IDS_CReadExcelConfigure_str21", r, 7);
    f.batchMode = f.kind == 3 ? 2 : 0;
    // Held in locals until AddFunCode has made the entry, so a bad limit adds nothing to the
    // group.
    int minimum = 0, minRef = 0, maximum = 0, maxRef = 0;
    switch (ParseLimit(p.Cell(8, r), f.scale, minimum, minRef)) {
      case LimitError::BadReference: return p.Fail("IDS_CReadExcelConfigure_str22", r, 8);
      case LimitError::OutOfRange: return p.Fail("IDS_CReadExcelConfigure_str23", r, 8);
      case LimitError::None: break;
    }
    switch (ParseLimit(p.Cell(9, r), f.scale, maximum, maxRef)) {
      case LimitError::BadReference: return p.Fail("IDS_CReadExcelConfigure_str24", r, 9);
      case LimitError::OutOfRange: return p.Fail("IDS_CReadExcelConfigure_str25", r, 9);
      case LimitError::None: break;
    }
    if (p.Cell(11, r).empty()) return p.Fail("IDS_CReadExcelConfigure_str26", r, 11);

    tagFunGroup& group = special ? block->special : block->groups[static_cast<std::size_t>(current)];
    if (AddFunCode(group, f) < 0) return p.FailRow("IDS_CReadExcelConfigure_str27", r);
    int entry = group.count - 1;
    tagFunCode& e = group.entries[static_cast<std::size_t>(entry)];
    e.minimum = minimum;
    e.minByRef = minRef;
    e.maximum = maximum;
    e.maxByRef = maxRef;

    OptionSplitter options(group, entry, f.kind);
    if (const char* err = options.Feed(p.Cell(11, r))) return p.Fail(err, r, 11);
    ++r;
    // Continuation rows have a slash in column 0 and supply only column 11. The loop stops at the
    // first other row, which the outer loop then reads as a heading or a new parameter.
    while (r < p.Rows() && Contains(p.Cell(0, r), "/")) {
      if (p.Cell(11, r).empty()) return p.Fail("IDS_CReadExcelConfigure_str26", r, 11);
      if (const char* err = options.Feed(p.Cell(11, r))) return p.Fail(err, r, 11);
      ++r;
    }
  }
  return 0;
}
