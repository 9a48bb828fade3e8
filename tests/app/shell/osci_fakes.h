/*
 * Turns selected calls from the shell dialogs into text lines, so a test can check their order
 * across both fakes in one vector. Calls with an empty body leave no trace, and the Ethernet
 * settings go to a field instead of the log. The lines that name a drive read it from the drive's
 * record store, so such a drive needs its store attached first.
 */
#pragma once
// The oscilloscope view and channel list bar as the shell dialogs see them: every call they
// get is written into one log, in order, beside the drive list's changes.
#include "app/model/machine.h"
#include "app/scope/osci_services.h"
#include "filebase/ConverterFile.h"

#include <string>
#include <utility>
#include <vector>

class FakeOsciView : public IFormviewOsciView {
 public:
  // The log is kept by reference: the vector must outlive the fake, and passing the same one to
  // the list bar interleaves their lines.
  explicit FakeOsciView(std::vector<std::string>& log) : m_log(log) {}
  bool IsRunning() const override { return true; }
  void SetSavedEthSettings(int timeOutMs, int retry) override { saved = {timeOutMs, retry}; }
  void OnMachineStopped(int p) override { m_log.push_back("stopped " + std::to_string(p)); }
  void StopMachine(int p) override { m_log.push_back("stop " + std::to_string(p)); }
  void StopForExit() override {}
  void StopAll() override {}
  void RemoveMachineSlot(int) override {}
  void OnSamplingWriteReply(CMachine* d, LPARAM l) override {
    m_log.push_back("write reply " + d->m_pRecordStore.load()->GetInfo().name + " " + std::to_string(l));
  }

  // The pair stays at -1, -1 until the settings are saved, which tells "not called" from a call
  // with zeros.
  std::pair<int, int> saved{-1, -1};

 private:
  std::vector<std::string>& m_log;
};

class FakeOsciListBar : public IFormviewOsciListBar {
 public:
  explicit FakeOsciListBar(std::vector<std::string>& log) : m_log(log) {}
  void SetCurrentMachine(CMachine*) override {}
  void OnFullScreen() override {}
  void RemoveOrphanChannels() override {}
  void RemoveMachineChannels(CMachine* d) override {
    m_log.push_back("remove channels " + d->m_pRecordStore.load()->GetInfo().name);
  }
  void OnMachineValues(CMachine*, LPARAM) override {}
  void OnMachineLinkState(CMachine*, int) override {}

 private:
  std::vector<std::string>& m_log;
};
