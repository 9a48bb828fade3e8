// The parameter document window against drivesim, over serial and UDP: the window opens on a
// connected drive through the drive selection, F5 and read all bring every value the simulator
// holds into the editing view's cells (through the main frame's handling of WM_DRIVE_PARAM), a
// value typed with real keys in the editing view or on a group page reaches the drive's
// register, and a check by reference that completes after another drive became current is
// written for its own drive without touching any view.
#include "tests/app/model/links/links_fixture.h"
#include "tests/app/views/view_test_app.h"

#include "app/model/machine_list.h"
#include "app/model/modify_records.h"
#include "app/controls/tree_list_hosts.h"
#include "app/model/para_edit_rows.h"
#include "app/model/para_pages.h"
#include "app/model/view_services.h"
#include "app/shell/drive_dispatch.h"
#include "app/views/parameters/AllParaTabPane.h"
#include "app/views/parameters/FormViewMould.h"
#include "app/views/parameters/FormviewModifyPara.h"
#include "app/views/parameters/FormviewParaEdit.h"
#include "app/views/parameters/param_doc_view.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace links_test {
namespace {

class ParaEditOnDrive : public LinkTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    RegisterParameterDocView();
    for (auto which : {enDocWindow::Osci, enDocWindow::Control})
      SetDocViewFactory(which, [](const std::string&, const std::string&) { return new QWidget; });
    mdi = std::make_unique<QMdiArea>();
    mdi->resize(1400, 900);
    tagDriveFrameHooks h;
    h.mdiArea = [this] { return mdi.get(); };
    h.curMachine = &cur;
    h.paramFrame = &paramFrame;
    h.controlFrame = &controlFrame;
    h.osciFrame = &osciFrame;
    dispatch = std::make_unique<CDriveMessageDispatch>(h);
  }
  void TearDown() override {
    if (cur) dispatch->ForgetMachine(cur);
    mdi.reset();
    dispatch.reset();
    for (auto which : {enDocWindow::Osci, enDocWindow::Param, enDocWindow::Control}) SetDocViewFactory(which, {});
    g_pCurMachine = nullptr;
    LinkTest::TearDown();
  }
  // The drive messages a main frame would have received, handed to its dispatch.
  void Deliver() {
    while (auto m = sink->TryPop()) seen.push_back(*m);
    for (; delivered < seen.size(); ++delivered) {
      const platform::PostedMessage& m = seen[delivered];
      if (m.msg == WM_DRIVE_PARAM) dispatch->OnDriveParam(m.wParam, m.lParam);
    }
  }
  int ParamMessagesSince(std::size_t from) {
    int n = 0;
    for (std::size_t k = from; k < seen.size(); ++k) n += seen[k].msg == WM_DRIVE_PARAM;
    return n;
  }
  // First registers of the read plan's batches outside the hidden group, of one group when
  // group >= 0.
  std::vector<int> Batches(CMachine& drive, int group) {
    std::vector<int> out;
    for (const int item : drive.m_readPlan) {
      const int reg = static_cast<int>(static_cast<std::uint32_t>(item) >> 16);
      const int para = drive.FindParaByAddress(reg);
      const int g = para >> 16;
      if (para >= 0 && g != drive.m_pListItem->hiddenGroup && (group < 0 || g == group)) out.push_back(reg);
    }
    return out;
  }
  // Waits until every batch was read since the recorder was cleared and the drive has posted
  // its values, then hands the messages to the dispatch.
  bool WaitReadAndDeliver(const std::vector<int>& batches, std::size_t from) {
    const bool read = recorder->WaitFrames(
        [&](const std::vector<Frame>& frames) {
          return std::all_of(batches.begin(), batches.end(), [&](int reg) {
            return std::any_of(frames.begin(), frames.end(),
                               [&](const Frame& f) { return f.function == 3 && f.reg == reg && f.result == 0; });
          });
        },
        10000);
    if (!read) return false;
    const int wanted = static_cast<int>(batches.size());
    if (!WaitMessages([&](const auto&) { return ParamMessagesSince(from) >= wanted; })) return false;
    Deliver();
    return true;
  }
  // Gives every code of the group read in batches a value of its own in the simulator.
  void SetSimValues(CMachine& drive, int group) {
    const tagFunGroup& g = FindModelTables("ZQ150", "")->groups[static_cast<std::size_t>(group)];
    for (int i = 0; i < g.count; ++i) {
      const tagFunCode& c = g.entries[static_cast<std::size_t>(i)];
      if (c.batchMode == 2) continue;
      int value = 100 + group * 10 + i;
      if (c.kind == 0)
        for (const tagFunOption* o = c.options; o; o = o->next) value = o->value;
      ASSERT_EQ(sim.Control(target + " set " + std::to_string(drive.GetParaAddress(group, i)) + " " +
                            std::to_string(value)),
                "ok");
    }
  }
  // Every value cell of the group shows the simulator's value in the code's form.
  void ExpectSimValues(CMachine& drive, int group) {
    CMachine probe("ZQ150", "", false);
    const tagFunGroup& g = FindModelTables("ZQ150", "")->groups[static_cast<std::size_t>(group)];
    for (int i = 0; i < g.count; ++i) {
      if (g.entries[static_cast<std::size_t>(i)].batchMode == 2) continue;
      const int value = SimValue(target, drive.GetParaAddress(group, i));
      ASSERT_GE(value, 0);
      probe.m_paraValue[group][i] = static_cast<std::uint16_t>(value);
      const LPCWSTR text = view->TreeList()->GetItemText(view->CodeItem(group, i), kParaEditValueColumn);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(QString::fromUtf16(text).toStdString(), ParaEditValueText(probe, group, i))
          << FormatParaCode(group, i) << " " << value;
    }
  }
  QPoint CellPoint(HTREEITEM item, int column) { return CellPoint(view->TreeList(), item, column); }
  QPoint CellPoint(CTreeListCtrl* list, HTREEITEM item, int column) {
    list->SendMessage(TVM_ENSUREVISIBLE, static_cast<WPARAM>(column), static_cast<LPARAM>(item));
    RECT rc{};
    rc.left = static_cast<LONG>(item);
    list->SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(column) << 24 | 0x80, reinterpret_cast<LPARAM>(&rc));
    return list->viewport()->mapTo(mdi.get(), QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
  }
  void Click(HTREEITEM item, int column) { Click(view->TreeList(), item, column); }
  void Click(CTreeListCtrl* list, HTREEITEM item, int column) {
    QTest::mouseClick(mdi->windowHandle(), Qt::LeftButton, Qt::NoModifier, CellPoint(list, item, column));
  }
  // Clicks the value cell and types the text into its editor.
  void TypeValue(CTreeListCtrl* list, HTREEITEM item, const std::string& text) {
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Click(list, item, kParaEditValueColumn);
    Key(Qt::Key_Return);
    for (const char ch : text) QTest::keyClick(mdi->windowHandle(), ch);
    Key(Qt::Key_Return);
  }
  bool WaitWritten(int reg) {
    return recorder->WaitFrames(
        [&](const auto& frames) {
          return std::any_of(frames.begin(), frames.end(),
                             [&](const Frame& f) { return f.function == 6 && f.reg == reg && f.result == 0; });
        },
        5000);
  }
  // A ZQ150 on the simulator over the link, online.
  void StartOnlineDrive(int link, CMachine*& drive) {
    ASSERT_NO_FATAL_FAILURE(StartSim("ZQ150"));
    target = link == kLinkSerial ? "1" : "127.0.0.2";
    drive = AddDrive("ZQ150", link, link == kLinkSerial ? 1 : kIp2);
    ASSERT_TRUE(Connect(*drive, link));
    ASSERT_TRUE(WaitPosted(drive, WM_DRIVE_MESSAGE, static_cast<LPARAM>(kDriveMsgOnline)));
  }
  // Opens the window on the connected drive, active and sized.
  void OpenWindowOn(CMachine* drive) {
    mdi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mdi.get()));
    dispatch->SelectMachine(drive);
    ASSERT_NE(paramFrame, nullptr);
    pane = dynamic_cast<CAllParaTabPane*>(paramFrame->widget());
    ASSERT_NE(pane, nullptr);
    view = pane->EditView();
    ASSERT_EQ(static_cast<IFormviewParaEdit*>(view), g_pFormviewParaEdit);
    ASSERT_EQ(static_cast<IAllParaTabPane*>(pane), g_pAllParaTabPane);
    EXPECT_EQ(view->GetMachine(), drive);
    mdi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mdi.get()));
    mdi->setActiveSubWindow(paramFrame);  // the control panel's window came last
    QApplication::processEvents();
  }
  void Key(Qt::Key key) { QTest::keyClick(mdi->windowHandle(), key); }

  std::unique_ptr<QMdiArea> mdi;
  std::unique_ptr<CDriveMessageDispatch> dispatch;
  CMachine* cur = nullptr;
  QPointer<QMdiSubWindow> paramFrame, controlFrame, osciFrame;
  CAllParaTabPane* pane = nullptr;
  CFormviewParaEdit* view = nullptr;
  std::size_t delivered = 0;
  std::string target;
};

