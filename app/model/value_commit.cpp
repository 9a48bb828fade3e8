/*
 * Turns edited text into a parameter's 16-bit raw value and stores it in the drive.
 * CommitValueText checks the text first; a check marked as by reference is handed to the drive's
 * WriteWithRefLimits, otherwise ApplyValueText stores the value, records the change and marks it
 * on the open pages. Both rely on MakeValueForm, which settles the text to show and computes the
 * raw value from that text, so the two agree.
 */
#include "app/model/value_commit.h"

#include "app/model/drive_messages.h"
#include "app/model/machine.h"
#include "app/model/machine_list.h"
#include "app/model/modify_records.h"
#include "app/model/param_values.h"
#include "app/model/view_services.h"
#include "platform/clock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits, and an optional point with digits after it: nothing else.
bool IsNumberText(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const std::size_t first = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  // "12." passes and ".5" does not: a digit must come before the point.
  if (i == first) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
  }
  return i == s.size();
}

// value rounded to the nearest whole number (halves away from zero), kept as its low 16 bits.
std::uint16_t LowWord(double value) {
  if (!std::isfinite(value)) return 0;
  // Clamped first, as casting a double beyond the integer's range is undefined. Negative values
  // wrap to two's complement: -2.5 rounds to -3 and gives 0xFFFD.
  const double r = std::fmax(std::fmin(std::round(value), 9.0e18), -9.0e18);
  return static_cast<std::uint16_t>(static_cast<unsigned long long>(static_cast<long long>(r)) & 0xFFFFu);
}

std::uint16_t HexRaw(std::string_view s) {
  s = Trimmed(s);
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  s = Trimmed(s);
  std::uint32_t v = 0;
  for (char c : s) {
    const int d = HexDigitValue(c);
    if (d < 0) break;
    // Higher digits fall away as more are read: 0x12345 returns 0x2345.
    v = (v << 4 | static_cast<std::uint32_t>(d)) & 0xFFFFFu;
  }
  return static_cast<std::uint16_t>(v & 0xFFFFu);
}

int OptionNumber(std::string_view s) {
  const int n = ParseLeadingNumber(s);
  if (n >= 0) return n;
  s = Trimmed(s);
  return !s.empty() && IsDigit(s.front()) ? TextToInt(s) : -1;
}

const tagFunCode* EntryOf(const CMachine* drive, int group, int index) {
  return drive ? ParaEntryOf(*drive, group, index) : nullptr;
}

// Posts the invalid-value message when there is a drive and returns a default outcome, so callers
// can report and leave in one statement.
tagCommitOutcome Invalid(const tagValueCommit& c) {
  if (c.drive) PostDriveMessage(c.drive, WM_DRIVE_MESSAGE, InvalidValueLParam(c.group, c.index));
  return {};
}

}  // namespace

std::string FormatTimeStamp(std::int64_t epochMs) {
  const std::time_t t = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char buf[128];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buf, n);
}

std::string FormatTimeStamp() { return FormatTimeStamp(platform::WallEpochMs()); }

// The kind picks the reading: option number, hex, or decimal times the scale's magnitude. With
// scale 10, "-12.5" becomes -125, stored as 0xFF83. An option text without a number gives 0.
std::uint16_t RawFromValueText(const tagFunCode& code, const std::string& text) {
  switch (code.kind) {
    case 0: {
      const int n = OptionNumber(text);
      return static_cast<std::uint16_t>(n < 0 ? 0 : n);
    }
    case 2:
      return HexRaw(text);
    default:
      return LowWord(TextToDouble(text) * std::abs(static_cast<int>(code.scale)));
  }
}

