// The parameter file as an import checks it, the download choice, the report, the comparison
// with the defaults, the progress routing and the export and import flows, against the fake link
// manager of the drive tests.
#include "tests/app/model/list/param_records.h"

#include "app/model/download_choice.h"
#include "app/model/modify_records.h"
#include "app/model/param_compare.h"
#include "app/model/param_csv.h"
#include "app/model/param_file.h"
#include "app/model/param_transfer.h"
#include "app/model/transfer_progress.h"
#include "filebase/DataFile.h"

#include <fstream>
#include <iterator>

namespace {

// Opens in binary mode so that CR LF pairs reach the comparisons unchanged on Windows too. A file
// that can't be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own drives, link managers and record stores from this fixture. A drive holds
// a raw pointer to its store and is attached to its manager by reference, so both must outlive the
// drive.
class ParamTransferTest : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // The tables are edited through the returned pointer before a test calls Drive(), so
    // BindDataFile and BuildBatchPlan run with these edits in place.
    tagModelTables* t = GetModelTables(kTestModel, "");
    // Tests rely on this entry: its exported flag is clear, and the download choice shows it as
    // fixed, with attribute image 4, even when a file flags it.
    t->groups[0].entries[4].attribute = 2;  // P00.04 read-only
    // This is the second way for a code to be fixed in the download choice; it shows with
    // attribute image 6 there.
    t->groups[1].entries[1].batchMode = 2;  // P01.01 read outside the batches
    // P45.00 becomes an option code.
    t->groups[45].entries[0].kind = 0;
    // The option values are 0 and 2 with no 1 between them, so a lookup by list position instead
    // of by value would miss "2: Fast" for raw 2.
    AddFunOption(t->groups[45], 0, "0: Off", 0);
    AddFunOption(t->groups[45], 0, "2: Fast", 2);
    // Refusal messages are built from two of these strings: str24 frames the record number and a
    // detail. For record 2 with group 50, str26 gives "names group 50" and str24 turns it into
    // "Record 2 names group 50."
    Write("Language/en.ini",
          "[String]\nIDS_TYPE_MACHINE=Model dependent\nIDS_CDownloadDlg_str5=P%02d\n"
          "IDS_CViewControl_str4=Stop first\nIDS_CViewControl_str5=Cannot open\nIDS_CViewControl_str6=No records\n"
          "IDS_CViewControl_str7=Other model\nIDS_CViewControl_str16=Report not written\n"
          "IDS_CViewControl_str18=Code,Name,Value\n"
          "IDS_CViewControl_str24=Record %d %s.\nIDS_CViewControl_str25=is no code record\n"
          "IDS_CViewControl_str26=names group %d\nIDS_CViewControl_str27=names P%02d.%02d\n"
          "IDS_CViewControl_str28=holds %d\nIDS_CViewControl_str29=has flag %d\n"
          "IDS_CViewControl_str30=File not written\n");
  }
  // Drives go first because each still points at its store through m_pRecordStore. The managers
  // stay until the fixture itself is destroyed, after the base class has torn down.
  void TearDown() override {
    for (auto& d : drives) d.reset();
    stores.clear();
    DriveTest::TearDown();
  }

  // A drive on its own fake manager of the link kind, online unless told otherwise.
  CMachine& Drive(int linkKind = kLinkSerial, bool online = true) {
    // Taken before anything is added, so the first drive gets store "Drive1" and address 1, the
    // second "Drive2" and address 2. Several drives in one test therefore never share a store name
    // or an address.
    const std::size_t n = drives.size();
    stores.push_back(OpenStore(linkKind, "Drive" + std::to_string(n + 1)));
    managers.push_back(std::make_unique<FakeLinkPort::Manager>());
    managers.back()->type = linkKind == kLinkEthernet ? CommuType_EthernetUDP : CommuType_Serial;
    // Held by unique_ptr so that the returned reference stays valid: a later Drive() call may grow
    // the vector, which moves the pointers but not the drives.
    drives.push_back(std::make_unique<CMachine>(kTestModel, "", false));
    CMachine& d = *drives.back();
    d.m_pRecordStore = stores.back().get();
    d.m_deviceAddress = static_cast<int>(n + 1);
    port.Attach(d, *managers.back());
    d.BindDataFile(kTestModel, "");
    d.BuildBatchPlan();
    d.m_connState = online ? kConnOnline : kConnOffline;
    // The import accepts a drive with status 3; the import test later sets 1 to get a refusal and
    // 5 to be accepted again.
    d.m_statusValue[0] = 3;  // stopped
    // Drops whatever the set-up above may have queued, so that a test's TaskCount() covers only
    // the tasks it caused itself.
    port.ClearTasks();
    return d;
  }

  // A failed ASSERT here returns from this helper only. The calling test runs on, with the failure
  // already recorded.
  void WriteFile(const std::filesystem::path& path, const CValueList& records) {
    CDataFile f;
    ASSERT_EQ(f.Open(path.string(), true), EM_SUCCESS);
    for (const auto& r : records) ASSERT_TRUE(f.AddTip(*r, false, false));
    ASSERT_TRUE(f.Save());
    f.Close();
  }
  // The records of a file as the file library reads them.
  CValueList ReadFile(const std::filesystem::path& path) {
    CDataFile f;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void and this one
    // returns the list.
    EXPECT_EQ(f.Open(path.string(), false), EM_SUCCESS);
    CValueList out;
    // Each record is copied before Close(), so the list handed back doesn't depend on the file
    // object's own records.
    for (const auto& r : *f.GetAllTip()) out.push_back(std::make_shared<tagValueInfo>(*r));
    f.Close();
    return out;
  }
  // Completes every queued task with success (reads give value + register).
  void AnswerAll(int value = 0) {
    while (port.TaskCount()) {
      const tagTaskItem t = port.Tasks().front();
      std::vector<std::uint16_t> data(t.count);
      for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::uint16_t>(value + t.reg + k);
      port.CompleteNext(0, data);
    }
  }

  std::vector<std::unique_ptr<CConverterFile>> stores;
  std::vector<std::unique_ptr<FakeLinkPort::Manager>> managers;
  std::vector<std::unique_ptr<CMachine>> drives;
};

