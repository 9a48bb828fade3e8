// The data set shipped beside the program: it must load in every language without a single
// failed file, and every model's tables must hold together.
#include "app/model/language_text.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The identities the drive search reads (registers 0x2103, 0x3016 serial / 0x1002 Ethernet,
// 0x1006) and names.
const std::map<std::string, int> kSearchIdentity = {{"TLK150", 1},   {"TLK170A", 2}, {"TLK195", 6},  {"TLK150A", 7},
                                                    {"TLK150ARECTIFIER", 8}, {"ZQ5500", 200}, {"TLS150", 257},
                                                    {"ZQ45", 265},   {"ZQ350", 266}, {"ZQ150", 267}, {"ZQ250", 268},
                                                    {"ZQ15", 269},   {"ZQ850RECTIFIER", 270}, {"ZQ850", 271},
                                                    {"ZQ3500", 272}, {"TLM150A", 514}};

// Loads the shipped data in one language, the test parameter, from a private copy in the temp
// folder. The copy matters because SelectLanguage writes the chosen code back to setting.ini,
// which would otherwise change the shipped file.
class ShippedDataTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Process id and language keep runs that overlap from sharing a folder; whatever an earlier
    // run left under the same name is removed next.
    dir = fs::temp_directory_path() / ("kv_shipped_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* part : {"Database", "Language", "setting.ini"})
      fs::copy(ShippedDataDir() / part, dir / part, fs::copy_options::recursive);
    // Must come before the loaders, which find their files through the application folder.
    SetAppFolder(dir.string());
    ASSERT_TRUE(LoadLanguageList().empty());
    SelectLanguage(GetParam());
    ASSERT_NE(g_pCurLanguage, nullptr);
    // SelectLanguage falls back to the first entry for an unlisted code, so without this check a
    // missing DE would quietly test EN twice.
    ASSERT_EQ(g_pCurLanguage->index, GetParam());
    LoadSettings();
  }
  void TearDown() override {
    // The tables and the language list are global, so they are freed here to let the next language
    // start from nothing.
    FreeAllModelTables();
    FreeLanguageList();
    fs::remove_all(dir);
  }
  fs::path dir;
};

// Finds a parameter by group and index, or gives null when either is out of range. The pointer
// leads into the tables, so it is good only as long as they are.
const tagFunCode* Para(const tagModelTables* b, int group, int index) {
  if (group < 0 || group >= FUN_GROUP_COUNT || index < 0) return nullptr;
  const tagFunGroup& g = b->groups[static_cast<std::size_t>(group)];
  return index < g.count ? &g.entries[static_cast<std::size_t>(index)] : nullptr;
}
// A code holds the group above bit 16 and the index below: 0x70000 is P07.00. A code of -1 gives
// group -1 and therefore null.
const tagFunCode* ParaByCode(const tagModelTables* b, int code) { return Para(b, code >> 16, code & 0xFFFF); }
// A register holds the group in the high byte and the index in the low one: 0x1002 is group 16,
// index 2.
const tagFunCode* ParaByRegister(const tagModelTables* b, int reg) { return Para(b, reg >> 8, reg & 0xFF); }

// True when the line starts with the value and a colon, plain or full-width. For value 1, "1:On"
// passes and "10:On" does not, since a 0 follows the 1. The first comparison also guards the
// second: it fails for a text shorter than the digits, where comparing past the end would throw.
bool IsOptionLine(const std::string& text, int value) {
  std::string digits = std::to_string(value);
  return text.compare(0, digits.size(), digits) == 0 &&
         (text.compare(digits.size(), 1, ":") == 0 || text.compare(digits.size(), 3, "\xEF\xBC\x9A") == 0);
}

