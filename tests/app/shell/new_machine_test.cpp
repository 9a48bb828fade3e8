// The add-drive dialog: the lists from the loaded tables, the default name, the reactions while
// the user edits, every refusal of OK as a table of cases, one drive added, and a range searched
// over the fake link manager, named from the counter and chosen in the search result.
#include "app/model/file_name_rule.h"
#include "app/shell/FindMachineDlg.h"
#include "app/shell/NewMachineDlg.h"
#include "dialog_controls.h"
#include "search_dialog_fixture.h"

#include <QRadioButton>
#include <QTest>

namespace {

using Answer = search_test::FakeSearchPort::Answer;

// The fixture for the add-drive tests, which also serves the table of OK cases further down. It
// owns the dialog and reaches the controls by numeric id, so a test sets edits and combos and then
// calls the dialog's handlers or OK. A test prepares tables, project and fake port first, calls
// Open(), and only then uses the helpers, since they all go through dlg.
class NewMachineDlgTest : public SearchDialogTest {
 protected:
  void Open() { dlg = std::make_unique<CNewMachineDlg>(); }
  QComboBox* Combo(int id) { return Ctrl<QComboBox>(dlg.get(), id); }
  QLineEdit* Edit(int id) { return Ctrl<QLineEdit>(dlg.get(), id); }
  // Picks a row by its shown text. A failed ASSERT leaves only this helper, so the calling test
  // runs on with the old selection.
  void Select(int id, const QString& text) {
    QComboBox* box = Combo(id);
    ASSERT_NE(box, nullptr) << id;
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    // The model and version handlers are run by hand, so they also run when the row was already
    // current, where setCurrentIndex() emits no change signal.
    if (id == 1089) dlg->OnModelChanged();
    if (id == 1093) dlg->OnVersionChanged();
  }
  // Looks the row up by its item data, because the row shown as "Ethernet" carries the data
  // "Enternet". An unknown value gives index -1, which clears the selection.
  void SelectKind(const char* data) {
    Combo(1092)->setCurrentIndex(Combo(1092)->findData(QString(data)));
  }
  // setChecked() emits toggled but not clicked, so the handler for adding several drives is called
  // directly.
  void Several() {
    Ctrl<QRadioButton>(dlg.get(), 1161)->setChecked(true);
    dlg->OnAddMultiple();
  }
  std::vector<std::string> Items(int id) {
    std::vector<std::string> out;
    for (int i = 0; i < Combo(id)->count(); ++i) out.push_back(Combo(id)->itemText(i).toStdString());
    return out;
  }