// ---- The parameter file ----

TEST_F(ParamTransferTest, AnExportedFileOpensWithItsCodes) {
  CMachine& d = Drive();
  d.m_paraValue[0][1] = 29;
  // The top bit is set on purpose. The record holds 32 bits, so a sign-extended value would come
  // back as -2 instead of 65534.
  d.m_paraValue[45][3] = 0xFFFE;
  const auto path = dir / "drive.dat";
  ASSERT_TRUE(d.ExportParas(path.string()));
  CParamFile file;
  ASSERT_EQ(file.Open(path.string(), d).kind, enParamFileFault::None);
  const CValueList& records = file.Records();
  // The header, then seven codes of P00, seven of P01, one of P09 and four of P45. The hidden
  // group P09 is exported as well.
  ASSERT_EQ(records.size(), 1u + 7 + 7 + 1 + 4);
  // Record 0 is the header, so records[2] is P00.01 and records[5] below is P00.04, the code SetUp
  // made read-only.
  const tagParamRecord second = DecodeParamRecord(*records[2]);
  EXPECT_EQ(second.group, 0);
  EXPECT_EQ(second.index, 1);
  EXPECT_TRUE(second.flag);
  EXPECT_EQ(second.raw, 29);
  const tagParamRecord readOnly = DecodeParamRecord(*records[5]);
  EXPECT_EQ(readOnly.index, 4);
  EXPECT_FALSE(readOnly.flag);
  const tagParamRecord last = DecodeParamRecord(*records.back());
  EXPECT_EQ(last.group, 45);
  EXPECT_EQ(last.index, 3);
  EXPECT_EQ(last.raw, 0xFFFE);
  file.Close();
}

// The records come from a function, so each case builds fresh ones when its turn comes. The text
// is the whole message a user would see, with the record number counted from the first record
// after the header.
struct RefusalCase {
  const char* name;
  std::function<CValueList()> records;
  enParamFileFault kind;
  std::string text;
};