void CheckParameters(const std::string& what, const tagModelTables* b) {
  for (int g = 0; g < FUN_GROUP_COUNT; ++g) {
    const tagFunGroup& group = b->groups[static_cast<std::size_t>(g)];
    if (group.count) {
      EXPECT_FALSE(group.name.empty()) << what << " P" << g;
    }
    for (int i = 0; i < group.count; ++i) {
      const tagFunCode& e = group.entries[static_cast<std::size_t>(i)];
      std::string at = what + " P" + std::to_string(g) + "." + std::to_string(i);
      EXPECT_EQ(e.index, i) << at;
      // The register follows from the position, the same for both links: P07.01 must be 0x0701.
      // ParaByRegister relies on this rule.
      EXPECT_EQ(e.ethRegister, g << 8 | i) << at;
      EXPECT_EQ(e.comRegister, g << 8 | i) << at;
      EXPECT_FALSE(e.defaultText.empty()) << at;
      // With the by-reference flag set, the limit is the packed code of another parameter, not a
      // number, so that parameter has to exist.
      if (e.minByRef) {
        EXPECT_NE(ParaByCode(b, e.minimum), nullptr) << at << " minimum " << e.minText;
      }
      if (e.maxByRef) {
        EXPECT_NE(ParaByCode(b, e.maximum), nullptr) << at << " maximum " << e.maxText;
      }
      EXPECT_GE(e.optionCount, 1) << at;
      int n = 0;
      // Walks the linked options to the null at the end; the number of nodes must agree with the
      // stored count.
      for (const tagFunOption* o = e.options; o; o = o->next, ++n) {
        if (e.kind == 0) {
          EXPECT_TRUE(IsOptionLine(o->text, o->value)) << at << " " << o->text;
        }
      }
      EXPECT_EQ(n, e.optionCount) << at;
      // With minimum 0 and maximum 2 there must be at least three options, and with 1 and 3 as
      // well. Limits by reference are left out, since a code cannot be compared with a count.
      if (e.kind == 0 && !e.minByRef && !e.maxByRef) {
        // The limits of an option code span its options.
        EXPECT_LE(e.maximum, e.optionCount - 1 + e.minimum) << at;
      }
    }
  }
}

// Splits the rows into blocks of equal plan number, once for Ethernet and once for serial, and
// checks each block when it ends. Within a block the registers must run on without a gap.
void CheckStatus(const std::string& what, const tagModelTables* b) {
  const tagStatusTable* s = b->status;
  ASSERT_NE(s, nullptr) << what;
  ASSERT_GT(s->count, 0) << what;
  for (bool serial : {false, true}) {
    int first = 0;
    // Runs one step past the last row, so that the final block is closed and checked like the
    // others.
    for (int r = 1; r <= s->count; ++r) {
      // One number carries both plans: the last decimal digit is the serial block and the rest the
      // Ethernet block, so 21 means Ethernet block 2 and serial block 1.
      auto block = [&](int row) {
        int plan = s->rows[static_cast<std::size_t>(row)].planValue;
        return serial ? plan % 10 : plan / 10;
      };
      auto reg = [&](int row) {
        const tagStatusRow& x = s->rows[static_cast<std::size_t>(row)];
        return serial ? x.comRegister : x.ethRegister;
      };
      // The bound is tested first, so the extra step at the end reads no row.
      if (r < s->count && block(r) == block(first)) {
        EXPECT_EQ(reg(r), reg(first) + (r - first)) << what << " STATUS row " << r;
        continue;
      }
      int rows = r - first;
      EXPECT_LE(rows, serial ? 16 : 100) << what << " STATUS block from row " << first;
      // The period is taken from the block's first row alone and is split between the links in the
      // same way as the plan.
      int period = s->rows[static_cast<std::size_t>(first)].planPeriod;
      int code = serial ? period % 10 : period / 10;
      EXPECT_TRUE(code >= 1 && code <= 7) << what << " STATUS period of row " << first;
      first = r;
    }
    // A status register must not also be a parameter's register, on either link.
    for (int r = 0; r < s->count; ++r) {
      const tagStatusRow& x = s->rows[static_cast<std::size_t>(r)];
      EXPECT_EQ(ParaByRegister(b, serial ? x.comRegister : x.ethRegister), nullptr) << what << " STATUS row " << r;
    }
  }
}

