// The parameter editing view offscreen over the shipped ZQ150 and ZQ5500 tables and the fake
// link manager: group rows and their colours, the hidden group, the editor set per kind by a
// real click, marks toggled from the first column and handed to the other views, an edit typed
// and committed, F5 and the context menu's commands, value updates and the value dialogs.
#include "tests/app/views/parameters/para_edit_view_fixture.h"

namespace {

// ParaEditRows gives the expected rows, and the view must show each of them with the same texts,
// images and colours. Both models run through one view, so every pass has to leave hidden mode off
// before the next drive is bound. GroupItem and CodeItem return 0 when no such row exists, which
// is why the handles are checked before their cells are read.
TEST_F(ParaEditView, GroupRowsColoursAndTheHiddenGroupOnBothModels) {
  for (const char* model : {"ZQ150", "ZQ5500"}) {
    CMachine& drive = Bind(model);
    const std::vector<tagParaGroupRow> rows = ParaEditRows(drive, false);
    int groupRows = 0;
    for (const tagParaGroupRow& row : rows) {
      const HTREEITEM group = view->GroupItem(row.group);
      ASSERT_NE(group, 0u) << model << " " << row.group;
      EXPECT_EQ(Cell(group, 0), row.heading);
      EXPECT_EQ(list->GetItemImage(group, 0), kImageGroupClosed);
      // Stripes follow the count of listed groups, not the group number, so a gap in the numbering
      // does not put two equal bands side by side. The first heading (count 0) has 0xFFEBDC, the
      // second 0xF2EEEE, the third 0xFFEBDC again.
      for (int c = 0; c < kParaEditColumns; ++c)
        EXPECT_EQ(Back(group, c), groupRows % 2 ? 0xF2EEEEu : 0xFFEBDCu) << model << " " << row.group << " " << c;
      ++groupRows;
      for (const tagParaCodeRow& code : row.codes) {
        const HTREEITEM item = view->CodeItem(code.group, code.index);
        ASSERT_NE(item, 0u);
        // Column 0 carries only the mark image here, so the model's cells sit one column further
        // right: cells[0] is in column 1 and cells[2], the value, in column 3.
        EXPECT_EQ(Cell(item, 1), code.cells[0]);
        EXPECT_EQ(Cell(item, 3), code.cells[2]);
        EXPECT_EQ(list->GetItemImage(item, 0), kImageNotMarked);
        EXPECT_EQ(list->GetItemImage(item, 1), code.image);
        EXPECT_EQ(TextColour(item, 3), code.readOnly ? 0x808080u : 0x0000FFu) << code.cells[0];
        if (code.readOnly) {
          EXPECT_EQ(TextColour(item, 2), 0x808080u) << code.cells[0];
        }
      }
    }
    EXPECT_EQ(view->GroupItem(49), 0u) << model;
    // The flag is a global that the view consults when it refreshes its rows, so each change is
    // followed by RefreshAllRows. Left on, it would make the check for the absent group 49 fail
    // for the second model.
    g_bHiddenMode = true;
    view->RefreshAllRows();
    EXPECT_NE(view->GroupItem(49), 0u) << model;
    g_bHiddenMode = false;
    view->RefreshAllRows();
    EXPECT_EQ(view->GroupItem(49), 0u) << model;
    view->OnExpandAll();
    SaveViewPicture(*view, QString("para_edit_%1.png").arg(model));
    view->resize(1800, 900);  // the widths stay those of the first showing: every column in sight
    SaveViewPicture(*view, QString("para_edit_%1_wide.png").arg(model));
    view->resize(1400, 900);
  }
}

// The edit mode, flags and option count belong to the value column as a whole, not to a row. A
// click rewrites them for the code under it, so each case clicks first and reads the column
// straight after.
TEST_F(ParaEditView, AClickOnTheValueSetsTheEditorOfItsKind) {
  CMachine& drive = Bind("ZQ150");
  view->OnExpandAll();
  // The first read-only code of the tables.
  int readOnlyGroup = -1, readOnlyIndex = -1;
  // The read-only code is looked up in the rows rather than fixed by number. The test on
  // readOnlyGroup < 0 keeps the first match, because the loops run on to the end.
  for (const tagParaGroupRow& row : ParaEditRows(drive, false)) {
    for (const tagParaCodeRow& code : row.codes) {
      if (code.readOnly && readOnlyGroup < 0) {
        readOnlyGroup = code.group;
        readOnlyIndex = code.index;
      }
    }
  }
  ASSERT_GE(readOnlyGroup, 0);
  // The expected fields are parts of the format word named beside each case. For 0x1986 the low
  // byte 0x86 is the flags and the low bits of 0x19 give mode 1; 0x1A8E gives flags 0x8E and mode
  // 2. The option count sits from bit 25 upwards.
  const struct {
    int group, index;
    int mode, flags, count;
  } cases[] = {
      {0, 3, 1, 0x86, 0},  // decimal: 0x1986
      {0, 0, 2, 0x8E, 3},  // three options: 3 << 25 | 0x1A8E
      {7, 1, 0, 0, 0},     // hexadecimal: 0x1800
      {readOnlyGroup, readOnlyIndex, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Click(view->CodeItem(c.group, c.index), kParaEditValueColumn);
    EXPECT_EQ(ValueColumn().nEditMode, c.mode) << c.group << "." << c.index;
    EXPECT_EQ(ValueColumn().nEditFlags, c.flags) << c.group << "." << c.index;
    EXPECT_EQ(ValueColumn().nOptionCount, c.count) << c.group << "." << c.index;
  }
}

TEST_F(ParaEditView, AHundredthCodeHasARowAndEveryOptionIsOffered) {
  // The reference points into the model's table itself, so the added codes and options must be in
  // place before Bind builds the rows from it.
  tagFunGroup& g = FindModelTables("ZQ150", "")->groups[5];
  // New codes continue at g.count, so the last one gets index 99 and register 5 * 256 + 99 = 1379.
  // The loop ends only because AddFunCode raises the count; the assertion leaves the test if a
  // code is refused, instead of trying the same index forever.
  while (g.count < FUN_GROUP_SIZE) {
    tagFunCodeFields f;
    f.index = g.count;
    f.comRegister = f.ethRegister = 5 * 256 + g.count;
    f.name = "Code " + std::to_string(g.count);
    f.minText = "0";
    f.maxText = "200";
    f.defaultText = "0";
    f.kind = 0;
    ASSERT_EQ(AddFunCode(g, f), 0);
  }
  // The options go to code 99, each with its number in front of the text. 150 of them are more
  // than the seven bits above bit 25 can hold (at most 127), so this code takes the path where the
  // count stays 0.
  for (int v = 0; v < 150; ++v) ASSERT_GE(AddFunOption(g, 99, std::to_string(v) + ":Choice " + std::to_string(v), v), 0);
  Bind("ZQ150");
  view->OnExpandAll();
  const HTREEITEM last = view->CodeItem(5, 99);
  ASSERT_NE(last, 0u);
  EXPECT_EQ(Cell(last, 1), "P05.99");
  EXPECT_EQ(Cell(last, 3), "0:Choice 0");
  Click(last, kParaEditValueColumn);
  EXPECT_EQ(ValueColumn().nEditMode, 2);
  EXPECT_EQ(ValueColumn().nOptionCount, 0);  // more than the word can count: the list ends with null
  // The click only prepared the column; Return opens the editor. The combo box is then found
  // through the list's hEdit and must hold all 150 entries although the count read 0.
  QTest::keyClick(window, Qt::Key_Return);
  auto* combo = qobject_cast<QComboBox*>(list->Data()->hEdit);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 150);
  EXPECT_EQ(combo->itemText(149), "149:Choice 149");
  combo->hidePopup();
  QTest::keyClick(combo, Qt::Key_Escape);
}

TEST_F(ParaEditView, MarksToggleFromTheFirstColumnAndReachTheOtherViews) {
  Bind("ZQ150");
  view->OnExpandAll();
  const HTREEITEM item = view->CodeItem(0, 2);
  const int modeBefore = ValueColumn().nEditMode;
  Click(item, 0);
  EXPECT_EQ(list->GetItemImage(item, 0), kImageMarked);
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // two clicks, not a double click
  Click(item, 0);
  EXPECT_EQ(list->GetItemImage(item, 0), kImageNotMarked);
  // Each toggle tells two receivers, first the selected view (add or remove) and then the group
  // page (check or uncheck). Two clicks therefore leave four entries in this order.
  EXPECT_EQ(views.log, (std::vector<std::string>{"add P00.02", "check 0.2", "remove P00.02", "uncheck 0.2"}));
  EXPECT_EQ(ValueColumn().nEditMode, modeBefore);  // no editor prepared

  // Select group and clear selection through the context menu's commands.
  views.log.clear();
  // A mark outside group 0 shows later that clearing reaches beyond the current group. MarkCode
  // itself logs nothing, since the 20 entries counted below are used up by the ten codes of group
  // 0.
  view->MarkCode(1, 0);
  // Column 2 moves the caret into group 0, which OnSelectGroup works on, without toggling a mark
  // as column 0 would.
  Click(view->CodeItem(0, 5), 2);
  view->OnSelectGroup();
  for (int k = 0; k < 10; ++k) EXPECT_EQ(list->GetItemImage(view->CodeItem(0, k), 0), kImageMarked) << k;
  EXPECT_EQ(views.log.size(), 20u);
  views.log.clear();
  view->OnClearSelection();
  EXPECT_EQ(views.log.size(), 22u);  // ten of group 0 and P01.00
  EXPECT_EQ(list->GetItemImage(view->CodeItem(1, 0), 0), kImageNotMarked);
}

TEST_F(ParaEditView, StoredMarksShowOnBinding) {
  CMachine& drive = AddDrive("ZQ150");
  tagValueInfo mark;
  mark.nStrings = 0;
  mark.nValues = 1;
  // A stored mark packs the group into the high word and the index into the low word, so 3 << 16 |
  // 4 is P03.04. The marks are stored before FillParamTree, which reads them while it builds the
  // rows.
  mark.values[0] = 3 << 16 | 4;
  ASSERT_TRUE(drive.m_pRecordStore.load()->AddMark(mark));
  // The store accepts this mark, but there is no row for it; filling has to pass over it and still
  // show the other one.
  mark.values[0] = 20 << 16 | 1;  // a code the model lacks
  ASSERT_TRUE(drive.m_pRecordStore.load()->AddMark(mark));
  view->FillParamTree(&drive, false);
  EXPECT_EQ(list->GetItemImage(view->CodeItem(3, 4), 0), kImageMarked);
  EXPECT_EQ(list->GetItemImage(view->CodeItem(3, 3), 0), kImageNotMarked);
}

// The sequence is the user's: a click puts the caret on the cell, Return opens the editor, the
// text is typed and a second Return commits it. A commit shows up in four places: the cell text,
// its colour, the queued write and the drive's value array.
TEST_F(ParaEditView, AValueTypedAndEnteredIsCommittedShownAndMarked) {
  CMachine& drive = Bind("ZQ150");
  view->OnExpandAll();
  const HTREEITEM item = view->CodeItem(0, 3);  // 10.00 .. 600.00 Hz, scale 100
  Click(item, kParaEditValueColumn);
  QTest::keyClick(window, Qt::Key_Return);
  Type("45.5");
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(Cell(item, 3), "45.50");
  EXPECT_EQ(Back(item, 3), kCellModified);
  // The drive holds whole numbers, so 45.5 at scale 100 goes out as 4550, while the cell pads the
  // text to two decimals.
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(0, 3)), std::vector<std::uint16_t>{4550});
  EXPECT_EQ(drive.m_paraValue[0][3], 4550);

  // Refused by the check: the cell keeps its value, nothing is written.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  Click(item, kParaEditValueColumn);
  QTest::keyClick(window, Qt::Key_Return);
  Type("900");
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(Cell(item, 3), "45.50");
  // The one write is still the earlier 4550; 900 lies above the maximum of 600.00.
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(0, 3)).size(), 1u);

  // An option picked from the drop-down commits its number.
  const HTREEITEM options = view->CodeItem(0, 1);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  Click(options, kParaEditValueColumn);
  QTest::keyClick(window, Qt::Key_Return);
  auto* combo = qobject_cast<QComboBox*>(list->Data()->hEdit);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  combo->hidePopup();
  combo->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends the signal itself to imitate a pick.
  emit combo->activated(1);
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(Cell(options, 3), "1:Terminals");
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(0, 1)), std::vector<std::uint16_t>{1});
}