TEST_P(ParaEditOnDrive, F5AndReadAllFillTheSimulatorsValuesAndAnEditWritesTheRegister) {
  const int link = GetParam();
  CMachine* drive = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnlineDrive(link, drive));

  // The window opens on the selected drive with the editing view bound to it.
  ASSERT_NO_FATAL_FAILURE(OpenWindowOn(drive));
  ASSERT_GT(view->width(), 1000);
  view->OnExpandAll();

  // F5 on a row of group 3 reads that group.
  ASSERT_NO_FATAL_FAILURE(SetSimValues(*drive, 3));
  Deliver();
  recorder->Clear();
  std::size_t from = seen.size();
  Click(view->CodeItem(3, 2), 2);
  ASSERT_EQ(static_cast<HTREEITEM>(view->TreeList()->SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0)), view->CodeItem(3, 2));
  Key(Qt::Key_F5);
  ASSERT_TRUE(WaitReadAndDeliver(Batches(*drive, 3), from)) << Describe(recorder->Frames());
  ASSERT_NO_FATAL_FAILURE(ExpectSimValues(*drive, 3));

  // Read all: every group but the hidden one.
  const std::vector<tagParaGroupRow> rows = ParaEditRows(*drive, false);
  for (const tagParaGroupRow& row : rows) ASSERT_NO_FATAL_FAILURE(SetSimValues(*drive, row.group));
  Deliver();
  recorder->Clear();
  from = seen.size();
  view->OnReadAll();
  ASSERT_TRUE(WaitReadAndDeliver(Batches(*drive, -1), from)) << Describe(recorder->Frames());
  for (const tagParaGroupRow& row : rows) ASSERT_NO_FATAL_FAILURE(ExpectSimValues(*drive, row.group));
  EXPECT_TRUE(boxes.empty());
  SaveViewPicture(*view, QString("para_edit_sim_%1.png").arg(link));

  // A value typed into the cell and entered is written to the drive's register.
  const Writable w = FindWritable("ZQ150", 10, 20);
  ASSERT_GE(w.group, 0);
  const int reg = drive->GetParaAddress(w.group, w.index);
  const int value = w.minimum + 7;
  const std::string text = drive->FormatValue(w.group, w.index, static_cast<std::uint16_t>(value));
  const HTREEITEM item = view->CodeItem(w.group, w.index);
  TypeValue(view->TreeList(), item, text);
  ASSERT_TRUE(WaitWritten(reg)) << Describe(recorder->Frames());
  EXPECT_EQ(SimValue(target, reg), value);
  Deliver();
  EXPECT_EQ(QString::fromUtf16(view->TreeList()->GetItemText(item, kParaEditValueColumn)).toStdString(), text);

  // Hidden mode rebuilds the rows with the hidden group; forgetting the drive unbinds the view.
  g_bHiddenMode = true;
  dispatch->OnHiddenMode(0, 0);
  EXPECT_NE(view->GroupItem(drive->m_pListItem->hiddenGroup), 0u);
  g_bHiddenMode = false;
  dispatch->ForgetMachine(drive);
  EXPECT_EQ(view->GetMachine(), nullptr);
  EXPECT_EQ(view->TreeList()->GetRowCount(), 0);
}

