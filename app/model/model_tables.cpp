/*
 * Owns the model list and the table blocks, and checks typed values against them. A block is
 * created by GetModelTables, filled through AddFunCode and then AddFunOption, and later found by
 * exact model and version. Entries, blocks and option lists are plain heap objects, so removal has
 * to go through ReleaseMachineConfig or FreeAllModelTables. CheckParaValue finds the parameter's
 * entry and picks the check by its kind.
 */
#include "app/model/model_tables.h"

#include "app/model/param_values.h"

#include <cctype>
#include <climits>
#include <cstdlib>

std::array<tagMachineListItem*, MAX_MACHINE_LIST> g_MachineList{};
std::list<tagMachineConfig*> g_MachineConfigList;

namespace {

// Frees the blocks and the model list when the process ends (after every drive object).
struct TablesAtExit {
  // Defined after the two globals in the same source file, so it is destroyed before them and
  // still finds the list and the array alive.
  ~TablesAtExit() { FreeAllModelTables(); }
} g_tablesAtExit;

// Visits all FUN_GROUP_SIZE entries, not just those below count, and resets each list's head and
// length, so a second call finds nothing to free.
void FreeOptions(tagFunGroup& group) {
  for (int i = 0; i < FUN_GROUP_SIZE; ++i) {
    tagFunCode& e = group.entries[static_cast<std::size_t>(i)];
    tagFunOption* node = e.options;
    for (int n = 0; node && n < e.optionCount; ++n) {
      tagFunOption* next = node->next;
      delete node;
      node = next;
    }
    e.options = nullptr;
    e.optionCount = 0;
  }
  group.count = 0;
}

bool StartsWithP(const std::string& text) { return !text.empty() && text[0] == 'P'; }

}  // namespace

tagMachineListItem* FindMachineListItem(const std::string& model) {
  for (tagMachineListItem* item : g_MachineList)
    if (item && item->model == model) return item;
  return nullptr;
}

void SetMachineListItem(int slot, tagMachineListItem* item) {
  if (slot < 0 || slot >= MAX_MACHINE_LIST) {
    // Ownership passes to this function even when the slot is refused, so the row is freed here.
    delete item;
    return;
  }
  delete g_MachineList[static_cast<std::size_t>(slot)];
  g_MachineList[static_cast<std::size_t>(slot)] = item;
}

tagModelTables* FindModelTables(const std::string& model, const std::string& version) {
  for (tagMachineConfig* c : g_MachineConfigList)
    if (c->model == model && c->version == version) return c->tables;
  return nullptr;
}

// An existing block is returned without looking at the model list. The block lives on the heap, so
// its address stays valid while other entries are added or removed, until its own entry is
// released.
tagModelTables* GetModelTables(const std::string& model, const std::string& version) {
  if (tagModelTables* found = FindModelTables(model, version)) return found;
  if (!FindMachineListItem(model)) return nullptr;
  auto* config = new tagMachineConfig;
  config->tables = new tagModelTables();
  config->model = model;
  config->version = version;
  g_MachineConfigList.push_back(config);
  return config->tables;
}

void FreeModelTables(tagModelTables* block, bool ownsTables) {
  if (!block) return;
  if (ownsTables) {
    delete block->status;
    delete block->alarms;
    delete block->comSignals;
    delete block->ethSignals;
  }
  // Cleared in both cases: a variant block only lets go of the shared tables, while the base block
  // has just deleted them.
  block->status = nullptr;
  block->alarms = nullptr;
  block->comSignals = nullptr;
  block->ethSignals = nullptr;
  FreeOptions(block->special);
  for (tagFunGroup& g : block->groups) FreeOptions(g);
  block->loaded = 0;
}

std::list<tagMachineConfig*>::iterator ReleaseMachineConfig(std::list<tagMachineConfig*>::iterator it) {
  tagMachineConfig* c = *it;
  // The empty version marks the base block, the owner of the four shared tables. Variants never
  // read through these pointers here, so base and variants may be released in either order.
  FreeModelTables(c->tables, c->version.empty());
  delete c->tables;
  delete c;
  return g_MachineConfigList.erase(it);
}

void FreeAllModelTables() {
  for (auto it = g_MachineConfigList.begin(); it != g_MachineConfigList.end();) it = ReleaseMachineConfig(it);
  for (tagMachineListItem*& item : g_MachineList) {
    delete item;
    item = nullptr;
  }
}

int AddFunCode(tagFunGroup& group, const tagFunCodeFields& f) {
  if (group.count >= FUN_GROUP_SIZE || f.name.empty()) return -1;
  tagFunCode& e = group.entries[group.count];
  // Resets fields the caller does not supply, such as the option list and the limit references;
  // count rises only once the entry is filled.
  e = tagFunCode{};
  e.comRegister = f.comRegister;
  e.ethRegister = f.ethRegister;
  e.index = f.index;
  e.name = f.name;
  e.defaultText = f.defaultText;
  e.minText = f.minText;
  e.maxText = f.maxText;
  e.unit = f.unit;
  e.scale = f.scale;
  e.attribute = f.attribute;
  e.batchMode = f.batchMode;
  e.kind = f.kind;
  ++group.count;
  return 0;
}