TEST_F(ParaEditView, ValueUpdatesRewriteTheNamedValueCells) {
  CMachine& drive = Bind("ZQ5500");
  // The array is changed directly, so the cells stay as they were until a message names them.
  drive.m_paraValue[0][3] = 1234;
  drive.m_paraValue[0][4] = 2222;
  drive.m_paraValue[7][2] = 12345;
  // The message packs group, first index and count as group << 24 | first << 16 | count. This one
  // covers P00.03 alone; the next covers P07.02 to P07.04.
  view->UpdateParamValues(0 << 24 | 3 << 16 | 1);
  view->UpdateParamValues(7 << 24 | 2 << 16 | 3);
  EXPECT_EQ(Cell(view->CodeItem(0, 3), 3), "12.34");
  EXPECT_EQ(Cell(view->CodeItem(0, 4), 3), "50.00");  // not named
  EXPECT_EQ(Cell(view->CodeItem(7, 2), 3), "0x3039");
  view->UpdateParamValues(60 << 24 | 0 << 16 | 5);  // no such group: nothing
}

TEST_F(ParaEditView, F5AndTheReadCommandsQueueOnlyForAConnectedDrive) {
  CMachine& drive = Bind("ZQ150", kConnConnecting);
  view->OnExpandAll();
  // The row under the caret decides which group F5 reads, here group 2.
  Click(view->CodeItem(2, 1), 2);
  port.ClearTasks();
  QTest::keyClick(window, Qt::Key_F5);
  Drain();
  EXPECT_TRUE(port.Tasks().empty());
  EXPECT_EQ(boxes, std::vector<std::string>{GetLangText("IDS_CFormViewMould_str12")});
  EXPECT_FALSE(view->IsCommandEnabled(CFormviewParaEdit::kCommandRefreshGroup));
  EXPECT_FALSE(view->IsCommandEnabled(CFormviewParaEdit::kCommandReadAll));

  drive.SetConnState(kConnOnline);
  EXPECT_TRUE(view->IsCommandEnabled(CFormviewParaEdit::kCommandRefreshGroup));
  QTest::keyClick(window, Qt::Key_F5);
  // The queue is copied because it is cleared below, and its size is then compared with that of a
  // full read.
  const std::vector<tagTaskItem> groupReads = port.Tasks();
  ASSERT_FALSE(groupReads.empty());
  // Every queued task must be a read (function 3) that starts inside group 2, at most ten
  // registers after its first code.
  const int first = drive.GetParaAddress(2, 0);
  for (const tagTaskItem& t : groupReads) {
    EXPECT_EQ(t.function, 3);
    EXPECT_GE(static_cast<int>(t.reg), first);
    EXPECT_LE(static_cast<int>(t.reg), first + 10);
  }
  port.ClearTasks();
  view->OnReadAll();
  EXPECT_GT(port.Tasks().size(), groupReads.size());
  Drain();
  // The single box is the one from the attempt before the drive was online; the later reads add
  // none.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ParaEditView, TheContextMenuCarriesItsCommandsByKey) {
  Bind("ZQ150", kConnOffline);
  view->OnExpandAll();
  const HTREEITEM group = view->GroupItem(0);
  EXPECT_EQ(list->GetItemImage(group, 0), kImageGroupOpen);
  QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, CellPoint(view->CodeItem(0, 0), 2));
  QMenu* menu = view->LastContextMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> texts;
  std::vector<int> disabled;
  for (QAction* a : menu->actions()) {
    texts.push_back(a->text().toStdString());
    // The disabled entries are gathered by the command number in the action's data, in menu order,
    // so the check does not depend on the texts.
    if (!a->isEnabled()) disabled.push_back(a->data().toInt());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Refresh group", "Read all", "Select group", "Clear selection",
                                             "Collapse all", "Expand all", "Radix display", "Help"}));
  // Offline: no reads; the caret is not on a value cell: no radix dialog.
  EXPECT_EQ(disabled, (std::vector<int>{32818, 32819, 32842}));
  // Entry 4, counted from zero, is "Collapse all" in the list compared above.
  menu->actions()[4]->trigger();
  EXPECT_EQ(list->GetItemImage(group, 0), kImageGroupClosed);
  menu->close();
}

