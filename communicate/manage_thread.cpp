// The manage thread: the service order of the four lists, sending, time-outs, retries and
// completion. Every task time is a stamp of the monotonic clock, so neither midnight nor a
// change of the wall clock moves a time-out or a period.
#include "communicate/commu_manage.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

std::uint32_t Since(std::uint32_t now, std::uint32_t then) { return now - then; }

void MoveFrontToBack(std::list<tagTaskItem>& list) {
  if (list.size() > 1) list.splice(list.end(), list, list.begin());
}

}  // namespace

std::uint32_t CCommuManage::NowStamp() {
  const auto now = static_cast<std::uint32_t>(platform::MonotonicMs());
  return now == 0 ? 1 : now;
}

std::int64_t CCommuManage::SteadyUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool CCommuManage::AnyReady() const {
  for (const auto& l : m_listTask)
    for (const auto& t : l)
      if (t.state == TaskState_Ready) return true;
  return false;
}

CCommuManage::StepResult CCommuManage::ManageStep() {
  // Tasks wait, and no time-out runs, while the link is down.
  if (m_eCommuState.load() != CommuState_Connected) return StepResult::Idle;

  std::unique_lock<std::recursive_mutex> lk(m_lock);
  if (std::all_of(std::begin(m_listTask), std::end(m_listTask), [](const auto& l) { return l.empty(); }))
    return StepResult::Idle;
  if (m_nCursor > 3) m_nCursor = 0;
  auto& list = m_listTask[m_nCursor];
  if (list.empty()) {
    ++m_nCursor;
    return StepResult::Again;
  }
  tagTaskItem& f = list.front();
  switch (f.state) {
    case TaskState_Ready: return StepReady(list, f);
    case TaskState_Suspend: {
      MoveFrontToBack(list);
      ++m_nCursor;
      return AnyReady() ? StepResult::Again : StepResult::Idle;
    }
    case TaskState_Remove:
      list.pop_front();
      ++m_nCursor;
      return StepResult::Again;
    case TaskState_Sent:
      if (const std::uint32_t now = NowStamp(); Since(now, f.start) >= f.timeOut) {
        f.state = TaskState_Failed;
        m_nLastResult = kTaskResultTimeOut;
        if (m_eCommuType == CommuType_Serial) ArmLineGuard(f.timeOut, now);
      }
      // Wait on the request in flight; a reply or a state change wakes the thread early.
      return f.state == TaskState_Sent ? StepResult::AwaitReply : StepResult::Idle;
    case TaskState_Failed:
      f.state = TaskState_Ready;
      return StepResult::Again;
    case TaskState_Done: return StepDone(list);
  }
  // A state no operation stores; treat the task as one to drop.
  list.pop_front();
  return StepResult::Again;
}

CCommuManage::StepResult CCommuManage::StepReady(std::list<tagTaskItem>& list, tagTaskItem& f) {
  const std::uint32_t now = NowStamp();
  bool due = m_nCursor <= TaskType_Once1 || f.start == 0;
  if (!due) {
    std::uint32_t wait = 0;
    if (m_nLastResult == kTaskResultOk)
      wait = f.period;
    else if (m_nLastResult == kTaskResultTimeOut)
      wait = f.timeOut;
    due = Since(now, f.start) >= wait;
  }
  if (due) {
    if (f.attemptsLeft > 0 && LineGuardHolds(now)) return StepResult::Idle;
    f.start = now;
    SendStep(f);
    return StepResult::Again;
  }
  // Not due: pass it over, and pause once per pass over the cyclic lists when no one-shot
  // task waits.
  MoveFrontToBack(list);
  ++m_nCursor;
  StepResult r = StepResult::Again;
  if (m_listTask[0].empty() && m_listTask[1].empty()) {
    if (m_nIdle >= m_listTask[2].size() + m_listTask[3].size()) {
      m_nIdle = 0;
      r = StepResult::Idle;
    }
    ++m_nIdle;
  }
  return r;
}

void CCommuManage::ContinueAfterReply() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (int i = 0; i < kStepsAfterReply && m_CurrentTask.state != TaskState_Sent; ++i)
    if (ManageStep() != StepResult::Again) return;
}

