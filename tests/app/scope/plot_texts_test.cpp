// Channel names, the states of a channel's drive, and the read-out table's rows and cells.
#include "tests/app/scope/plot_fixture.h"

namespace {

// Checks how the plot turns a channel record and the drive texts into names, link and run states,
// units and finally the read-out table. The tests share the global store and its mode flags: they
// edit records or the fake drive, ask the plot again and compare the returned text, and for names
// also what was written back to the record. The read-out fixture builds on the channel fixture, so
// its table shows the same Pump drive. A flag set in a test steers the lookups after it, so the
// order of statements matters.
class ChannelTextTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    FakeOsciDriveTexts::Drive pump;
    pump.name = "Pump";
    pump.runState = "Running";
    pump.signals = {{5, "Speed"}, {6, "Run"}};
    pump.options = {{6, "2:On"}};
    texts.drives[1] = pump;
    tagOsciChannel& c = Use(0, 1, 0, 0x7000);
    c.nRow = 5;
    // Differs from the live "Pump\Speed", so a test can tell which of the two a lookup returned.
    OsciTextSet(c.szName, "Stored\\Name");
  }
  static std::string Stored() { return OsciTextGet(g_OsciStore.Channel[0].szName); }
};

// A successful live lookup writes its result back to szName, the text a shown recording later
// falls back on. Lookups that fail must leave it as it was.
TEST_F(ChannelTextTest, NamesAreComposedLiveAndKeptForARecording) {
  EXPECT_EQ(plot->GetChannelName(0), "Pump\\Speed");
  EXPECT_EQ(Stored(), "Pump\\Speed");

  tagOsciChannel& c = g_OsciStore.Channel[0];
  c.nRow = 6;
  c.nKind = 1;  // a bit signal takes its parameter's option text
  EXPECT_EQ(plot->GetChannelName(0), "Pump\\Run\\2:On");
  g_bOsciFaultUpload = 1;
  EXPECT_EQ(plot->GetChannelName(0), "Pump\\Run");
  g_bOsciFaultUpload = 0;
  texts.drives[1].options.clear();  // no option has the parameter's value
  EXPECT_EQ(plot->GetChannelName(0), "Pump\\Run");
  // The option is back in place, yet the name stays bare: the kind decides, not whether an option
  // exists.
  c.nKind = 2;
  texts.drives[1].options = {{6, "2:On"}};
  EXPECT_EQ(plot->GetChannelName(0), "Pump\\Run");

  OsciTextSet(c.szName, "Saved\\Run");
  g_bOsciHistoryShown = 1;
  EXPECT_EQ(plot->GetChannelName(0), "Saved\\Run");
  // The fake's getters use at(), which throws for an absent drive, so the plot has to ask HasDrive
  // first.
  c.nDriveNo = 7;  // no such drive
  EXPECT_EQ(plot->GetChannelName(0), "Saved\\Run");
  g_bOsciHistoryShown = 0;
  // Without a recording the absent drive gives an empty text, which is not written back.
  EXPECT_EQ(plot->GetChannelName(0), "");
  EXPECT_EQ(Stored(), "Saved\\Run");

  c.nDriveNo = 1;
  // A known drive with an unknown row is another failure: the placeholder comes back instead of an
  // empty text.
  c.nRow = 40;  // a row the drive's table does not have
  EXPECT_EQ(plot->GetChannelName(0), g_strNoValue);
  EXPECT_EQ(Stored(), "Saved\\Run");
  EXPECT_EQ(plot->GetChannelName(20), "");
}

TEST_F(ChannelTextTest, ALongNameIsCutTo99Characters) {
  texts.drives[1].signals[5] = std::string(120, 's');
  // "Pump\" and 120 letters make 125 characters; the cut falls at the end, leaving the prefix and
  // 94 letters.
  const std::string name = plot->GetChannelName(0);
  EXPECT_EQ(name.size(), 99u);
  EXPECT_EQ(name, "Pump\\" + std::string(94, 's'));
  EXPECT_EQ(Stored(), name);
}

