/*
 * Builds the model and version choices from the loaded table blocks. Both lists walk
 * g_MachineConfigList, pass over base blocks (empty version) and match models by display text.
 * Nothing is cached: GetLangText is asked on each call, so a shown text maps back to its model
 * only while the same language texts are in force.
 */
#include "app/model/model_choice.h"

#include "app/model/language_text.h"
#include "app/model/model_tables.h"

#include <algorithm>

namespace {

struct Rectifier {
  const char* model;
  const char* key;
};
constexpr Rectifier kRectifiers[] = {
    {"TLK150ARECTIFIER", "IDS_RECTIFIER_TLK150A"},
    {"ZQ850RECTIFIER", "IDS_RECTIFIER_ZQ850"},
    {"ZQ3500RECTIFIER", "IDS_RECTIFIER_ZQ3500"},
};

}  // namespace

std::string ModelDisplayText(const std::string& model) {
  for (const Rectifier& r : kRectifiers) {
    if (model == r.model) return GetLangText(r.key);
  }
  return model;
}

std::string ModelNameOfDisplayText(const std::string& text) {
  for (const Rectifier& r : kRectifiers) {
    if (text == GetLangText(r.key)) return r.model;
  }
  return text;
}

std::vector<std::string> ModelDisplayList() {
  std::vector<std::string> out;
  for (const tagMachineConfig* config : g_MachineConfigList) {
    if (!config || config->version.empty()) continue;
    const std::string text = ModelDisplayText(config->model);
    // The first element not below the text is both the insertion point and the only place an equal
    // text can stand, so one search keeps the list sorted and without duplicates.
    const auto at = std::find_if(out.begin(), out.end(), [&](const std::string& s) { return s >= text; });
    if (at != out.end() && *at == text) continue;
    out.insert(at, text);
  }
  return out;
}

std::vector<std::string> ModelVersions(const std::string& displayText) {
  std::vector<std::string> out;
  for (const tagMachineConfig* config : g_MachineConfigList) {
    if (!config || config->version.empty() || ModelDisplayText(config->model) != displayText) continue;
    // The strict comparison places a repeated version behind its equals.
    const auto at = std::find_if(out.begin(), out.end(), [&](const std::string& s) { return s < config->version; });
    out.insert(at, config->version);
  }
  return out;
}

std::string GetLatestVersion(const std::string& displayText) {
  std::string latest = "V1.00";
  for (const std::string& v : ModelVersions(displayText)) latest = std::max(latest, v);
  return latest;
}