TEST_F(ParamTransferTest, AFileWithOneBadRecordIsRefusedWhole) {
  // Only the second record is spoilt (r[0] is the header), which shows that a good first record
  // doesn't save the file.
  auto withStrings = [] {
    CValueList r = Records({{0, 0, 1, 15}, {0, 1, 1, 29}});
    r[2]->nStrings = 1;
    r[2]->strings[0] = "x";
    return r;
  };
  auto threeValues = [] {
    CValueList r = Records({{0, 0, 1, 15}});
    r[1]->nValues = 3;
    return r;
  };
  // Several cases sit just past a limit. P00 has seven codes, 0 to 6, so P00.07 is the first bad
  // index; 0x10000 is 65536, one more than 16 bits hold. Records() writes the header "ZQ150_" by
  // default, with nothing after the underscore for the drive's empty version, so "ZQ150_V2" counts
  // as another version.
  const RefusalCase cases[] = {
      {"group 50", [] { return Records({{0, 0, 1, 15}, {50, 0, 1, 1}}); }, enParamFileFault::BadRecord,
       "Record 2 names group 50."},
      {"index beyond the group's count", [] { return Records({{0, 0, 1, 15}, {0, 7, 1, 1}}); },
       enParamFileFault::BadRecord, "Record 2 names P00.07."},
      {"index of a group without codes", [] { return Records({{2, 0, 0, 1}}); }, enParamFileFault::BadRecord,
       "Record 1 names P02.00."},
      {"raw 0x10000", [] { return Records({{0, 0, 1, 0x10000}}); }, enParamFileFault::BadRecord,
       "Record 1 holds 65536."},
      {"negative raw", [] { return Records({{0, 0, 1, -1}}); }, enParamFileFault::BadRecord, "Record 1 holds -1."},
      {"strings present", withStrings, enParamFileFault::BadRecord, "Record 2 is no code record."},
      {"three values", threeValues, enParamFileFault::BadRecord, "Record 1 is no code record."},
      {"flag 2", [] { return Records({{0, 0, 2, 1}}); }, enParamFileFault::BadRecord, "Record 1 has flag 2."},
      {"another model", [] { return Records({{0, 0, 1, 1}}, "ZQ5500_"); }, enParamFileFault::OtherModel,
       "Other model"},
      {"another version", [] { return Records({{0, 0, 1, 1}}, "ZQ150_V2"); }, enParamFileFault::OtherModel,
       "Other model"},
      {"no header", [] { return CValueList{Code({0, 0, 1, 1})}; }, enParamFileFault::OtherModel, "Other model"},
      {"only the header", [] { return Records({}); }, enParamFileFault::NoRecords, "No records"},
      {"no record at all", [] { return CValueList{}; }, enParamFileFault::NoRecords, "No records"},
  };
  CMachine& d = Drive();
  const std::uint16_t before = d.m_paraValue[0][0];
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "crafted.dat";
    // The cases share one path; removing the file keeps the records of the case before out of this
    // one.
    std::filesystem::remove(path);
    WriteFile(path, c.records());
    // Taken before the open, to show below that a refusal leaves the file on disk byte for byte as
    // it was.
    const std::string bytes = ReadBytes(path);
    CParamFile file;
    const tagParamFileFault fault = file.Open(path.string(), d);
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(ParamFileFaultText(fault), c.text);
    EXPECT_EQ(ReadBytes(path), bytes);
    // Refused files are closed again: another open gets them.
    CDataFile again;
    EXPECT_EQ(again.Open(path.string(), false), EM_SUCCESS);
    again.Close();
  }
  EXPECT_EQ(d.m_paraValue[0][0], before);
  CParamFile file;
  // A missing file must be reported as such and not be created by the attempt, which the next line
  // checks.
  EXPECT_EQ(file.Open((dir / "missing.dat").string(), d).kind, enParamFileFault::OpenFailed);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.dat"));
}

// ---- The download choice ----