TEST_F(ChannelTextTest, DriveStates) {
  struct Case {
    int driveNo;
    int state;
    const char* link;
    const char* run;
  };
  // Initial and connecting share one text, and the run text does not depend on the link state. The
  // last two numbers have no entry in the fake.
  const Case cases[] = {
      {1, kConnOnline, "IDS_CFormviewStatus_str3", "Running"},
      {1, kConnOffline, "IDS_CFormviewStatus_str2", "Running"},
      {1, kConnConnecting, "IDS_CFormviewAlarm_str6", "Running"},
      {1, kConnInitial, "IDS_CFormviewAlarm_str6", "Running"},
      {0, kConnOnline, "IDS_CFormviewStatus_str2", ""},
      {kOsciDeletedDrive, kConnOnline, "IDS_CFormviewStatus_str2", ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.driveNo) + " state " + std::to_string(t.state));
    g_OsciStore.Channel[0].nDriveNo = t.driveNo;
    // Drive 1 gets the state even in the rows about another number, so their offline text comes
    // from the absent drive, not from kConnOffline.
    texts.drives[1].state = t.state;
    EXPECT_EQ(plot->GetLinkStateText(0), t.link);
    EXPECT_EQ(plot->GetRunStateText(0), t.run);
  }
  g_OsciStore.Channel[0].nDriveNo = 1;
  g_bOsciHistoryShown = 1;
  EXPECT_EQ(plot->GetRunStateText(0), "");
}

TEST_F(ChannelTextTest, UnitText) {
  OsciTextSet(g_OsciStore.Channel[0].szUnit, "rpm");
  EXPECT_EQ(plot->GetUnitText(0), "rpm");
  EXPECT_EQ(plot->GetUnitText(-1), "");
}