  // Destroyed with the fixture object, so after TearDown() but before the members of the base
  // fixture.
  std::unique_ptr<CNewMachineDlg> dlg;
};

TEST_F(NewMachineDlgTest, ListsComeFromTheLoadedVersions) {
  Open();
  EXPECT_EQ(Items(1089), (std::vector<std::string>{"TLK150A rectifier", "ZQ150", "ZQ5500"}));
  EXPECT_EQ(Items(1093), (std::vector<std::string>{"V1.00"}));
  // The default name is model, version and counter joined by hyphens; a fresh dialog counts from
  // 1.
  EXPECT_EQ(Edit(1159)->text(), "TLK150A rectifier-V1.00-1");
  EXPECT_EQ(Items(1092), (std::vector<std::string>{"COM", "Ethernet"}));
  EXPECT_EQ(Combo(1092)->itemData(1).toString(), "Enternet");
  ASSERT_EQ(Combo(1024)->count(), 6);
  EXPECT_TRUE(Combo(1024)->itemText(0).startsWith("COM1 ("));
  EXPECT_EQ(Combo(1020)->currentText(), "19200");
  EXPECT_EQ(Combo(1021)->currentIndex(), 1);
  EXPECT_EQ(Edit(1162)->text(), "1");
  // Both range ends, station and IP, stay disabled until several drives are to be added.
  EXPECT_FALSE(Edit(1163)->isEnabled());
  EXPECT_FALSE(Edit(1102)->isEnabled());

  dlg->SetNameCounter(5);
  // Selecting the model refills the versions and rebuilds the name from the first one listed, here
  // V2.10, with the counter 5.
  Select(1089, "ZQ150");
  EXPECT_EQ(Items(1093), (std::vector<std::string>{"V2.10", "V2.00"}));
  EXPECT_EQ(Edit(1159)->text(), "ZQ150-V2.10-5");
  EXPECT_EQ(Combo(1173)->currentText(), "100");
  Select(1089, "ZQ5500");
  EXPECT_EQ(Combo(1173)->currentText(), "6000");
  EXPECT_EQ(Combo(1166)->currentText(), "6001");
  // The two port lists move together, the second one above the first: row 0 here brings 1173 from
  // 6000 back to 100 although ZQ5500 is still selected. No handler is called by hand, so this
  // rests on the dialog reacting to the combo itself.
  Combo(1166)->setCurrentIndex(0);
  EXPECT_EQ(Combo(1173)->currentText(), "100");
  Select(1089, "ZQ150");
  EXPECT_EQ(Combo(1166)->currentText(), "101");
}

TEST_F(NewMachineDlgTest, WithoutLoadedVersionsOkDoesNothing) {
  FreeAllModelTables();
  Open();
  EXPECT_EQ(Combo(1089)->count(), 0);
  EXPECT_EQ(Combo(1093)->count(), 0);
  dlg->OnBnClickedOk();
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(dlg->result(), QDialog::Accepted);
}

// One dialog goes through all the steps, and each step starts from the values the previous one
// left, so their order matters.
TEST_F(NewMachineDlgTest, EditingReactions) {
  Open();
  // isVisible() is true only for children of a shown window, so the visibility checks below need
  // this.
  dlg->show();
  // Characters a drive name cannot hold never reach the edit.
  Edit(1159)->clear();
  // Typed as key events because setText() bypasses input checks; the OK cases use setText() for
  // just that reason, to get "Pump:1" into the edit.
  QTest::keyClicks(Edit(1159), "a:b*c|d");
  EXPECT_EQ(Edit(1159)->text(), "abcd");

  Several();
  EXPECT_TRUE(Edit(1163)->isEnabled());
  Edit(1163)->setText("10");
  // A start that reaches past the end pushes the end to start + 1: 30 against 10 gives 31. Nothing
  // caps this, so 247 against 5 gives 248, a station that OK then refuses.
  Edit(1162)->setText("30");
  EXPECT_EQ(Edit(1163)->text(), "31");
  Edit(1163)->setText("5");
  Edit(1162)->setText("247");
  EXPECT_EQ(Edit(1163)->text(), "248");
  Edit(1163)->setText("247");
  Edit(1162)->setText("3");
  EXPECT_EQ(Edit(1163)->text(), "247");  // an end of 247 stays
  Edit(1163)->setText("20");
  Edit(1162)->setText("4");
  EXPECT_EQ(Edit(1163)->text(), "20");

  SelectKind("Enternet");
  EXPECT_TRUE(Edit(1101)->isVisible());
  EXPECT_FALSE(Edit(1162)->isVisible());
  EXPECT_FALSE(Combo(1020)->isVisible());
  EXPECT_TRUE(Combo(1173)->isVisible());
  EXPECT_EQ(dlg->height(), 460);
  Edit(1101)->setText("192.168.1.10");
  dlg->OnStartIpChanged();
  EXPECT_EQ(Edit(1102)->text(), "192.168.1.1");
  Edit(1102)->setText("10.0.0.5");
  dlg->OnEndIpChanged();
  EXPECT_EQ(Edit(1101)->text(), "10.0.0.10");
  SelectKind("COM");
  EXPECT_EQ(dlg->height(), 550);
  EXPECT_TRUE(Edit(1162)->isVisible());
  // The station edit and the start IP edit share one place in the dialog, and the link kind
  // decides which of them shows.
  EXPECT_EQ(Edit(1162)->geometry(), Edit(1101)->geometry());
  Ctrl<QRadioButton>(dlg.get(), 1160)->setChecked(true);
  dlg->OnAddSingle();
  EXPECT_FALSE(Edit(1163)->isEnabled());
}

// One OK: the entries set by the case, then the message or the record returned.
struct OkCase {
  // Also becomes the test name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* kind;  // "COM" or "Enternet"
  bool several;
  const char* model;
  const char* typedName;  // null: the default name
  const char* start;      // station or IP text
  const char* end;        // null: left as it is
  const char* message;    // empty: accepted
};
// Found by googletest through argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class NewMachineOkTest : public NewMachineDlgTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(NewMachineOkTest, RefusalsAndTheRecord) {
  const OkCase& c = GetParam();
  // The drive "Taken" on station 9 is what the two project-drive cases collide with.
  OpenProject({SerialDrive("Taken", "ZQ150", 9, 1)});
  Open();
  dlg->SetNameCounter(3);
  // The model comes before the name, because selecting a model fills the name edit.
  Select(1089, c.model);
  SelectKind(c.kind);
  if (c.several) Several();
  const bool ethernet = std::string(c.kind) == "Enternet";
  if (c.typedName) Edit(1159)->setText(c.typedName);
  Edit(ethernet ? 1101 : 1162)->setText(c.start);
  // The end goes in last, since editing the start can push it up. With start 5 and then end 3 the
  // end stays below the start and the refusal is reached.
  if (c.end) Edit(ethernet ? 1102 : 1163)->setText(c.end);
  dlg->OnBnClickedOk();
  if (c.message[0]) {
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{c.message}));
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // A refused OK uses up no number, and that includes a range search that found nobody.
    EXPECT_EQ(dlg->GetNameCounter(), 3);
    if (c.typedName) {
      EXPECT_EQ(Edit(1159)->text().toStdString(), c.typedName);
    }
    return;
  }
  // The streamed part is evaluated only on failure, so indexing the first message is fine when
  // there is none.
  EXPECT_TRUE(messages.empty()) << MessageTexts()[0];
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(dlg->GetRecordCount(), 1);
  EXPECT_EQ(dlg->GetNameCounter(), 4);
  const tagConverterInfo& r = dlg->GetRecords()[0];
  EXPECT_EQ(r.name, c.typedName ? TrimSpaces(c.typedName) : Edit(1159)->text().toStdString());
  if (ethernet) {
    EXPECT_EQ(r.linkKind, 1);
    // The port follows the model: 6000 with 6001 beside it for ZQ5500, 100 with 101 for ZQ150.
    EXPECT_EQ(r.port, std::string(c.model) == "ZQ5500" ? 6000 : 100);
    EXPECT_EQ(r.oscPort, r.port + 1);
    EXPECT_EQ(r.station, -1);  // the other link kind's fields keep their defaults
  } else {
    EXPECT_EQ(r.linkKind, 0);
    EXPECT_EQ(r.station, std::stoi(c.start));
    // The serial settings are never touched by the case, so these are the dialog's defaults.
    EXPECT_EQ(r.comPort, 1);
    EXPECT_EQ(r.baud, 19200);
    EXPECT_EQ(r.parity, 'e');
    EXPECT_EQ(r.dataBits, 8);
    EXPECT_EQ(r.stopBits, 1);
    EXPECT_EQ(r.ip, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NewMachineOkTest,
    ::testing::Values(
        OkCase{"SerialDrive", "COM", false, "ZQ150", nullptr, "7", nullptr, ""},
        OkCase{"NameTrimmed", "COM", false, "ZQ150", "  Pump 1  ", "7", nullptr, ""},
        OkCase{"NameWithColon", "COM", false, "ZQ150", "Pump:1", "7", nullptr, "IDS_CNewProjectDlg_str5"},
        OkCase{"NameOfSpaces", "COM", false, "ZQ150", "   ", "7", nullptr, "IDS_CMachine_str38"},
        OkCase{"StationZero", "COM", false, "ZQ150", nullptr, "0", nullptr, "IDS_CMachine_str39"},
        OkCase{"Station248", "COM", false, "ZQ150", nullptr, "248", nullptr, "IDS_CMachine_str39"},
        OkCase{"StationEmpty", "COM", false, "ZQ150", nullptr, "", nullptr, "IDS_CMachine_str39"},
        OkCase{"NameOfAProjectDrive", "COM", false, "ZQ150", "Taken", "7", nullptr, "IDS_CMachine_str42"},
        OkCase{"StationOfAProjectDrive", "COM", false, "ZQ150", nullptr, "9", nullptr, "IDS_CMachine_str42"},
        OkCase{"EthernetDrive", "Enternet", false, "ZQ150", nullptr, "192.168.0.7", nullptr, ""},
        OkCase{"EthernetZQ5500Ports", "Enternet", false, "ZQ5500", nullptr, "192.168.0.7", nullptr, ""},
        OkCase{"IpZero", "Enternet", false, "ZQ150", nullptr, "0.0.0.0", nullptr, "IDS_CMachine_str40"},
        OkCase{"IpIncomplete", "Enternet", false, "ZQ150", nullptr, "192.168.0", nullptr, "IDS_CMachine_str40"},
        OkCase{"RangeEndBelowStart", "COM", true, "ZQ150", nullptr, "5", "3", "IDS_CMachine_str44"},
        OkCase{"RangeEnd248", "COM", true, "ZQ150", nullptr, "5", "248", "IDS_CMachine_str39"},
        OkCase{"IpRangeAcrossNetworks", "Enternet", true, "ZQ150", nullptr, "192.168.0.10", "192.168.1.5",
               "IDS_CMachine_str43"},
        OkCase{"IpRangeEndBelowStart", "Enternet", true, "ZQ150", nullptr, "192.168.0.10", "192.168.0.5",
               "IDS_CMachine_str44"},
        OkCase{"RangeNobodyAnswers", "COM", true, "ZQ150", nullptr, "1", "2", "IDS_CMachine_str46"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewMachineDlgTest, ARectifierIsStoredByItsModelName) {
  Open();
  Select(1089, "TLK150A rectifier");
  dlg->OnBnClickedOk();
  ASSERT_EQ(dlg->GetRecordCount(), 1);
  EXPECT_EQ(dlg->GetRecords()[0].model, "TLK150ARECTIFIER");
  EXPECT_EQ(dlg->GetRecords()[0].version, "V1.00");
}

TEST_F(NewMachineDlgTest, NoLinkForTheSearch) {
  port.refuseManager = true;
  Open();
  Several();
  Edit(1163)->setText("3");
  dlg->OnBnClickedOk();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"IDS_CMachine_str45"}));
  EXPECT_TRUE(port.registered.empty());
}