TEST_F(ParamTransferTest, TheChoiceStartsFromTheFlagsAndEndsAsTheFlags) {
  CMachine& d = Drive();
  // Out of order, a read-only code flagged, the hidden group, a repeated code.
  CValueList records = Records({{45, 2, 1, 7}, {0, 3, 0, 1}, {0, 4, 1, 1}, {9, 0, 1, 5}, {0, 1, 1, 29},
                                {1, 1, 1, 1}, {45, 0, 0, 2}, {0, 1, 0, 30}});
  // The last argument is the hidden mode. With false, P09 is left out although its record is
  // flagged.
  CDownloadChoice choice(d, records, false);
  ASSERT_EQ(choice.Candidates().size(), 3u);  // groups 45, 0, 1 as the file lists them; no group 9
  EXPECT_EQ(choice.Candidates()[0].heading, "P45 ");
  // P00 has four records but three codes: the second P00.01 record adds no candidate. Its value 30
  // is ignored too, since the cell checked below shows "0.29", from the first record's 29.
  EXPECT_EQ(choice.Candidates()[1].codes.size(), 3u);
  EXPECT_EQ(choice.CandidateImage(0, 4), kDownloadFixed);
  EXPECT_EQ(choice.CandidateImage(1, 1), kDownloadFixed);  // not read in the batches
  EXPECT_EQ(choice.Candidate(1, 1)->attributeImage, 6);
  EXPECT_EQ(choice.Candidate(0, 4)->attributeImage, 4);
  EXPECT_EQ(choice.CandidateImage(0, 3), kDownloadNotChosen);
  EXPECT_EQ(choice.CandidateImage(9, 0), -1);
  EXPECT_EQ(choice.Candidate(45, 0)->cells[2], "2: Fast");
  EXPECT_EQ(choice.Candidate(0, 1)->cells[2], "0.29");
  // The chosen codes come sorted by group and index, not in file order. P00.04 and P01.01 are
  // flagged in the file but fixed, so they don't start out chosen.
  EXPECT_EQ(choice.Chosen(), (std::vector<std::pair<int, int>>{{0, 1}, {45, 2}}));

  // Add() returns false when nothing changes: for a fixed code, for one that is no candidate and,
  // further down, for one already chosen.
  EXPECT_FALSE(choice.Add(0, 4));
  EXPECT_FALSE(choice.Add(9, 0));
  EXPECT_TRUE(choice.Add(0, 3));
  EXPECT_FALSE(choice.Add(0, 3));
  EXPECT_EQ(choice.Chosen(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {45, 2}}));
  EXPECT_TRUE(choice.Remove(45, 2));
  EXPECT_FALSE(choice.HasChosenIn(45));
  // The group calls return just the codes whose state changed, in file order. P45.02 comes before
  // P45.00 here, and the fixed P00.04 is missing from the result for P00 below.
  EXPECT_EQ(choice.AddGroup(45), (std::vector<std::pair<int, int>>{{45, 2}, {45, 0}}));
  EXPECT_EQ(choice.RemoveGroup(0), (std::vector<std::pair<int, int>>{{0, 3}, {0, 1}}));

  std::vector<std::uint32_t> before;
  // The first entry is the header's, taken only so that before[n] and records[n] have the same
  // index; the comparison starts at 1.
  for (const auto& r : records) before.push_back(static_cast<std::uint32_t>(r->values[0]));
  choice.ApplyFlags(records);
  EXPECT_EQ(records[0]->nStrings, 1);
  EXPECT_EQ(records[0]->nValues, 0);
  EXPECT_EQ(records[0]->strings[0], "ZQ150_");
  // After the steps above only P45.02 and P45.00 are chosen, which are records 1 and 7. The flags
  // the file had set on P00.04, P09.00 and P01.01 are cleared as well, though none of them could
  // be chosen.
  const std::uint32_t expected[] = {1, 0, 0, 0, 0, 0, 1, 0};  // by record after the header
  for (std::size_t n = 1; n < records.size(); ++n) {
    // Only the low byte may change. P45.00 goes from 0x2D000000 to 0x2D000001, with group 45
    // (0x2D) and the index kept in the upper bytes.
    EXPECT_EQ(static_cast<std::uint32_t>(records[n]->values[0]), (before[n] & 0xFFFFFF00u) | expected[n - 1]) << n;
  }

  // Nothing but fixed codes: choosing all chooses nothing.
  CDownloadChoice fixed(d, Records({{0, 4, 1, 1}, {1, 1, 1, 1}}), true);
  EXPECT_TRUE(fixed.AddAll().empty());
  EXPECT_TRUE(fixed.Chosen().empty());
  // Hidden mode shows the hidden group.
  CDownloadChoice hidden(d, Records({{9, 0, 1, 5}}), true);
  EXPECT_EQ(hidden.Chosen(), (std::vector<std::pair<int, int>>{{9, 0}}));
}

// ---- The report ----