void CCommuManage::SendStep(tagTaskItem& f) {
  if (f.attemptsLeft == 0) {
    f.state = TaskState_Done;  // completes with the last result
    return;
  }
  m_nLastResult = kTaskResultOk;
  --f.attemptsLeft;
  m_nReplyEndUs = 0;
  m_bNearSignalled = false;
  m_nSentAtUs = SteadyUs();
  m_CurrentTask = f;
  m_CurrentTask.state = TaskState_Sent;
  f.state = TaskState_Sent;
  if (m_eCommuType == CommuType_EthernetUDP && m_pLink)
    EthernetUDP_DealWith_SendNormal();
  else if (m_eCommuType == CommuType_Serial && m_pLink)
    Serial_DealWith_SendNormal();
  f.frameLength = m_CurrentTask.frameLength;
}

CCommuManage::StepResult CCommuManage::StepDone(std::list<tagTaskItem>& list) {
  tagTaskItem& f = list.front();
  // A request that timed out for good must not be matched by a late reply any more.
  if (m_CurrentTask.state == TaskState_Sent) CleanCurrentTask();
  if (f.callback)
    f.callback(f.user, f.tag, f.device, f.function, f.reg, f.count, f.data, f.extra, m_eCommuType,
               m_eCommuState.load(), m_nLastResult);
  if (m_nCursor <= TaskType_Once1) {
    list.pop_front();  // the cursor stays: a one-shot list is drained before moving on
    return StepResult::Again;
  }
  f.attemptsLeft = f.attempts;
  if (f.state != TaskState_Suspend && f.state != TaskState_Remove) f.state = TaskState_Ready;
  MoveFrontToBack(list);
  ++m_nCursor;
  m_nLastResult = kTaskResultOk;
  ErgodicList(TaskType_Cycle1);
  return StepResult::Again;
}

void CCommuManage::ErgodicList(int index) {
  auto& list = m_listTask[index];
  if (list.size() < 2) return;
  const std::uint32_t now = NowStamp();
  const std::int64_t sinceMidnight = UserGetMillisecond();
  auto best = list.end();
  std::int64_t bestOverdue = 0;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // A task never sent counts its time from midnight.
    const std::int64_t elapsed = it->start == 0 ? sinceMidnight : static_cast<std::int64_t>(Since(now, it->start));
    const std::int64_t overdue = elapsed - it->period;
    if (overdue > bestOverdue) {
      bestOverdue = overdue;
      best = it;
    }
  }
  if (best != list.end() && best != list.begin()) list.splice(list.begin(), list, best);
}

void CCommuManage::ArmLineGuard(std::uint16_t timeOut, std::uint32_t now) {
  // 3.5 characters of 11 bits, and 1.75 ms above 19200 baud; an unknown rate counts as the
  // slowest usual one.
  const std::int32_t baud = m_nSerialBaud > 0 ? m_nSerialBaud : 9600;
  const std::uint32_t silenceMs = baud > 19200 ? 2 : static_cast<std::uint32_t>((38500 + baud - 1) / baud);
  m_nGuardMs = std::clamp<std::uint32_t>(timeOut / 2u, silenceMs, 500);
  m_dwGuardFrom = now;
  m_bLineGuard = true;
}

bool CCommuManage::LineGuardHolds(std::uint32_t now) {
  if (!m_bLineGuard) return false;
  if (Since(now, m_dwGuardFrom) < m_nGuardMs) return true;
  m_bLineGuard = false;
  m_pLink->ClearComBuf();
  return false;
}

void CCommuManage::ApplyReply(enTaskState state, std::uint8_t result) {
  const int index = m_CurrentTask.type;
  if (index >= 0 && index <= 3 && !m_listTask[index].empty()) {
    const enTaskState front = m_listTask[index].front().state;
    if (front == TaskState_Sent || front == TaskState_Failed || front == TaskState_Done) m_nLastResult = result;
  }
  UpdateCurrentTask(state);
}

void CCommuManage::UpdateCurrentTask(enTaskState state) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_CurrentTask.state = state;
  const int index = m_CurrentTask.type;
  if (index >= 0 && index <= 3 && !m_listTask[index].empty()) {
    tagTaskItem& f = m_listTask[index].front();
    if (f.state == TaskState_Sent || f.state == TaskState_Failed || f.state == TaskState_Done) {
      f.state = state;
      const std::uint32_t words = std::min<std::uint32_t>(m_CurrentTask.count, 256);
      std::memcpy(f.data, m_CurrentTask.data, words * sizeof(std::uint16_t));
    }
  }
  CleanCurrentTask();
  Wake();
}