void CheckAlarms(const std::string& what, const tagModelTables* b) {
  ASSERT_NE(b->alarms, nullptr) << what;
  ASSERT_GT(b->alarms->count, 0) << what;
  // Codes run from 1 without gaps, so code n sits at entry n - 1.
  for (int i = 0; i < b->alarms->count; ++i) EXPECT_EQ(b->alarms->entries[static_cast<std::size_t>(i)].code, i + 1) << what;
}

void CheckSignals(const std::string& what, const tagModelTables* b, const tagSignalTable* t, bool eth) {
  ASSERT_NE(t, nullptr) << what;
  ASSERT_GT(t->count, 0) << what;
  int first = t->entries[0].value0;
  // An unflagged signal takes one number and a group of 17 flagged ones shares one. With 40
  // signals, 34 of them flagged, the span is 6 + 2 = 8, so value0 may run from first to first + 7.
  int span = (t->count - t->flaggedCount) + t->flaggedCount / 17;
  for (int i = 0; i < t->count; ++i) {
    const tagSignalEntry& e = t->entries[static_cast<std::size_t>(i)];
    // -1 marks a signal with no parameter of its own.
    if (e.paraCode != -1) {
      EXPECT_NE(ParaByCode(b, e.paraCode), nullptr) << what << " signal " << i;
    }
    for (int k = 0; k < e.termCount; ++k)
      EXPECT_NE(ParaByCode(b, e.terms[static_cast<std::size_t>(k)].code), nullptr) << what << " signal " << i;
    // Scaling kinds other than 0, 1 and 3 need at least one term.
    if (e.scalingKind != 0 && e.scalingKind != 1 && e.scalingKind != 3) {
      EXPECT_GT(e.termCount, 0) << what;
    }
    if (eth) {
      EXPECT_GE(e.value0, first) << what << " signal " << i;
      EXPECT_LT(e.value0, first + span) << what << " signal " << i;
    } else {  // a serial signal is polled from its STATUS row
      bool found = false;
      for (int r = 0; r < b->status->count; ++r) found |= b->status->rows[static_cast<std::size_t>(r)].comRegister == e.value0;
      EXPECT_TRUE(found) << what << " signal " << i;
    }
  }
  // This also makes the division by 17 in the span exact.
  EXPECT_EQ(t->flaggedCount % 17, 0) << what << ": bit signals come in groups of 17";
}

// Checks that what a model's row refers to exists in the given tables. It runs for the base tables
// and again for each version, because a version may have other parameters.
void CheckModelRow(const tagMachineListItem& row, const tagModelTables* b) {
  const std::string& m = row.model;
  EXPECT_LE(row.faultRecordLength, 16) << m;
  // Turns the row's number into a packed code. ZQ5500 counts in decimal, group times 100 plus
  // index, and the others use one byte each: 1705 there and 0x1105 elsewhere both mean group 17,
  // index 5.
  auto decode = [&](int coded) { return m == "ZQ5500" ? (coded / 100) << 16 | coded % 100 : (coded >> 8) << 16 | (coded & 0xFF); };
  int fault = decode(row.faultCodePara), record = decode(row.faultRecordPara);
  EXPECT_NE(ParaByCode(b, fault), nullptr) << m;
  // The ZQ5500 needs four fault codes in a row, the others one.
  for (int k = 0; k < (m == "ZQ5500" ? 4 : 1); ++k) EXPECT_NE(ParaByCode(b, fault + k), nullptr) << m;
  for (int k = 0; k < row.faultRecordLength; ++k) EXPECT_NE(ParaByCode(b, record + k), nullptr) << m << " record " << k;
  EXPECT_GT(b->groups[static_cast<std::size_t>(row.hiddenGroup)].count, 0) << m;
  EXPECT_NE(Para(b, row.passwordPara >> 8, row.passwordPara & 0xFF), nullptr) << m;
  EXPECT_EQ(row.passwordPara, 7 << 8) << m;  // the password always goes to P07.00
  EXPECT_TRUE(row.resultTextFamily == 1 || row.resultTextFamily == 2) << m;
  // Stops here for an unknown model, since at() would throw below; a newly shipped model therefore
  // needs an entry in kSearchIdentity.
  ASSERT_TRUE(kSearchIdentity.count(m)) << m;
  EXPECT_EQ(row.expectedModelId, kSearchIdentity.at(m)) << m;
  EXPECT_TRUE(row.ethModelIdRegister == 0x2103 || row.ethModelIdRegister == 0x1002 || row.ethModelIdRegister == 0x1006) << m;
  EXPECT_TRUE(row.comModelIdRegister == 0x2103 || row.comModelIdRegister == 0x3016 || row.comModelIdRegister == 0x1006) << m;
  // On both links the identity parameter must have the expected model number as its default text.
  for (int reg : {row.ethModelIdRegister, row.comModelIdRegister}) {
    const tagFunCode* id = ParaByRegister(b, reg);
    ASSERT_NE(id, nullptr) << m;
    EXPECT_EQ(id->defaultText, std::to_string(row.expectedModelId)) << m;
    EXPECT_EQ(id->attribute, 2) << m;
  }
  // The reply register must not fall on a parameter.
  EXPECT_EQ(ParaByRegister(b, row.replyRegister), nullptr) << m;
  EXPECT_NE(row.replyRegister, 0x3200) << m;
  EXPECT_NE(row.replyRegister, 0x3202) << m;
}