TEST_F(ParamTransferTest, ReportFieldsAreQuotedOnlyWhenTheyMustBe) {
  // A comma, a quote or a line break forces quotes around the field, and a quote inside is
  // doubled: 5" display becomes "5"" display". Empty text and letters outside ASCII stay bare.
  const std::pair<std::string, std::string> cases[] = {
      {"Max frequency", "Max frequency"}, {"", ""},
      {"Accel, decel", "\"Accel, decel\""}, {"5\" display", "\"5\"\" display\""},
      {"two\r\nlines", "\"two\r\nlines\""}, {"line\nfeed", "\"line\nfeed\""},
      {"Frequenz überhöht", "Frequenz überhöht"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

TEST_F(ParamTransferTest, TheReportListsEveryCodeInTableOrder) {
  tagModelTables* t = GetModelTables(kTestModel, "");
  t->groups[0].entries[1].name = "Accel, decel";
  CMachine& d = Drive();
  d.m_paraValue[45][0] = 2;
  d.m_paraValue[0][6] = 0x1A;
  const std::string text = ParamCsvText(d);
  std::vector<std::string> lines;
  // Splits at CR LF and fails if text is left without one, so the last line must be ended too.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 1u + 7 + 7 + 1 + 4);
  EXPECT_EQ(lines[0], "Code,Name,Value");
  EXPECT_EQ(lines[1], "P00.00,Code 0,1.5");
  EXPECT_EQ(lines[2], "P00.01,\"Accel, decel\",0.29");
  EXPECT_EQ(lines[7], "P00.06,Code 6,0x001A");
  EXPECT_EQ(lines[15], "P09.00,Code 2304,1");
  EXPECT_EQ(lines[16], "P45.00,Code 40960,2: Fast");

  const auto path = dir / "report.csv";
  // The temporary stream closes at the end of this statement, so the export meets a finished older
  // file and must replace its content, not add to it.
  std::ofstream(path) << "older";
  ASSERT_TRUE(ExportParamCsv(d, path.string()));
  EXPECT_EQ(ReadBytes(path), text);
  // The folder doesn't exist, so the file can't be created and the export must return false.
  EXPECT_FALSE(ExportParamCsv(d, (dir / "missing" / "report.csv").string()));
}

// ---- The comparison ----

struct DefaultCase {
  int kind, scale;
  const char* defaultText;
  int raw;
  bool differs;
};

TEST_F(ParamTransferTest, ValuesAreComparedWithTheirDefaultsAsNumbers) {
  // A number is multiplied by the scale and compared as 16 bits: "-1.5" at scale -10 is -15, which
  // is 0xFFF1. "0.29" times 100 falls just below 29 in binary floating point, so cutting off
  // instead of rounding would give 28. For kind 2, text without 0x is read as decimal, so "10" is
  // 0x0A.
  const DefaultCase cases[] = {
      {1, 10, "5", 50, false},     {1, 10, "5.0", 50, false},   {1, 1, "5.0", 5, false},
      {1, 1, "5", 6, true},        {1, -10, "-1.5", 0xFFF1, false}, {1, 100, "0.29", 29, false},
      {2, 1, "10", 0x0A, false},   {2, 1, "0x000a", 0x0A, false}, {2, 1, " 0X1F", 0x1F, false},
      {2, 1, "10", 0x0B, true},    {0, 1, "2", 2, false},       {0, 1, "2", 0, true},
      {3, 1, "5", 6, false},  // another kind is not compared
      {1, 1, kModelMarker, 0, false},
  };
  for (const DefaultCase& c : cases) {
    tagFunCode code;
    code.kind = c.kind;
    code.scale = static_cast<std::int16_t>(c.scale);
    code.defaultText = c.defaultText;
    const auto def = DefaultRawOfCode(code, kModelMarker);
    // An empty result means that the code has no default to compare with, as for kind 3 or the
    // model marker, and it then counts as unchanged whatever the raw value is.
    const bool differs = def && *def != static_cast<std::uint16_t>(c.raw);
    EXPECT_EQ(differs, c.differs) << c.kind << " " << c.scale << " " << c.defaultText << " " << c.raw;
  }
}

TEST_F(ParamTransferTest, TheComparisonListsExactlyTheChangedCodes) {
  CMachine& d = Drive();
  // A new drive holds its defaults, so the list starts empty and each entry found later comes from
  // the assignments below.
  EXPECT_TRUE(CompareWithDefaults(d, false).empty());
  d.m_paraValue[0][2] = 7;
  d.m_paraValue[45][3] = 31;
  d.m_paraValue[0][3] = 1234;  // a default that depends on the drive
  d.m_paraValue[9][0] = 3;     // hidden group
  const auto groups = CompareWithDefaults(d, false);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].group, 0);
  ASSERT_EQ(groups[0].codes.size(), 1u);
  EXPECT_EQ(groups[0].codes[0].cells[kCompareCodeCell], "P00.02");
  // Both cells show scaled text, not raw numbers: raw 7 appears as 0.7 beside the default -1.5.
  EXPECT_EQ(groups[0].codes[0].cells[kCompareValueCell], "0.7");
  EXPECT_EQ(groups[0].codes[0].cells[kCompareDefaultCell], "-1.5");
  EXPECT_EQ(groups[1].group, 45);
  ASSERT_EQ(groups[1].codes.size(), 1u);
  EXPECT_EQ(groups[1].codes[0].index, 3);
  // Hidden mode adds P09 as the third group. P00.03 stays out in both modes, because its default
  // is not a fixed number.
  EXPECT_EQ(CompareWithDefaults(d, true).size(), 3u);
}

// ---- Progress ----

TEST_F(ParamTransferTest, ProgressGoesToTheRouteOfItsDrive) {
  CMachine& a = Drive();
  CMachine& b = Drive();
  std::vector<std::string> got;
  EXPECT_FALSE(RouteTransferProgress(&a, 1));
  {
    CTransferProgressRoute first(&a, [&](LPARAM l) { got.push_back("a" + std::to_string(l)); });
    {
      // A second route for the same drive takes over while it lives. When it ends, the first one
      // receives again, so 2 goes to "a2" and -1 to "a".
      CTransferProgressRoute second(&a, [&](LPARAM l) { got.push_back("a2:" + std::to_string(l)); });
      EXPECT_TRUE(RouteTransferProgress(&a, 2));
    }
    EXPECT_TRUE(RouteTransferProgress(&a, -1));
    EXPECT_FALSE(RouteTransferProgress(&b, 3));
    EXPECT_FALSE(RouteTransferProgress(nullptr, 3));
  }
  EXPECT_FALSE(RouteTransferProgress(&a, 4));
  EXPECT_EQ(got, (std::vector<std::string>{"a2:2", "a-1"}));
  // Never shorter than a task's attempts; else twice the serial time-out and 100 ms.
  EXPECT_EQ(TransferProgressTimeOut(500), 3500);
  EXPECT_EQ(TransferProgressTimeOut(1000), 3500);
  EXPECT_EQ(TransferProgressTimeOut(3000), 6100);
  EXPECT_EQ(TransferProgressTimeOut(-5), 3500);
}

// ---- Export and import ----

// Prompts that answer as the test says and record what was asked.
struct Answers {
  // The type 0 stands for a cancelled choice, as does an empty path for the open prompt.
  int fileType = kExportParamFile;
  std::string save, open;
  // With false, the progress prompt returns at once and leaves the queued tasks unanswered, as a
  // cancel would.
  bool completeProgress = true;
  std::function<void(CValueList&)> choose;  // null: Cancel
  std::vector<std::string> log;
  std::vector<int> progressTotals;
  // Stays -1 until collectFailures runs, so a test can tell "never asked" from "no failures".
  int failures = -1;
};

tagTransferPrompts PromptsOf(Answers& a, FakeLinkPort& port, ParamTransferTest* test) {
  (void)test;
  // The prompts keep references to the Answers object and the port, so both must outlive the
  // transfer. In return, a test can change or reassign its Answers between calls and the same
  // transfer follows it.
  tagTransferPrompts p;
  p.chooseFileType = [&a] { a.log.push_back("type"); return a.fileType; };
  p.savePath = [&a](int type) { a.log.push_back("save " + std::to_string(type)); return a.save; };
  p.openPath = [&a] { a.log.push_back("open"); return a.open; };
  p.runProgress = [&a, &port](CMachine* drive, int total) {
    a.log.push_back("progress");
    a.progressTotals.push_back(total);
    if (!a.completeProgress) return false;
    // Plays the link while the progress dialog would be open. Tasks are answered from the front
    // until none is left, including those queued meanwhile. Each task's first register reads 500,
    // the next 501, whatever its address.
    while (port.TaskCount()) {
      const tagTaskItem t = port.Tasks().front();
      std::vector<std::uint16_t> data(t.count, 0);
      for (int k = 0; k < static_cast<int>(t.count); ++k) data[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(500 + k);
      port.CompleteNext(0, data);
    }
    // The read or write counts as done only if the drive flagged as many results as the caller
    // announced.
    return drive->CountFlaggedResults() == total;
  };
  p.message = [&a](const std::string& text) { a.log.push_back("box " + text); };
  p.chooseCodes = [&a](CMachine*, CValueList& records) {
    a.log.push_back("choose");
    if (!a.choose) return false;
    a.choose(records);
    return true;
  };
  p.collectFailures = [&a](CMachine* drive) {
    // The results are counted under the drive's lock, as they are when the cancelled export is
    // checked below.
    std::lock_guard lock(drive->m_lock);
    a.failures = static_cast<int>(std::count_if(drive->m_downResults.begin(), drive->m_downResults.end(),
                                                [](const tagDownResult& r) { return !r.ok; }));
    return a.failures;
  };
  p.showFailures = [&a] { a.log.push_back("results " + std::to_string(a.failures)); };
  p.showCachedCode = [&a](CMachine*, int g, int i) { a.log.push_back("cached " + FormatParaCode(g, i)); };
  p.showEditView = [&a](CMachine*) { a.log.push_back("edit view"); };
  return p;
}

TEST_F(ParamTransferTest, ExportOfAnOfflineDriveWritesItsCachedValues) {
  CMachine& d = Drive(kLinkSerial, false);
  d.m_paraValue[0][0] = 77;
  Answers a;
  a.save = (dir / "offline.dat").string();
  CParamTransfer transfer(PromptsOf(a, port, this));
  transfer.ExportParameters({&d});
  // Without a progress entry, the log shows that no read was tried; the cached 77 goes straight to
  // the file.
  EXPECT_EQ(a.log, (std::vector<std::string>{"type", "save 1"}));
  EXPECT_EQ(port.TaskCount(), 0u);
  EXPECT_EQ(DecodeParamRecord(*ReadFile(a.save)[1]).raw, 77);

  a.log.clear();
  a.fileType = kExportReport;
  a.save = (dir / "offline.csv").string();
  transfer.ExportParameters({&d});
  EXPECT_EQ(ReadBytes(a.save), ParamCsvText(d));
  a.log.clear();
  a.fileType = 0;
  transfer.ExportParameters({&d});
  EXPECT_EQ(a.log, (std::vector<std::string>{"type"}));
}

TEST_F(ParamTransferTest, ExportOfAnOnlineDriveReadsFirst) {
  CMachine& d = Drive();
  Answers a;
  a.save = (dir / "online.dat").string();
  CParamTransfer transfer(PromptsOf(a, port, this));
  transfer.ExportParameters({&d});
  // The order matters: the read runs before the path is asked for, so a cancelled read never gets
  // as far as the save prompt.
  EXPECT_EQ(a.log, (std::vector<std::string>{"type", "progress", "save 1"}));
  ASSERT_EQ(a.progressTotals.size(), 1u);
  EXPECT_GT(a.progressTotals[0], 0);
  EXPECT_EQ(d.m_paraValue[0][0], 500);  // read before it was written
  EXPECT_EQ(DecodeParamRecord(*ReadFile(a.save)[1]).raw, 500);
  EXPECT_EQ(a.failures, 0);
  EXPECT_EQ(d.CountFlaggedResults(), 0);  // cleared

  // A link that takes no read right now: exported from the cached values, as when offline.
  a = Answers{};
  a.save = (dir / "unread.dat").string();
  // The drive itself still says online; only its link manager is down. The export must notice that
  // no read can be queued and go on without the progress prompt.
  managers[0]->state = CommuState_Disconnected;
  transfer.ExportParameters({&d});
  EXPECT_EQ(a.log, (std::vector<std::string>{"type", "save 1"}));
  EXPECT_TRUE(std::filesystem::exists(a.save));
  managers[0]->state = CommuState_Connected;

  // A cancelled read writes nothing and lists the reads not done.
  a = Answers{};
  a.save = (dir / "cancelled.dat").string();
  a.completeProgress = false;
  CParamTransfer cancelled(PromptsOf(a, port, this));
  cancelled.ExportParameters({&d});
  // No task was answered, so the number of failures equals the announced total.
  EXPECT_EQ(a.log, (std::vector<std::string>{"type", "progress", "results " + std::to_string(a.progressTotals[0])}));
  EXPECT_FALSE(std::filesystem::exists(a.save));
  {
    std::lock_guard lock(d.m_lock);
    EXPECT_TRUE(d.m_downResults.empty());
  }
}

TEST_F(ParamTransferTest, ImportOverTheLinkWritesTheChosenCodes) {
  CMachine& source = Drive(kLinkSerial, false);
  source.m_paraValue[0][0] = 21;
  source.m_paraValue[0][1] = 22;
  source.m_paraValue[0][2] = 23;
  const auto path = dir / "source.dat";
  ASSERT_TRUE(source.ExportParas(path.string()));
  CMachine& target = Drive();
  CMachine& second = Drive();
  Answers a;
  a.open = path.string();
  // Only P00.00 and P00.02.
  a.choose = [&](CValueList& records) {
    CDownloadChoice choice(target, records, false);
    // The exported file flags the codes that can be written, so they start out chosen. Clearing
    // them first leaves exactly the two added below.
    choice.RemoveAll();
    choice.Add(0, 0);
    choice.Add(0, 2);
    choice.ApplyFlags(records);
  };
  CParamTransfer transfer(PromptsOf(a, port, this));
  transfer.ImportParameters({&target, &second});
  // Each drive goes through the whole sequence by itself, with its own open and choose prompts.
  // Two chosen codes give a total of 2 for each.
  EXPECT_EQ(a.log, (std::vector<std::string>{"open", "choose", "progress", "open", "choose", "progress"}));
  EXPECT_EQ(a.progressTotals, (std::vector<int>{2, 2}));
  // The file keeps the choice.
  const CValueList kept = ReadFile(path);
  for (std::size_t n = 1; n < kept.size(); ++n) {
    const tagParamRecord r = DecodeParamRecord(*kept[n]);
    // The flags set by the choice were saved back into the file; P00.01, between the two chosen
    // codes, must be clear.
    EXPECT_EQ(r.flag, r.group == 0 && (r.index == 0 || r.index == 2)) << n;
  }

  // A drive that runs refuses the import; so does a file of another model, writing nothing.
  a = Answers{};
  a.open = path.string();
  a.choose = [](CValueList&) {};
  target.m_statusValue[0] = 1;
  CParamTransfer refused(PromptsOf(a, port, this));
  refused.ImportParameters({&target});
  // The running drive is refused before a file is even asked for.
  EXPECT_EQ(a.log, (std::vector<std::string>{"box Stop first"}));
  target.m_statusValue[0] = 5;
  a.log.clear();
  WriteFile(dir / "other.dat", Records({{0, 0, 1, 1}}, "ZQ5500_"));
  a.open = (dir / "other.dat").string();
  refused.ImportParameters({&target, &second});
  // A refused file ends the whole import: there is one open entry, so the second drive was never
  // asked.
  EXPECT_EQ(a.log, (std::vector<std::string>{"open", "box Other model"}));
  EXPECT_EQ(port.TaskCount(), 0u);

  // Nothing chosen: the file is saved, nothing written, the drives after it skipped.
  a.log.clear();
  a.open = path.string();
  a.choose = [&](CValueList& records) {
    CDownloadChoice choice(target, records, false);
    choice.RemoveAll();
    choice.ApplyFlags(records);
  };
  refused.ImportParameters({&target, &second});
  EXPECT_EQ(a.log, (std::vector<std::string>{"open", "choose"}));
  EXPECT_EQ(port.TaskCount(), 0u);
  // The low byte of the first value is the flag, and it must be clear in each record after the
  // header.
  for (std::size_t n = 1; n < ReadFile(path).size(); ++n) EXPECT_EQ(ReadFile(path)[n]->values[0] & 0xFF, 0);
}

TEST_F(ParamTransferTest, ImportIntoTheCacheWhenNotEveryDriveIsOnline) {
  CMachine& source = Drive(kLinkSerial, false);
  source.m_paraValue[0][0] = 31;
  source.m_paraValue[0][1] = 32;
  source.m_paraValue[0][4] = 34;  // read-only
  const auto path = dir / "source.dat";
  ASSERT_TRUE(source.ExportParas(path.string()));
  CMachine& online = Drive();
  CMachine& offline = Drive(kLinkSerial, false);
  // P00.01 is in the file with 32 but isn't chosen, so both drives must keep the value they start
  // with.
  const std::uint16_t keptValue = online.m_paraValue[0][1];
  Answers a;
  a.open = path.string();
  a.choose = [&](CValueList& records) {
    CDownloadChoice choice(online, records, false);
    choice.RemoveAll();
    choice.Add(0, 0);
    choice.Add(0, 4);  // cannot be chosen
    choice.ApplyFlags(records);
  };
  CParamTransfer transfer(PromptsOf(a, port, this));
  // One offline drive is enough to send the import into the cache for both. The online drive gets
  // no write task either, as the empty queue below shows.
  transfer.ImportParameters({&online, &offline});
  EXPECT_EQ(a.log, (std::vector<std::string>{"open", "choose", "cached P00.00", "edit view", "open", "choose",
                                             "cached P00.00", "edit view"}));
  EXPECT_EQ(port.TaskCount(), 0u);
  for (CMachine* d : {&online, &offline}) {
    EXPECT_EQ(d->m_paraValue[0][0], 31);
    EXPECT_EQ(d->m_paraValue[0][1], keptValue);
    // The request to add P00.04 had no effect because the code is read-only, so the source's 34
    // must not arrive.
    EXPECT_NE(d->m_paraValue[0][4], 34);
  }
  // Cancel in the download dialog still shows the editing view; the open dialog's does not.
  a.log.clear();
  // Without a function here the choose prompt returns false, so no code is cached, yet the editing
  // view still opens.
  a.choose = nullptr;
  transfer.ImportParameters({&offline});
  EXPECT_EQ(a.log, (std::vector<std::string>{"open", "choose", "edit view"}));
  a.log.clear();
  a.open.clear();
  transfer.ImportParameters({&offline});
  EXPECT_EQ(a.log, (std::vector<std::string>{"open"}));
}

}  // namespace