std::string ValueCell(CTreeListCtrl* list, HTREEITEM item) {
  const LPCWSTR text = list->GetItemText(item, kParaEditValueColumn);
  return text ? QString::fromUtf16(text).toStdString() : std::string("<none>");
}
COLORREF ValueBack(CTreeListCtrl* list, HTREEITEM item) {
  return static_cast<COLORREF>(list->SendMessage(TLM_GETCELLBKCOLOR, item, kParaEditValueColumn));
}

TEST_P(ParaEditOnDrive, APageCommitReachesTheDriveAndALateCheckForAnotherDriveTouchesNoView) {
  const int link = GetParam();
  CMachine* drive = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnlineDrive(link, drive));
  // Work handed to the user-interface thread waits here until the test runs it.
  std::mutex uiMutex;
  std::condition_variable uiReady;
  std::deque<std::function<void()>> uiWork;
  SetUiPoster([&](std::function<void()> work) {
    std::lock_guard lock(uiMutex);
    uiWork.push_back(std::move(work));
    uiReady.notify_all();
  });
  ASSERT_NO_FATAL_FAILURE(OpenWindowOn(drive));

  // A value typed on the page of its group is written to the register and marked in the page
  // and the editing view.
  const Writable w = FindWritable("ZQ150", 10, 20);
  ASSERT_GE(w.group, 0);
  pane->setCurrentIndex(pane->GetPageTabIndex(kParaFirstGroupTab + w.group));
  QApplication::processEvents();
  CFormViewMould* page = pane->Page(w.group);
  ASSERT_EQ(page->GetMachine(), drive);
  const int reg = drive->GetParaAddress(w.group, w.index);
  const int value = w.minimum + 5;
  const std::string text = drive->FormatValue(w.group, w.index, static_cast<std::uint16_t>(value));
  recorder->Clear();
  TypeValue(page->TreeList(), page->CodeItem(w.index), text);
  ASSERT_TRUE(WaitWritten(reg)) << Describe(recorder->Frames());
  EXPECT_EQ(SimValue(target, reg), value);
  Deliver();
  EXPECT_EQ(ValueCell(page->TreeList(), page->CodeItem(w.index)), text);
  EXPECT_EQ(ValueBack(page->TreeList(), page->CodeItem(w.index)), kCellModified);
  EXPECT_EQ(ValueBack(view->TreeList(), view->CodeItem(w.group, w.index)), kCellModified);
  EXPECT_EQ(ValueCell(view->TreeList(), view->CodeItem(w.group, w.index)), text);

  // P00.04 lies between the values of P00.05 and P00.03: its check reads them from the drive
  // first. Another drive becomes current before the check completes.
  pane->setCurrentIndex(pane->GetPageTabIndex(kParaFirstGroupTab));
  QApplication::processEvents();
  CFormViewMould* page0 = pane->Page(0);
  const tagFunCode& upper = FindModelTables("ZQ150", "")->groups[0].entries[4];
  ASSERT_EQ(upper.maxText.substr(0, 1), "P");
  const int upperReg = drive->GetParaAddress(0, 4);
  const std::string upperText = drive->FormatValue(0, 4, static_cast<std::uint16_t>(SimValue(target, upperReg) - 100));
  recorder->Clear();
  TypeValue(page0->TreeList(), page0->CodeItem(4), upperText);
  {
    std::unique_lock lock(uiMutex);
    ASSERT_TRUE(uiReady.wait_for(lock, std::chrono::seconds(10), [&] { return !uiWork.empty(); }));
  }
  CMachine* other = AddDrive("ZQ150", link, link == kLinkSerial ? 2 : kIp3);
  dispatch->SelectMachine(other);
  ASSERT_EQ(page0->GetMachine(), other);
  ASSERT_EQ(view->GetMachine(), other);
  const std::string pageBefore = ValueCell(page0->TreeList(), page0->CodeItem(4));
  const std::string editBefore = ValueCell(view->TreeList(), view->CodeItem(0, 4));
  const int modifyRows = pane->ModifyView()->TreeList()->GetRowCount();
  std::deque<std::function<void()>> work;
  {
    std::lock_guard lock(uiMutex);
    work.swap(uiWork);
  }
  for (auto& f : work) f();
  // The drive the check was for gets its value; no view of the other drive changes.
  ASSERT_TRUE(WaitWritten(upperReg)) << Describe(recorder->Frames());
  EXPECT_EQ(drive->FormatParaValue(0, 4), upperText);
  Deliver();
  EXPECT_EQ(ValueCell(page0->TreeList(), page0->CodeItem(4)), pageBefore);
  EXPECT_NE(ValueBack(page0->TreeList(), page0->CodeItem(4)), kCellModified);
  EXPECT_EQ(ValueCell(view->TreeList(), view->CodeItem(0, 4)), editBefore);
  EXPECT_NE(ValueBack(view->TreeList(), view->CodeItem(0, 4)), kCellModified);
  EXPECT_EQ(pane->ModifyView()->TreeList()->GetRowCount(), modifyRows);
  // Deleting the current drive leaves no page holding it.
  dispatch->ForgetMachine(other);
  for (int g = 0; g < 50; ++g) EXPECT_EQ(pane->Page(g)->GetMachine(), nullptr) << g;
}

INSTANTIATE_TEST_SUITE_P(Links, ParaEditOnDrive, ::testing::Values(kLinkSerial, kLinkEthernet),
                         [](const auto& info) { return info.param == kLinkSerial ? "Serial" : "Udp"; });

}  // namespace
}  // namespace links_test
