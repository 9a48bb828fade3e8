#pragma once
// Where the simulated model comes from: the model's tables in a database folder, read through
// the project's own table loader and parsers, or the built-in map.
#include <string>

#include "tools/drivesim/drive_model.h"
#include "tools/drivesim/simulator.h"

namespace drivesim {

struct ModelRequest {
  std::string model;     // empty: built-in
  std::string version;
  std::string appDir;    // folder holding Database/ and Language/, with its trailing '/'
  std::string language = "EN";
};

// Loads the tables once (on the first call) and builds the model for one link kind: registers
// differ between the serial and the Ethernet columns. False with the reason.
bool LoadDriveModel(const ModelRequest& request, LinkKind link, DriveModel* out, std::string* error);

}  // namespace drivesim