// What must not differ between languages: every count, register and kind.
std::string Shape() {
  // Writes one line for each configuration in list order, without names or texts, so a different
  // load order shows up as well.
  std::ostringstream out;
  for (const tagMachineConfig* c : g_MachineConfigList) {
    const tagModelTables* b = c->tables;
    out << c->model << "/" << c->version << ":";
    for (int g = 0; g < FUN_GROUP_COUNT; ++g)
      for (int i = 0; i < b->groups[static_cast<std::size_t>(g)].count; ++i) {
        const tagFunCode& e = b->groups[static_cast<std::size_t>(g)].entries[static_cast<std::size_t>(i)];
        // The option count is converted to int so that it prints as digits even if its type is
        // character-sized.
        out << e.ethRegister << "," << e.kind << "," << e.scale << "," << e.attribute << "," << e.minimum << ","
            << e.maximum << "," << int(e.optionCount) << ";";
      }
    out << "S" << b->special.count << "T" << b->status->count << "A" << b->alarms->count << "E" << b->ethSignals->count
        << "C" << b->comSignals->count << "\n";
  }
  return out.str();
}

// Shapes of the languages tested so far. The comparison needs the languages to run in one process;
// a language run alone has nothing to compare with.
std::map<std::string, std::string> g_shapes;