// Counter 5, stations 1 to 4 of which 2, 3 and 4 answer: named 5, 6 and 7; the counter is 8
// after OK even when only some are chosen, and back at 5 when the result is cancelled.
TEST_F(NewMachineDlgTest, ARangeIsSearchedNamedAndChosen) {
  // Station 1 gets no entry and stays silent. Station 4 replies but has no word at 0x2103, so its
  // model stays unknown and it is listed under IDS_CMachine_str47.
  for (std::uint32_t s : {2u, 3u, 4u}) port.answers[s] = Answer::Reply;
  port.words[{2, 0x2103}] = 267;  // ZQ150
  port.words[{3, 0x2103}] = 271;  // ZQ850, of which no version is loaded
  Open();
  dlg->SetNameCounter(5);
  Select(1089, "ZQ150");
  Select(1093, "V2.00");
  Several();
  Edit(1163)->setText("4");

  // Queued before OK is pressed, because the result dialog opens inside OnBnClickedOk() and has to
  // be answered from there.
  modals.Expect<CFindMachineDlg>([](CFindMachineDlg* result) { result->reject(); });
  dlg->OnBnClickedOk();
  EXPECT_NE(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->GetNameCounter(), 5);

  std::vector<tagConverterInfo> shown;
  modals.Expect<CFindMachineDlg>([&](CFindMachineDlg* result) {
    for (int row = 0; row < 3; ++row) shown.push_back(result->Record(row));
    // Row 1 is station 3. Row 2 is not ticked here and does not come back either, which leaves
    // station 2 as the one record.
    result->SetTicked(1, false);
    result->accept();
  });
  dlg->OnBnClickedOk();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].name, "ZQ150-V2.10-5");
  EXPECT_EQ(shown[0].version, "V2.00");  // the chosen version stays with the chosen model
  EXPECT_EQ(shown[1].name, "ZQ850-V1.00-6");
  EXPECT_EQ(shown[1].version, "V1.00");
  EXPECT_EQ(shown[2].name, "IDS_CMachine_str47-V1.00-7");
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(dlg->GetRecordCount(), 1);
  EXPECT_EQ(dlg->GetRecords()[0].station, 2);
  EXPECT_EQ(dlg->GetNameCounter(), 8);
  EXPECT_TRUE(port.registered.empty());
}

}  // namespace