// Plot (100, 31)-(900, 400) in an outer area from 0: the table starts at x 50, 10 below y.
// Every character is 7 units wide, a line 16 high.
class ReadoutTest : public ChannelTextTest {
 protected:
  static std::int32_t Width(const std::string& s) { return static_cast<std::int32_t>(s.size()) * 7; }
  void SetUp() override {
    ChannelTextTest::SetUp();
    plot->SetPlotRect(100, 31, 900, 400, 0, 0, 1000, 500);
    // 20,000 samples over 800 pixels are 25 per column; at 32 ms per 64-sample packet the plot
    // spans 10 s.
    View(99'999, 100'000, 20'000);
    trend->m_nPeriodMs = 32;
  }
};

TEST_F(ReadoutTest, NoShownChannelGivesTheHeadersOnly) {
  g_OsciStore.nChannels = 1;
  g_OsciStore.Channel[0].bShown = 0;
  const tagOsciReadout r = plot->BuildReadout(400, 16, Width);
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(r.columns[kReadoutName].header, "IDS_CFormviewOsciListBar_str1:");
  const char* keys[] = {"IDS_CFormviewOsciListBar_str12", "IDS_CFormViewMould_str16", "IDS_CFormViewMould_str17",
                        "IDS_CFormViewMould_str18",       "IDS_CFormViewMould_str19", "IDS_CFormViewMould_str20",
                        "IDS_CFormviewModifyPara_str5",   "IDS_CFormviewModifyPara_str4", "IDS_CFormViewMould_str2"};
  // The name header is checked apart because a colon follows its text; the others show theirs
  // unchanged.
  for (int col = kReadoutColour; col < kReadoutColumns; ++col)
    EXPECT_EQ(r.columns[static_cast<std::size_t>(col)].header, keys[col - kReadoutColour]) << col;
  const tagOsciRect h = r.HeaderCell(kReadoutName);
  EXPECT_EQ((std::array{h.left, h.top, h.right, h.bottom}), (std::array{50, 410, 50 + 30 * 7, 426}));
}

TEST_F(ReadoutTest, RowsOfTheShownChannelsInRecordOrder) {
  // Record 0 shown, 1 hidden, 2 shown but not enabled: its stored name is not measured.
  texts.drives[1].signals[5] = "A very long signal name for the table";  // "Pump\" + 37: 42 characters
  tagOsciChannel& c0 = g_OsciStore.Channel[0];
  c0.crColour = 0x0000FF;
  c0.nMax = 30;
  c0.nMin = -4;
  OsciTextSet(c0.szUnit, "Hz");
  Put(0, 99'999, 30);
  Use(1, 1, 0, 0x7001).bShown = 0;
  tagOsciChannel& c2 = Use(2, 1, 0, 0x7002);
  c2.bEnabled = 0;
  OsciTextSet(c2.szName, std::string(60, 'x'));
  g_OsciStore.nChannels = 3;
  // Cursor A lies 200 from the left edge, B on the right edge: indexes 84,999 and 99,999. The
  // 15,000 samples between them, 0.5 ms each, give the 7.5 s of the time column.
  plot->SetCursors(200, 0, true);

  const tagOsciReadout r = plot->BuildReadout(400, 16, Width);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].channel, 0);
  EXPECT_EQ(r.rows[1].channel, 2);
  // 42 characters exceed the minimum of 30 seen with no rows; measuring the disabled record's 60
  // would give 420.
  EXPECT_EQ(r.columns[kReadoutName].width, 42 * 7);
  EXPECT_EQ(r.columns[kReadoutColour].left, 50 + 42 * 7 + 20);
  EXPECT_EQ(r.columns[kReadoutColour].width, 30 * 7);
  const std::int32_t latest = 50 + 42 * 7 + 20 + 30 * 7 + 35;
  for (int col = kReadoutLatest; col < kReadoutColumns; ++col) {
    EXPECT_EQ(r.columns[static_cast<std::size_t>(col)].left, latest + (col - kReadoutLatest) * 70) << col;
    EXPECT_EQ(r.columns[static_cast<std::size_t>(col)].width, 70) << col;
    EXPECT_EQ(r.columns[static_cast<std::size_t>(col)].align, enOsciAlign::Centre) << col;
  }
  EXPECT_EQ(r.columns[kReadoutName].align, enOsciAlign::Left);

  const tagOsciReadoutRow& row = r.rows[0];
  EXPECT_EQ(row.crColour, 0x0000FFu);
  EXPECT_EQ(row.texts[kReadoutName], "Pump\\A very long signal name for the table");
  EXPECT_EQ(row.texts[kReadoutColour], "");
  EXPECT_EQ(row.texts[kReadoutLatest], "30");
  // No sample was written at 84,999, so A is empty and no delta can be formed; the time needs just
  // the positions.
  EXPECT_EQ(row.texts[kReadoutCursorA], "");
  EXPECT_EQ(row.texts[kReadoutCursorB], "30");
  EXPECT_EQ(row.texts[kReadoutDelta], "");
  EXPECT_EQ(row.texts[kReadoutTime], "00:07:500");
  EXPECT_EQ(row.texts[kReadoutMax], "30");
  EXPECT_EQ(row.texts[kReadoutMin], "-4");
  EXPECT_EQ(row.texts[kReadoutUnit], "Hz");
  EXPECT_EQ(r.rows[1].texts[kReadoutName], std::string(60, 'x'));

  // Row 1 spans 442..458; its colour mark is the middle third.
  const tagOsciRect cell = r.Cell(1, kReadoutLatest);
  EXPECT_EQ((std::array{cell.left, cell.top, cell.right, cell.bottom}), (std::array{latest, 442, latest + 70, 458}));
  // A third of the 16-high row is 5 in whole numbers, taken off both the top and the bottom.
  const tagOsciRect mark = r.rows[1].rcColour;
  EXPECT_EQ((std::array{mark.left, mark.top, mark.right, mark.bottom}),
            (std::array{50 + 42 * 7 + 20, 447, 50 + 42 * 7 + 20 + 30 * 7, 453}));
}

}  // namespace
