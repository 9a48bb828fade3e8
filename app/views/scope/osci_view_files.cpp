/*
 * Joins the file commands to the oscilloscope view: calls the commands make through the hooks end
 * up at the view's chart, its plot or the list bar. The bar is attached separately and may be
 * absent; its share of the work is then skipped while the chart's is still done.
 */
#include "app/views/scope/osci_view_files.h"

#include "app/model/settings.h"
#include "app/model/view_services.h"
#include "app/views/scope/FormviewOsciListBar.h"
#include "app/views/scope/FormviewOsciView.h"
#include "app/views/scope/ReportCtrl.h"

COsciViewFiles::COsciViewFiles(CFormviewOsciView& view, IOsciPrompts& prompts) : m_view(view) { SetPrompts(prompts); }

// Builds a new command object around the new prompts and destroys the old one, so a reference
// taken from Commands() must not be kept across this call. The file state lives in m_state and
// carries over.
void COsciViewFiles::SetPrompts(IOsciPrompts& prompts) {
  m_commands = std::make_unique<COsciFileCommands>(m_view.Trend(), m_state, prompts, *this, ProjectOsciFileDrives());
}

std::string COsciViewFiles::ProjectPath() const { return GetProjectPath(); }

// No separator is added, so GetAppDir has to end with one. Without an application object the
// result is the relative folder "Trend".
std::string COsciViewFiles::DefaultTrendFolder() const {
  return (g_pKeloVantixApp ? g_pKeloVantixApp->GetAppDir() : std::string()) + "Trend";
}

void COsciViewFiles::RenumberOrder() {
  if (m_pBar) m_pBar->RenumberOrder();
}
void COsciViewFiles::RebuildRows() {
  if (m_pBar) m_pBar->RebuildChannels();
}
void COsciViewFiles::RemoveOrphanChannels() {
  if (m_pBar) m_pBar->RemoveOrphanChannels();
}
void COsciViewFiles::InvalidatePlot() { m_view.InvalidatePlot(); }

void COsciViewFiles::ClearAll() {
  if (m_pBar) m_pBar->List().DeleteAllRows();
  m_view.Trend().ResetAll();
  if (m_pBar) m_pBar->Rows().m_nRows = 0;
}

std::string COsciViewFiles::ChannelName(int record) const { return m_view.Plot().GetChannelName(record); }
