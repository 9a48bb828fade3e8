/*
 * Keeps a map from a drive to the sink of its running transfer. A route object puts its sink in on
 * construction and brings back the one before it on destruction, so routes of one drive must end
 * in reverse order of creation.
 */
#include "app/model/transfer_progress.h"

#include "app/model/machine.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::map<const CMachine*, TransferProgressSink>& Routes() {
  static std::map<const CMachine*, TransferProgressSink> routes;
  return routes;
}

}  // namespace

CTransferProgressRoute::CTransferProgressRoute(const CMachine* drive, TransferProgressSink sink) : m_drive(drive) {
  auto& slot = Routes()[drive];
  m_previous = std::exchange(slot, std::move(sink));
}

CTransferProgressRoute::~CTransferProgressRoute() {
  if (m_previous) {
    Routes()[m_drive] = std::move(m_previous);
  } else {
    Routes().erase(m_drive);
  }
}

bool RouteTransferProgress(const CMachine* drive, LPARAM lParam) {
  auto it = Routes().find(drive);
  if (!drive || it == Routes().end() || !it->second) return false;
  // A copy: the sink may end the route it belongs to.
  TransferProgressSink sink = it->second;
  sink(lParam);
  return true;
}

int TransferProgressTimeOut(int comTimeOutMs) {
  const long long fromSetting = 2LL * std::max(comTimeOutMs, 0) + 100;
  // A setting of 3000 gives 6100; 64-bit arithmetic keeps large settings from overflowing before
  // the cap.
  const long long fromTask = static_cast<long long>(kTransferTimeOutMs) * kTransferAttempts + 500;
  return static_cast<int>(std::min<long long>(std::max(fromSetting, fromTask), 0x7FFFFFFF));
}
