#pragma once
// A model's register map and profile built from its configuration tables (the model list, the
// parameter, status, fault and signal tables), read through the project's table loader and
// parsers exactly as the program reads them.
#include <string>

#include "tools/drivesim/drive_model.h"
#include "tools/drivesim/model_source.h"
#include "tools/drivesim/simulator.h"

struct tagMachineListItem;
struct tagModelTables;

namespace drivesim {

bool BuildModelFromTables(const ModelRequest& request, LinkKind link, DriveModel* out, std::string* error);

// The map and profile of loaded tables for one link kind (the serial or the Ethernet register
// column). Separate from the loading so that tests can hand in tables of their own.
DriveModel MapModelTables(const tagMachineListItem& item, const tagModelTables& tables, LinkKind link,
                          const std::string& driveDependentText);

// The identity the drive search knows a model by (0 for a model it does not list).
std::uint16_t SearchIdentity(const std::string& model);

}  // namespace drivesim
