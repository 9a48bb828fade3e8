/*
 * Chooses where the model comes from: an empty name gets the built-in one in every build, while a
 * named one needs KV_DRIVESIM_TABLES defined at compile time.
 */
#include "tools/drivesim/model_source.h"

#ifdef KV_DRIVESIM_TABLES
#include "tools/drivesim/model_map.h"
#endif

namespace drivesim {

bool LoadDriveModel(const ModelRequest& request, LinkKind link, DriveModel* out, std::string* error) {
  if (request.model.empty()) {
    *out = BuiltinModel();
    return true;
  }
#ifdef KV_DRIVESIM_TABLES
  return BuildModelFromTables(request, link, out, error);
#else
  (void)link;
  *error = "this drivesim was built without the model tables (app/model); only the built-in model is available";
  return false;
#endif
}

}  // namespace drivesim
