#pragma once
// A model ready to simulate: its profile and its register map with every value at its default.
#include "tools/drivesim/drive_profile.h"
#include "tools/drivesim/register_map.h"

namespace drivesim {

struct DriveModel {
  DriveProfile profile;
  RegisterMap map;
};

// A small plain model built in for tests and for trying the simulator without tables: groups
// P00, P01 and P09, ten live values, five oscilloscope signals, identity 267 at 0x2103.
DriveModel BuiltinModel();

}  // namespace drivesim
