// The main frame's side of the drive handling: what CDriveMessageDispatch needs of the frame,
// and the frame's drive-selection operations.
#include "app/scope/osci_services.h"
#include "app/shell/FormViewPane.h"
#include "app/shell/MainFrm.h"
#include "app/shell/PaneRunParam.h"
#include "app/shell/ProjectView.h"

// Fills a table of pointers into the frame and callbacks on it, and calls none of them here, so
// the panes need not exist yet. Everything holds the bare address of the frame, so the frame must
// outlive each copy of the hooks.
tagDriveFrameHooks CMainFrame::DriveFrameHooks(CMainFrame& frame) {
  tagDriveFrameHooks h;
  CMainFrame* f = &frame;
  h.window = f;
  h.map = f;
  h.receiveTreeListSelection = true;
  h.mdiArea = [f] { return f->m_pMdiArea; };
  // Addresses of the frame's members rather than their values: whoever holds the hooks sees later
  // changes and can write back through them.
  h.curMachine = &f->m_pCurMachine;
  h.paramFrame = &f->m_pParamFrame;
  h.controlFrame = &f->m_pControlFrame;
  h.osciFrame = &f->m_pOsciFrame;
  h.alarmHandleTabAllowed = &f->m_bAlarmHandleTabAllowed;
  h.unitTabAllowed = &f->m_bUnitTabAllowed;
  h.showPaneMessage = [f](const std::string& text) { f->ShowPaneMessage(text); };
  // The pane and its view are looked up at the moment of the call, so m_pStatusPane must be set by
  // the time a tab hook runs.
  h.showStatusTab = [f](int tab) { f->m_pStatusPane->View()->ShowStatusTab(tab); };
  h.hideStatusTab = [f](int tab) { f->m_pStatusPane->View()->HideStatusTab(tab); };
  h.activateStatusTab = [f](int tab) { f->m_pStatusPane->View()->ActivateStatusTab(tab); };
  h.showStatusPane = [f] {
    f->m_pStatusPane->show();
    f->m_pStatusPane->raise();
  };
  h.showRunPane = [f] {
    f->m_pRunPane->show();
    f->m_pRunPane->raise();
  };
  h.updateStatusPaneVisibility = [f] { f->UpdateStatusPaneVisibility(); };
  h.relabelMenus = [f] { f->RelabelMenus(); };
  h.updateMachineStateText = [f](CMachine* drive, int reg) { f->m_pProjectPane->UpdateMachineStateText(drive, reg); };
  h.setMachineLinkState = [f](CMachine* drive, int state) { f->m_pProjectPane->SetMachineLinkState(drive, state); };
  h.rebuildGroupNodes = [f] { f->m_pProjectPane->RebuildGroupNodes(); };
  // Goes to the global oscilloscope view instead of the frame, hence the empty capture. With no
  // view open the reply is dropped.
  h.samplingWriteReply = [](CMachine* drive, LPARAM lParam) {
    if (g_pOsciView) g_pOsciView->OnSamplingWriteReply(drive, lParam);
  };
  return h;
}

void CMainFrame::SelectMachine(CMachine* drive) { m_driveMessages.SelectMachine(drive); }

void CMainFrame::CreateChildFrames(const std::string& model, const std::string& version) {
  m_driveMessages.CreateChildFrames(model, version);
}

void CMainFrame::ForgetMachine(CMachine* drive) { m_driveMessages.ForgetMachine(drive); }
