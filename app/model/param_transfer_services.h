#pragma once
// The control panel's parameter export and import: the panel hands its ticked drives to
// whichever implementation is installed (the parameter transfers set it; tests use a fake).
// While none is installed the two buttons do nothing.
#include <vector>

class CMachine;

class IParamTransfer {
 public:
  virtual ~IParamTransfer() = default;
  virtual void ExportParameters(const std::vector<CMachine*>& ticked) = 0;
  virtual void ImportParameters(const std::vector<CMachine*>& ticked) = 0;
};
extern IParamTransfer* g_pParamTransfer;