int AddFunOption(tagFunGroup& group, int entry, const std::string& text, std::int16_t value) {
  if (entry < 0 || entry >= group.count) return -1;
  tagFunCode& e = group.entries[static_cast<std::size_t>(entry)];
  // The count is an 8-bit field: a 256th option would wrap it to 0, and FreeOptions, which walks
  // by that count, would miss the list.
  if (e.optionCount >= MAX_FUN_OPTIONS) return -1;
  auto* node = new tagFunOption{text, nullptr, value};
  if (!e.options) {
    e.options = node;
  } else {
    tagFunOption* tail = e.options;
    while (tail->next) tail = tail->next;
    tail->next = node;
  }
  return ++e.optionCount;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Drops everything up to the first 'P' before the dot, so "3.12" reads like "P03.12": group 3,
// index 12, result 3 * 65536 + 12 = 196620. Both parts must start with a digit; strtol then
// ignores whatever follows the digits.
int ParseParaCode(const std::string& text) {
  std::size_t dot = text.find('.');
  if (text.empty() || dot == std::string::npos) return -1;
  std::string groupPart = text.substr(0, dot);
  std::size_t p = groupPart.find('P');
  if (p != std::string::npos) groupPart.erase(0, p + 1);
  std::string indexPart = text.substr(dot + 1);
  auto leadingDigits = [](const std::string& s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); };
  if (!leadingDigits(groupPart) || !leadingDigits(indexPart)) return -1;
  long group = std::strtol(groupPart.c_str(), nullptr, 10);
  long index = std::strtol(indexPart.c_str(), nullptr, 10);
  // The largest accepted pair gives 32767 * 65536 + 65535 = 2147483647, which still fits a 32-bit
  // int.
  if (group > 32767 || index > 65535) return -1;
  return static_cast<int>(group * 65536 + index);
}

namespace {

// A non-negative group and index take precedence and the register is then ignored. Otherwise the
// special group is searched by its serial register, comRegister.
const tagFunCode* FindCheckedEntry(const tagModelTables* block, int group, int index, int reg) {
  if (!block) return nullptr;
  if (group >= 0 && index >= 0) {
    if (group >= FUN_GROUP_COUNT) return nullptr;
    const tagFunGroup& g = block->groups[static_cast<std::size_t>(group)];
    if (index >= g.count) return nullptr;
    return &g.entries[static_cast<std::size_t>(index)];
  }
  if (reg < 0) return nullptr;
  for (int i = 0; i < block->special.count; ++i)
    if (block->special.entries[static_cast<std::size_t>(i)].comRegister == reg)
      return &block->special.entries[static_cast<std::size_t>(i)];
  return nullptr;
}

// Needs the 0x prefix in either case and allows blanks after it. The limits are decimal texts:
// "0x1F" becomes 31 and passes a maximum of "31". A limit starting with 'P' names another
// parameter; it is not compared, only flagged in byReference for the caller.
bool CheckHex(const tagFunCode& e, std::string text, tagLimitValue& r) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (text.rfind("0X", 0) != 0) return false;
  std::size_t p = 2;
  while (p < text.size() && text[p] == ' ') ++p;
  long long value = 0;
  for (; p < text.size(); ++p) {
    int d = HexDigitValue(text[p]);
    if (d < 0) return false;
    // Saturates instead of overflowing, so a very long digit string still compares as too large.
    value = value > (LLONG_MAX >> 4) ? LLONG_MAX : value * 16 + d;
  }
  r.minText = e.minText;
  r.maxText = e.maxText;
  if (StartsWithP(e.minText)) r.byReference = 1;
  else if (value < std::strtoll(e.minText.c_str(), nullptr, 10)) return false;
  if (StartsWithP(e.maxText)) r.byReference = 1;
  else if (value > std::strtoll(e.maxText.c_str(), nullptr, 10)) return false;
  return true;
}

bool CheckDecimal(const tagFunCode& e, const std::string& text, tagLimitValue& r) {
  std::size_t minus = 0, points = 0;
  for (char c : text) {
    minus += c == '-';
    points += c == '.';
  }
  if (minus > 1 || points > 1 || text.rfind(".", 0) == 0 || text.rfind("-.", 0) == 0) return false;
  // Read as the commit reads it, with a point whatever locale the user interface set.
  const double value = TextToDouble(text);
  r.minText = e.minText;
  r.maxText = e.maxText;
  if (StartsWithP(e.minText)) r.byReference = 1;
  else if (value < TextToDouble(e.minText)) return false;
  if (StartsWithP(e.maxText)) r.byReference = 1;
  else if (value > TextToDouble(e.maxText)) return false;
  return true;
}

}  // namespace

// An unknown model, version or parameter leaves valid at 0 and the limit texts empty. Kind 0
// accepts every text and leaves the limit texts empty too. When byReference is set, valid covers
// only the limits given as numbers.
tagLimitValue CheckParaValue(int group, const std::string& valueText, const std::string& model,
                             const std::string& version, int reg, int index) {
  tagLimitValue r;
  r.group = group;
  r.index = index;
  if (reg >= 0) r.reg = reg;
  r.newText = valueText;
  const tagFunCode* e = FindCheckedEntry(FindModelTables(model, version), group, index, reg);
  if (!e) return r;
  bool ok;
  switch (e->kind) {
    case 0:
      ok = true;
      break;
    case 2:
      ok = CheckHex(*e, valueText, r);
      break;
    default:
      ok = CheckDecimal(*e, valueText, r);
      break;
  }
  r.valid = ok ? 1 : 0;
  return r;
}
