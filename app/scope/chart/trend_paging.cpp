// Paging through a shown recording, under the chart lock the receive thread shares.
#include "app/scope/chart/Trend.h"
#include "app/scope/chart/osci_view_rules.h"

void CTrend::PageNewest(bool forward) {
  std::lock_guard<std::mutex> lock(m_csData);
  m_nNewest = OsciPagedNewest({m_nNewest, m_nFilled, m_nSamplesPerScreen}, forward);
}