TEST_P(ShippedDataTest, LoadsWithoutErrorAndHoldsTogether) {
  std::vector<tagLoadResult> failed;
  tagLoadUi ui;
  ui.showError = [&](const std::string& text) { ADD_FAILURE() << text; };
  // Answering true lets the load go on after failed files, so that they can all be reported
  // together afterwards.
  ui.chooseContinue = [&](const std::vector<tagLoadResult>& f) {
    failed = f;
    return true;
  };
  CReadExcelConfigure reader;
  ASSERT_EQ(reader.LoadConfigTables(g_strAppDir, GetParam(), ui), 0);
  for (const auto& f : failed) ADD_FAILURE() << f.path << ": " << f.message;

  std::set<std::string> models;
  for (const tagMachineListItem* row : g_MachineList) {
    if (!row) continue;
    models.insert(row->model);
    // An empty version asks for the model's base tables.
    const tagModelTables* b = FindModelTables(row->model, "");
    ASSERT_NE(b, nullptr) << row->model;
    EXPECT_TRUE(b->loaded);
    CheckModelRow(*row, b);
    // Every model can be added: at least one parameter-table version, which holds together with
    // the model's row as its base tables do.
    int versions = 0;
    for (const tagMachineConfig* c : g_MachineConfigList) {
      if (c->model != row->model || c->version.empty()) continue;
      ++versions;
      EXPECT_TRUE(c->tables->loaded) << row->model << " " << c->version;
      CheckModelRow(*row, c->tables);
    }
    EXPECT_GT(versions, 0) << row->model;
  }
  for (const char* m : {"ZQ150", "ZQ5500", "ZQ850", "ZQ850RECTIFIER", "TLK150A", "TLK195"}) EXPECT_TRUE(models.count(m)) << m;

  // The second pass goes through every configuration, base tables and versions alike, and checks
  // the content itself.
  for (const tagMachineConfig* c : g_MachineConfigList) {
    std::string what = c->model + (c->version.empty() ? "" : "_" + c->version) + " (" + GetParam() + ")";
    const tagModelTables* b = c->tables;
    int groups = 0;
    for (const tagFunGroup& g : b->groups) groups += g.count > 0;
    EXPECT_GE(groups, 10) << what;
    CheckParameters(what, b);
    CheckStatus(what, b);
    CheckAlarms(what, b);
    CheckSignals(what + " ETHSIGNAL", b, b->ethSignals, true);
    CheckSignals(what + " COMSIGNAL", b, b->comSignals, false);
  }
  const tagModelTables* variant = FindModelTables("ZQ150", "V2.10");
  ASSERT_NE(variant, nullptr);
  // Compares addresses, not content: the version uses the base's status table and has no copy of
  // its own.
  EXPECT_EQ(variant->status, FindModelTables("ZQ150", "")->status);

  // Model-specific registers the drive object reads.
  const tagModelTables* zq5500 = FindModelTables("ZQ5500", "");
  // 4105 is 0x1009 and 4333 is 0x10ED, both in group 16, so a parameter in that group could claim
  // a register of the power units.
  EXPECT_EQ(zq5500->groups[16].count, 0);  // registers 4105 to 4333 are the power units'
  EXPECT_NE(ParaByRegister(zq5500, 1), nullptr);  // register 1: the control channel
  // The power-unit view: the ZQ5500's 16 unit fault bits name ALARM rows 44 to 59; a ZQ850's and
  // a ZQ850RECTIFIER's six units are ten codes each of group 18, in every shipped version, and
  // their state values are the options of P19.00.
  EXPECT_GE(zq5500->alarms->count, 60);
  for (const tagMachineConfig* c : g_MachineConfigList) {
    if (c->model != "ZQ850" && c->model != "ZQ850RECTIFIER") continue;
    const std::string what = c->model + " " + c->version;
    EXPECT_EQ(c->tables->groups[18].count, 60) << what;
    const tagFunCode* states = Para(c->tables, 19, 0);
    ASSERT_NE(states, nullptr) << what;
    EXPECT_EQ(states->kind, 0) << what;
    // A set, so the order of the options and repeated values do not matter.
    std::set<int> values;
    for (const tagFunOption* o = states->options; o; o = o->next) values.insert(o->value);
    EXPECT_EQ(values, (std::set<int>{0, 1, 2})) << what;  // ready, running, fault: what the drive reports
  }
  const tagModelTables* tlk = FindModelTables("TLK150A", "");
  EXPECT_NE(Para(tlk, 0, 7), nullptr);
  EXPECT_NE(Para(tlk, 2, 5), nullptr);
  // Rows count from 0, so words 58 and 59 need at least 60 rows.
  EXPECT_GE(zq5500->status->count, 60);  // words 58 and 59 form one value

  std::string shape = Shape();
  // The first language finds the map empty; a later one is compared with each before it, and its
  // own shape is stored afterwards.
  for (const auto& [lang, other] : g_shapes) EXPECT_EQ(shape, other) << GetParam() << " against " << lang;
  g_shapes[GetParam()] = shape;
}

// The names must equal the codes in the shipped language list, as SetUp checks. A further language
// is tested only once it is added here.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedDataTest, ::testing::Values("EN", "DE"));

}  // namespace
