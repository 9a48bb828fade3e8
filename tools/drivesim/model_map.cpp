/*
 * Turns the program's own model tables into a simulated drive: a register map with defaults and
 * limits, and a profile that tells which registers move, take commands or feed the oscilloscope.
 * BuildModelFromTables has the tables loaded once per process, finds the list item and the tables
 * of the requested model, and passes both to MapModelTables. There the parameters come first, then
 * the locks on the fault registers, the status rows, and the signals, which are matched to status
 * rows by name. What a parameter or status row means is decided by English words in its name and,
 * for status rows, by its unit. The load outcome is shared by all callers under one mutex.
 */
#include "tools/drivesim/model_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/model/language_text.h"
#include "app/model/model_tables.h"
#include "app/model/settings.h"
#include "app/model/table_loading.h"
#include "tools/drivesim/program_registers.h"

namespace drivesim {
namespace {

std::string Lower(std::string s) {
  // The cast matters for names with non-ASCII bytes: std::tolower is undefined for a negative char
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Has(const std::string& haystack, const char* needle) { return haystack.find(needle) != std::string::npos; }

int Column(LinkKind link, int comRegister, int ethRegister) {
  return link == LinkKind::Serial ? comRegister : ethRegister;
}

// A coded parameter of the model list: group*100 + index on the ZQ5500, group << 8 | index
// elsewhere; -1 when the table has no such parameter.
int CodedParameterRegister(const tagModelTables& t, bool zq5500, int code, LinkKind link) {
  if (code <= 0) return -1;  // 0: the model names no such parameter
  // Group 12, index 5 is coded 1205 on the ZQ5500 (1205 / 100 and 1205 % 100) and 0x0C05 elsewhere
  // (high byte 12, low byte 5).
  const int group = zq5500 ? code / 100 : code >> 8;
  const int index = zq5500 ? code % 100 : code & 0xFF;
  if (group < 0 || group >= FUN_GROUP_COUNT || index >= t.groups[group].count) return -1;
  const tagFunCode& f = t.groups[group].entries[index];
  return Column(link, f.comRegister, f.ethRegister);
}

// The raw default as the drive object computes it: the drive-dependent marker gives 0xFFFF,
// otherwise truncate(|scale| x v +- 0.2), low 16 bits.
std::uint16_t DefaultRaw(const tagFunCode& f, const std::string& driveDependentText) {
  // An empty marker is not compared, or parameters with an empty default would all count as
  // drive-dependent.
  if (!driveDependentText.empty() && f.defaultText == driveDependentText) return 0xFFFF;
  const double v = std::strtod(f.defaultText.c_str(), nullptr);
  // The sign of a scale only says whether the register is signed, so the size alone is used here,
  // and a scale of 0 counts as 1.
  const double s = std::abs(f.scale == 0 ? 1 : f.scale);
  // The 0.2 makes up for binary fractions that fall just short: "0.29" at scale 100 gives
  // 28.999..., which would truncate to 28, but with 0.2 added becomes 29. A default of -5 at scale
  // 10 gives -50.2, so -50, stored as 0xFFCE.
  const long long raw = static_cast<long long>(v >= 0 ? s * v + 0.2 : s * v - 0.2);
  return static_cast<std::uint16_t>(raw & 0xFFFF);
}

// The register of a limit that refers to another parameter (group*65536 + index).
int ReferenceRegister(const tagModelTables& t, int code, LinkKind link) {
  // 196613 is 3 * 65536 + 5, so group 3, index 5. Unlike a coded parameter of the model list, 0 is
  // valid here and means the first entry of group 0.
  const int group = code >> 16;
  const int index = code & 0xFFFF;
  if (group < 0 || group >= FUN_GROUP_COUNT || index >= t.groups[group].count) return -1;
  const tagFunCode& f = t.groups[group].entries[index];
  return Column(link, f.comRegister, f.ethRegister);
}

// A real drive holds a value where the table says "depends on the drive"; the simulated one
// takes a plausible value for the parameters its behaviour reads, else the minimum.
std::uint16_t DriveDependentRaw(const tagFunCode& f) {
  const std::string n = Lower(f.name);
  const double s = std::abs(f.scale == 0 ? 1 : f.scale);
  // A negative value means that no name matched, and the minimum is used instead.
  double v = -1;
  if (Has(n, "acceleration time") || Has(n, "deceleration time")) v = 10.0;
  else if (Has(n, "rated") && Has(n, "current")) v = 20.0;
  else if (Has(n, "rated") && Has(n, "power")) v = 11.0;
  else if (Has(n, "carrier")) v = 4.0;
  // An acceleration time at scale 10 becomes 10.0 * 10 = 100; with a maximum of 60 the clamp below
  // brings it down to 60.
  long long raw = v >= 0 ? std::llround(v * s) : (f.minByRef ? 0 : f.minimum);
  // A limit given by reference holds a parameter code and not a number, so it must not take part
  // in the clamping.
  if (!f.minByRef) raw = std::max<long long>(raw, f.minimum);
  if (!f.maxByRef) raw = std::min<long long>(raw, f.maximum);
  return static_cast<std::uint16_t>(raw & 0xFFFF);
}

Register ParameterRegister(const tagModelTables& t, const tagFunCode& f, LinkKind link,
                           const std::string& driveDependentText) {
  Register r;
  r.role = RegisterRole::Parameter;
  r.name = f.name;
  const bool dependsOnDrive = !driveDependentText.empty() && f.defaultText == driveDependentText;
  // The marker is tested before DefaultRaw is called, so the map gets a usable value and not the
  // fixed 0xFFFF that DefaultRaw returns for it.
  r.value = dependsOnDrive ? DriveDependentRaw(f) : DefaultRaw(f, driveDependentText);
  r.isSigned = f.scale < 0;
  r.scale = std::abs(f.scale == 0 ? 1 : f.scale);
  // Attribute 2 makes the register read-only. Attribute 1 leaves it writable but marks it as
  // stop-only, and other values set neither restriction.
  r.writable = f.attribute != 2;
  r.stopOnly = f.attribute == 1;
  if (f.kind == 0) {
    // Kind 0 is a choice: its options become the list of allowed values and no range is set. The
    // other kinds get a minimum and a maximum, each either a number or the register of another
    // parameter.
    for (const tagFunOption* o = f.options; o; o = o->next) r.allowed.push_back(static_cast<std::uint16_t>(o->value));
  } else {
    if (f.minByRef) r.minRef = ReferenceRegister(t, f.minimum, link);
    else r.min = f.minimum;
    if (f.maxByRef) r.maxRef = ReferenceRegister(t, f.maximum, link);
    else r.max = f.maximum;
    // A limit that cannot be resolved does not lock the parameter.
    if (f.minByRef && r.minRef < 0) r.min = r.isSigned ? -32768 : 0;
    if (f.maxByRef && r.maxRef < 0) r.max = r.isSigned ? 32767 : 0xFFFF;
  }
  return r;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Which live value a STATUS row is, from its name and unit; none for a row that stands still.
// Tables are authored per language; the English names decide.
std::optional<LiveValue> LiveValueOf(const std::string& name, const std::string& unit) {
  // The order of the tests decides, since a name can hold several of the words: the special words
  // come first, then the units, then the looser words.
  const std::string n = Lower(name);
  const std::string u = Lower(unit);
  if (Has(n, "fault code")) return LiveValue::FaultCode;
  if (Has(n, "status word")) return LiveValue::StatusBits;
  // Analog and PID rows are dropped before the units are looked at; otherwise "AI1 voltage" in V
  // would be taken for the output voltage.
  if (StartsWith(n, "ai") || StartsWith(n, "ao") || Has(n, "analog") || Has(n, "pid")) return std::nullopt;
  if (u == "hz") {
    if (Has(n, "ref") || Has(n, "set") || Has(n, "given") || Has(n, "target")) return LiveValue::ReferenceFrequency;
    return LiveValue::OutputFrequency;
  }
  if (u == "a") return Has(n, "input") ? LiveValue::InputCurrent : LiveValue::OutputCurrent;
  if (u == "v") {
    if (Has(n, "bus") || Has(n, "dc")) return LiveValue::BusVoltage;
    if (Has(n, "input") || Has(n, "mains")) return LiveValue::InputVoltage;
    return LiveValue::OutputVoltage;
  }
  if (u == "rpm" || Has(n, "speed")) return LiveValue::Speed;
  if (Has(n, "torque")) return LiveValue::Torque;
  // Must come before the test for "power", which this name contains as well.
  if (Has(n, "power factor")) return LiveValue::PowerFactor;
  if (u == "kw" || Has(n, "power")) return LiveValue::Power;
  if (Has(n, "temperature")) return LiveValue::Temperature;
  if (u == "h") return LiveValue::Hours;
  return std::nullopt;
}

// The flag a bit signal of a status word stands for, from the part of its name after the '.'.
std::optional<StatusFlag> StatusFlagOf(const std::string& bitName) {
  static const struct {
    const char* name;
    StatusFlag flag;
  } kFlags[] = {{"running", StatusFlag::Running},           {"reverse", StatusFlag::Reverse},
                {"ready", StatusFlag::Ready},               {"fault", StatusFlag::Fault},
                {"accelerating", StatusFlag::Accelerating}, {"decelerating", StatusFlag::Decelerating},
                {"at set frequency", StatusFlag::AtSpeed},  {"at speed", StatusFlag::AtSpeed},
                {"jogging", StatusFlag::Jogging},           {"pre-excitation", StatusFlag::PreExcitation},
                {"remote control", StatusFlag::Remote},     {"fan on", StatusFlag::FanOn}};
  const std::string n = Lower(bitName);
  // The whole name must match, not a part of it, so that "not ready" is not taken for "ready".
  for (const auto& f : kFlags) {
    if (n == f.name) return f.flag;
  }
  return std::nullopt;
}

// Parameters the behaviour reads live, found by name.
void AssignParameterRole(DriveProfile& p, int reg, const tagFunCode& f) {
  const std::string n = Lower(f.name);
  // The first parameter that fits a role keeps it, so table order decides between two candidates.
  // The chain below gives one parameter at most one role.
  auto take = [reg](int& slot) {
    if (slot < 0) slot = reg;
  };
  if (Has(n, "maximum") && Has(n, "frequency")) take(p.maxFrequencyParameter);
  else if (Has(n, "jog") && Has(n, "frequency")) take(p.jogFrequencyParameter);
  else if (Has(n, "acceleration time") && !Has(n, "jog")) take(p.accelTimeParameter);
  else if (Has(n, "deceleration time") && !Has(n, "jog")) take(p.decelTimeParameter);
  else if (Has(n, "frequency") && (Has(n, "digital") || Has(n, "reference") || Has(n, "preset") || Has(n, "setting")) &&
           !Has(n, "source") && !Has(n, "channel") && !Has(n, "jog")) {
    // Reached only by names that are neither a maximum nor a jog frequency. "Frequency source
    // setting" has the right words too, but "source" keeps it out.
    take(p.referenceParameter);
  }
}

// What a power-unit parameter reports, from its name ("Unit 3 heatsink temperature"); none
// for a parameter that stands still.
std::optional<UnitQuantity> UnitQuantityOf(const std::string& name) {
  const std::string n = Lower(name);
  // The order settles names with two of the words: "Unit 2 fan fault" counts as a fan, and "Unit 1
  // current fault" as a fault word, not a current.
  if (Has(n, "fan")) return Has(n, "speed") ? UnitQuantity::FanSpeed : UnitQuantity::Fan;
  if (Has(n, "fault")) return UnitQuantity::FaultWord;
  if (Has(n, "state")) return UnitQuantity::State;
  if (Has(n, "temperature")) return UnitQuantity::Temperature;
  if (Has(n, "current")) return UnitQuantity::Current;
  if (Has(n, "voltage")) return UnitQuantity::Voltage;
  return std::nullopt;
}

int UnitNumberOf(const std::string& name) {
  const std::string n = Lower(name);
  const std::size_t at = n.find("unit ");
  // For "Unit 3 heatsink temperature" atoi starts after "unit " and stops at the space behind the
  // 3. A name with no digits there gives 0, the same as one without "unit ".
  return at == std::string::npos ? 0 : std::atoi(n.c_str() + at + 5);
}

constexpr int kUnitParameterGroup = 18;

std::mutex g_loadLock;
bool g_loaded = false;
std::string g_loadError;

// The first call settles the outcome for the whole process: later calls get the same success or
// the same error text, whatever directory, language or model they ask for.
bool LoadTablesOnce(const ModelRequest& req, std::string* error) {
  std::lock_guard<std::mutex> hold(g_loadLock);
  if (g_loaded) {
    if (!g_loadError.empty()) *error = g_loadError;
    return g_loadError.empty();
  }
  // Set before the work starts, so a failed load is remembered and not tried again.
  g_loaded = true;
  g_strAppDir = req.appDir;
  // The language is chosen here without writing it back into the program's settings file.
  LoadLanguageList();
  tagLanguage* chosen = nullptr;
  for (auto& l : g_LanguageList) {
    if (l->index == req.language) chosen = l.get();
  }
  if (!chosen) {
    g_loadError = "language " + req.language + " is not listed in " + req.appDir + "Language/language.ini";
    *error = g_loadError;
    return false;
  }
  g_pCurLanguage = chosen;
  g_strLanguageFile = g_strAppDir + "Language/" + chosen->file;
  static CReadExcelConfigure reader;  // the loaded tables live until the process ends
  if (reader.LoadConfigTables(req.appDir, req.language) != 0) {
    const auto& failed = reader.GetFailedFiles();
    g_loadError = "cannot load " + req.appDir + "Database/MACHINE_LIST.db" +
                  (failed.empty() ? std::string() : ": " + failed.front().message);
    *error = g_loadError;
    return false;
  }
  for (const tagLoadResult& r : reader.GetFailedFiles()) {
    // A failed table of another model does not stop this one. The underscores keep similar names
    // apart: "_ZQ15_" is not found in a path that contains "_ZQ150_".
    if (Has(r.path, ("_" + req.model + "_").c_str())) {
      g_loadError = "table " + r.path + " of " + req.model + " failed: " + r.message;
      *error = g_loadError;
      return false;
    }
  }
  return true;
}

}  // namespace

// Stands in when the machine list gives a negative expected id. The name must match exactly, and
// an unknown one gets 0.
std::uint16_t SearchIdentity(const std::string& model) {
  static const struct {
    const char* model;
    std::uint16_t id;
  } kIds[] = {{"TLK150", 1},   {"TLK170A", 2},          {"TLK195", 6},  {"TLK150A", 7},
              {"TLK150ARECTIFIER", 8}, {"ZQ5500", 200}, {"TLS150", 257}, {"ZQ45", 265},
              {"ZQ350", 266},  {"ZQ150", 267},          {"ZQ250", 268}, {"ZQ15", 269},
              {"ZQ850RECTIFIER", 270}, {"ZQ850", 271},  {"ZQ3500", 272}, {"TLM150A", 514}};
  for (const auto& e : kIds) {
    if (model == e.model) return e.id;
  }
  return 0;
}

// Builds the map and the profile together for one link, which picks the serial or the Ethernet
// register of each row. Later steps use earlier ones: the fault locks look up registers that the
// parameters defined, and the signals look up the names of the status rows.
DriveModel MapModelTables(const tagMachineListItem& item, const tagModelTables& t, LinkKind link,
                          const std::string& driveDependentText) {
  DriveModel m;
  DriveProfile& p = m.profile;
  p.model = item.model;
  p.zq5500 = item.model == "ZQ5500";
  p.identityRegister = link == LinkKind::Serial ? item.comModelIdRegister : item.ethModelIdRegister;
  p.identity = item.expectedModelId >= 0 ? static_cast<std::uint16_t>(item.expectedModelId) : SearchIdentity(item.model);
  // A register of 0 or less in the list means that the model has no control-command register.
  p.controlCommand = item.controlRegister > 0 ? item.controlRegister : -1;
  p.faultCode = CodedParameterRegister(t, p.zq5500, item.faultCodePara, link);
  p.faultRecord = CodedParameterRegister(t, p.zq5500, item.faultRecordPara, link);
  p.faultRecordLength = item.faultRecordLength;
  p.faultCount = t.alarms ? t.alarms->count : 0;

  auto addParameter = [&](const tagFunCode& f) {
    const int reg = Column(link, f.comRegister, f.ethRegister);
    // Without this check the cast below would turn a register of -1 into 0xFFFF.
    if (reg < 0 || reg > 0xFFFF) return;
    m.map.Define(static_cast<std::uint16_t>(reg), ParameterRegister(t, f, link, driveDependentText));
    AssignParameterRole(p, reg, f);
    const std::string n = Lower(f.name);
    // A default that does not begin with a number gives 0 and leaves the rated value as it was, 20
    // A or 380 V at first. Unlike the roles, a later match with a positive default replaces an
    // earlier one.
    const double v = std::strtod(f.defaultText.c_str(), nullptr);
    if (Has(n, "rated") && Has(n, "current") && v > 0) p.ratedCurrent = v;
    if (Has(n, "rated") && Has(n, "voltage") && v > 0) p.ratedVoltage = v;
  };
  for (const tagFunGroup& g : t.groups) {
    for (int i = 0; i < g.count; ++i) addParameter(g.entries[i]);
  }
  if (item.model == "ZQ850" || item.model == "ZQ850RECTIFIER") {
    const tagFunGroup& units = t.groups[kUnitParameterGroup];
    // The loop above has already put these parameters into the map; this one only notes which of
    // them report something about a unit.
    for (int i = 0; i < units.count; ++i) {
      const tagFunCode& f = units.entries[i];
      const int reg = Column(link, f.comRegister, f.ethRegister);
      if (reg < 0 || reg > 0xFFFF) continue;
      if (std::optional<UnitQuantity> q = UnitQuantityOf(f.name)) p.unitParameters.push_back({reg, *q, UnitNumberOf(f.name)});
    }
  }
  for (int i = 0; i < t.special.count; ++i) {
    const tagFunCode& f = t.special.entries[i];
    // Runs after the groups, so a special code can take only a role that no group parameter has
    // filled.
    addParameter(f);
    // The control panel writes the reference codes at their Ethernet register on any link.
    if (link == LinkKind::Serial && f.ethRegister >= 0 && f.ethRegister <= 0xFFFF &&
        !m.map.Has(static_cast<std::uint16_t>(f.ethRegister))) {
      m.map.Define(static_cast<std::uint16_t>(f.ethRegister), ParameterRegister(t, f, LinkKind::Udp, driveDependentText));
    }
  }
  // The drive owns its fault code and fault record: nobody writes them.
  const int faultWords = p.zq5500 ? 4 : 1;
  // Runs once the parameters are in the map, because it must find theirs and lock them. A fault
  // word with no register yet gets a plain read-only one, so on the ZQ5500 a fault code at 0x1000
  // covers 0x1000 to 0x1003.
  for (int i = 0; p.faultCode >= 0 && i < faultWords; ++i) {
    Register* r = m.map.Find(static_cast<std::uint16_t>(p.faultCode + i));
    if (r) {
      r->writable = false;
    } else {
      Register plain;
      plain.writable = false;
      plain.name = "fault code";
      m.map.Define(static_cast<std::uint16_t>(p.faultCode + i), plain);
    }
  }
  for (int i = 0; p.faultRecord >= 0 && i < p.faultRecordLength; ++i) {
    // Only registers already in the map are locked; unlike the fault code, a missing one is not
    // created.
    if (Register* r = m.map.Find(static_cast<std::uint16_t>(p.faultRecord + i))) r->writable = false;
  }

  std::vector<std::pair<std::string, int>> statusByName;  // lower-case name, register
  if (t.status) {
    for (int i = 0; i < t.status->count; ++i) {
      const tagStatusRow& row = t.status->rows[i];
      const int reg = Column(link, row.comRegister, row.ethRegister);
      // Register 0 means no register for a status row, though it is a valid one for a parameter.
      if (reg <= 0 || reg > 0xFFFF) continue;
      Register r;
      r.role = RegisterRole::Status;
      r.writable = false;
      r.name = row.name;
      r.isSigned = row.scale < 0;
      r.scale = std::abs(row.scale == 0 ? 1 : row.scale);
      m.map.Define(static_cast<std::uint16_t>(reg), r);
      statusByName.emplace_back(Lower(row.name), reg);
      // Tested by table position, not by the first row accepted: if row 0 has no register on this
      // link, the state stays at -1 and no other row replaces it.
      if (i == 0) {
        p.status.state = reg;  // row 0 is the drive state word
      } else if (std::optional<LiveValue> v = LiveValueOf(row.name, row.unit)) {
        AddLive(p, reg, *v);
      }
    }
  }
  // Ignores case and returns the first match. The -1 for an unknown name is stored as the signal's
  // source, which makes it a test pattern.
  auto statusRegister = [&](const std::string& name) {
    for (const auto& [n, reg] : statusByName) {
      if (n == Lower(name)) return reg;
    }
    return -1;
  };
  const tagSignalTable* signals = link == LinkKind::Udp ? t.ethSignals : t.comSignals;
  if (signals) {
    for (int i = 0; i < signals->count; ++i) {
      const tagSignalEntry& e = signals->entries[i];
      // A bit signal is named "<word>.<bit>": it samples its word and tells what the bit means.
      const std::size_t dot = e.flag8 != 0 ? e.name.find('.') : std::string::npos;
      // With flag8 set, "Status word 1.Running" takes its source from the row "Status word 1", and
      // "Running" is looked up as the flag. With flag8 at 0 a dot is an ordinary part of the name.
      const int source = statusRegister(dot == std::string::npos ? e.name : e.name.substr(0, dot));
      p.signals.push_back({static_cast<std::uint16_t>(e.value0), e.value1, e.flag8, e.name, source});
      // A bit is recorded only when its word has a register and its name is a known flag; the
      // signal itself is kept in either case.
      if (dot != std::string::npos && source >= 0) {
        if (std::optional<StatusFlag> f = StatusFlagOf(e.name.substr(dot + 1))) {
          p.statusBits.push_back({source, static_cast<int>(e.value4), *f});
        }
      }
    }
  }
  // The selection block is the Ethernet handshake's; a serial drive is polled instead, and its
  // signal table's second column names no registers.
  p.osc = OscilloRegistersFor(p.zq5500, link == LinkKind::Udp ? p.signals : std::vector<SignalSpec>{});
  // The register whose write the program answers with a message of its own (when no parameter
  // sits there) takes any value.
  if (item.replyRegister > 0 && item.replyRegister <= 0xFFFF && !m.map.Has(static_cast<std::uint16_t>(item.replyRegister))) {
    Register reply;
    reply.role = RegisterRole::Command;
    reply.name = "reply register";
    m.map.Define(static_cast<std::uint16_t>(item.replyRegister), reply);
  }
  AddProgramRegisters(p, m.map);
  return m;
}

// Returns false with a message in error when the load, the model or its tables fail, and writes to
// out only on success.
bool BuildModelFromTables(const ModelRequest& request, LinkKind link, DriveModel* out, std::string* error) {
  if (!LoadTablesOnce(request, error)) return false;
  const tagMachineListItem* item = FindMachineListItem(request.model);
  if (!item) {
    std::string names;
    for (const tagMachineListItem* i : g_MachineList) {
      if (i) names += (names.empty() ? "" : ", ") + i->model;
    }
    *error = "model " + request.model + " is not in MACHINE_LIST.db (models: " + names + ")";
    return false;
  }
  const tagModelTables* tables = FindModelTables(request.model, request.version);
  // An entry that exists but was not loaded is treated like a missing one, so a half-filled model
  // is not simulated.
  if (!tables || !tables->loaded) {
    *error = "no loaded tables for model " + request.model +
             (request.version.empty() ? std::string() : " version " + request.version) + " in language " +
             request.language;
    return false;
  }
  *out = MapModelTables(*item, *tables, link, GetLangText("IDS_TYPE_MACHINE"));
  return true;
}

}  // namespace drivesim
