#include "app/model/para_search.h"

#include <algorithm>
#include <cctype>

namespace {

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string PadTwo(const std::string& digits) { return digits.size() < 2 ? "0" + digits : digits; }

bool Contains(const std::string& text, const std::string& key) { return text.find(key) != std::string::npos; }

// The walk of one search: the groups from the first on, downward each group's heading and then
// its codes, upward its codes from the last and then its heading. A repeated search finds only
// rows after the focused row in that walk (the passed flag); upward, once past the focused row,
// the walk turns back to earlier groups.
class CSearchWalk {
 public:
  CSearchWalk(const std::vector<tagSearchGroupRow>& rows, tagSearchPos focus, const std::string& key, bool up,
              bool repeated)
      : m_rows(rows), m_focus(focus), m_key(key), m_up(up), m_repeated(repeated) {}

  tagSearchResult Run() {
    int g = 0;
    while (g >= 0 && g < static_cast<int>(m_rows.size())) {
      if (m_up && m_focus == tagSearchPos{0, -1}) return {-1, "IDS_CFormviewParaEdit_str3", false, {}};
      // Upward a group's rows are met from its last code to its heading, as they stand on screen.
      if (!m_up && TestGroupRow(g)) return Found({g, -1});
      const int n = static_cast<int>(m_rows[static_cast<std::size_t>(g)].codes.size());
      for (int k = 0; k < n; ++k) {
        const int code = m_up ? n - 1 - k : k;
        if (TestCodeRow(g, code)) return Found({g, code});
      }
      if (m_up && TestGroupRow(g)) return Found({g, -1});
      g += m_up && m_passed ? -1 : 1;
    }
    return {0, "IDS_CFormviewParaEdit_str3", false, {}};
  }

 private:
  bool TestGroupRow(int g) {
    const bool match = Contains(m_rows[static_cast<std::size_t>(g)].heading, m_key);
    if (!m_repeated) return match;
    const bool found = match && m_passed;
    if (m_focus == tagSearchPos{g, -1}) m_passed = true;
    return found;
  }

  bool TestCodeRow(int g, int code) {
    const tagSearchCodeRow& row = m_rows[static_cast<std::size_t>(g)].codes[static_cast<std::size_t>(code)];
    const bool match = Contains(row.name, m_key) || Contains(row.code, m_key);
    if (!m_repeated) return match;
    if (!m_passed) {
      if (m_focus == tagSearchPos{g, code}) m_passed = true;
      return false;
    }
    return match;
  }

  tagSearchResult Found(tagSearchPos pos) const { return {0, nullptr, true, pos}; }

  const std::vector<tagSearchGroupRow>& m_rows;
  const tagSearchPos m_focus;
  const std::string& m_key;
  const bool m_up;
  const bool m_repeated;
  bool m_passed = false;
};

}  // namespace

bool NormaliseSearchKey(const std::string& typed, std::string& key) {
  if (typed.empty() || (typed[0] != 'p' && typed[0] != 'P')) {
    key = typed;
    return true;
  }
  const std::size_t point = typed.find('.');
  if (point == std::string::npos) {
    key = typed;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
  }
  const std::string group = typed.substr(1, point - 1);
  const std::string index = typed.substr(point + 1);
  if (group.empty() || group.size() > 2 || !AllDigits(group) || index.empty() || index.size() > 2 ||
      !AllDigits(index))
    return false;
  key = "P" + PadTwo(group) + "." + PadTwo(index);
  return true;
}

tagSearchResult FindParamCode(const std::vector<tagSearchGroupRow>& rows, tagSearchPos focus,
                              const std::string& typed, bool up, std::string& lastKey) {
  std::string key;
  if (!NormaliseSearchKey(typed, key)) return {-1, "IDS_CFormviewParaEdit_str1", false, {}};
  if (key.empty()) return {-1, "IDS_CFormviewParaEdit_str2", false, {}};
  if (rows.empty()) return {0, "IDS_CFormviewParaEdit_str3", false, {}};
  if (focus.group < 0) focus = {0, -1};
  const tagSearchResult result = CSearchWalk(rows, focus, key, up, key == lastKey).Run();
  if (result.found) lastKey = key;
  return result;
}