tagValueForm MakeValueForm(const tagFunCode& code, const std::string& text) {
  tagValueForm form;
  const std::string_view t = Trimmed(text);
  if (t.empty()) return form;
  switch (code.kind) {
    case 0:
      if (OptionNumber(text) < 0) return form;
      form.text = text;
      break;
    case 2: {
      std::string_view digits = t;
      if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
      digits = Trimmed(digits);
      if (digits.empty()) return form;
      // HexRaw would stop at the first character that is no hex digit and keep what came before;
      // here such text is refused whole.
      for (char ch : digits)
        if (HexDigitValue(ch) < 0) return form;
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(HexRaw(t)));
      form.text = buf;
      break;
    }
    default: {
      const int magnitude = std::abs(static_cast<int>(code.scale));
      const double value = TextToDouble(t);
      if (magnitude <= 1) {
        // Shown and recorded is the number written, never a text it was read out of.
        if (!IsNumberText(t)) return form;
        form.text = std::to_string(static_cast<long long>(std::fmax(std::fmin(std::round(value), 9.0e18), -9.0e18)));
      } else {
        char buf[64];
        // to_chars writes a point in any locale; a result longer than the buffer makes the text
        // invalid.
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, ScaleDecimals(code.scale));
        if (r.ec != std::errc()) return form;
        form.text.assign(buf, r.ptr);
      }
      break;
    }
  }
  // Read from the settled text, not the typed one: "7.6" at scale 1 shows "8" and gives raw 8.
  form.raw = RawFromValueText(code, form.text);
  form.valid = true;
  return form;
}

tagCommitOutcome CommitValueText(const tagValueCommit& c) {
  const tagFunCode* code = EntryOf(c.drive, c.group, c.index);
  if (!code) return Invalid(c);
  tagLimitValue check =
      CheckParaValue(c.group, c.newText, c.drive->GetModelName(), c.drive->GetVersion(), -1, c.index);
  if (!check.valid || !MakeValueForm(*code, c.newText).valid) return Invalid(c);
  if (check.byReference) {
    // The old text travels with the check, since this path returns with nothing stored or recorded
    // here; shownText and raw keep their defaults.
    check.oldText = c.oldText;
    c.drive->WriteWithRefLimits(check);
    tagCommitOutcome out;
    out.result = enCommitResult::ByReference;
    return out;
  }
  return ApplyValueText(c);
}

// Makes no limit check of its own, so the caller must have settled the limits before.
tagCommitOutcome ApplyValueText(const tagValueCommit& c) {
  const tagFunCode* code = EntryOf(c.drive, c.group, c.index);
  if (!code) return Invalid(c);
  const tagValueForm form = MakeValueForm(*code, c.newText);
  if (!form.valid) return Invalid(c);
  tagCommitOutcome out;
  out.shownText = form.text;
  out.raw = form.raw;
  // The settled text is compared, so retyping the old value in another form writes and records
  // nothing.
  if (form.text == c.oldText) {
    out.result = enCommitResult::Unchanged;
    return out;
  }
  const std::string time = FormatTimeStamp();
  // Stored first, then recorded: when the record fails, the stored value is restored and the
  // invalid-value message posted. The outcome still carries the refused text and raw value.
  c.drive->StoreParaValue(c.group, c.index, form.raw);
  if (RecordModification(c.drive, {FormatParaCode(c.group, c.index), form.text, c.oldText, time}) < 0) {
    c.drive->RestoreStoredValue(c.group, c.index);
    Invalid(c);
    out.result = enCommitResult::Refused;
    return out;
  }
  MarkValueModified(c.drive, c.group, c.index);
  out.result = enCommitResult::Committed;
  return out;
}

void MarkValueModified(const CMachine* drive, int group, int index) {
  // A change to a drive other than the current one marks nothing, and each page below may be
  // absent.
  if (!drive || drive != g_pCurMachine) return;
  if (g_pAllParaTabPane) {
    if (IFormViewMould* page = g_pAllParaTabPane->GetGroupPage(group)) page->MarkValueModified(index);
  }
  if (g_pFormviewParaEdit) g_pFormviewParaEdit->MarkValueModified(group, index);
  if (g_pFormViewSelectPara) g_pFormViewSelectPara->MarkValueModified(group, index);
}