TEST_F(ParaEditView, DoubleClicksOpenTheRadixAndPasswordDialogs) {
  CMachine& drive = Bind("ZQ150");
  view->OnExpandAll();
  const HTREEITEM hex = view->CodeItem(7, 1);
  // The fake dialogs hand back this value when they are confirmed, and the view commits it like a
  // typed one.
  dialogs.answer = 0x00A5;
  DoubleClick(hex, kParaEditValueColumn);
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"radix P07.01 31"});
  EXPECT_EQ(Cell(hex, 3), "0x00A5");
  EXPECT_EQ(Back(hex, 3), kCellModified);
  EXPECT_EQ(WrittenValues(drive.GetParaAddress(7, 1)), std::vector<std::uint16_t>{0x00A5});

  dialogs.log.clear();
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  DoubleClick(view->CodeItem(7, 0), kParaEditValueColumn);  // the model's password code
  ASSERT_FALSE(dialogs.log.empty());
  EXPECT_EQ(dialogs.log.back(), "password ZQ150");

  // The radix command for a decimal code of scale 1 with the caret on its value.
  dialogs.log.clear();
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::keyClick(window, Qt::Key_Escape);
  Click(view->CodeItem(0, 2), kParaEditValueColumn);
  EXPECT_FALSE(view->IsCommandEnabled(CFormviewParaEdit::kCommandRadix));  // options
  Click(view->CodeItem(8, 7), kParaEditValueColumn);
  EXPECT_TRUE(view->IsCommandEnabled(CFormviewParaEdit::kCommandRadix));
  // With ok off the dialog is opened and logged but returns as cancelled, so only the request is
  // checked here.
  dialogs.ok = false;
  view->OnRadixDialog();
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"radix P08.07 0"});
}

}  // namespace
