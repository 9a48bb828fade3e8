#pragma once
// The models and parameter-table versions a user may choose for a new drive, from the loaded
// table blocks (g_MachineConfigList). A model is listed only when at least one version of it is
// loaded. Three rectifier models are shown by a language text instead of their name; everywhere
// the dialogs compare with the list, they compare that display text.
#include <string>
#include <vector>

// The text a model is shown by: the rectifiers' language texts, else the model name itself.
std::string ModelDisplayText(const std::string& model);
// The model a shown text stands for (the reverse of ModelDisplayText).
std::string ModelNameOfDisplayText(const std::string& text);
// The display texts of every model with a loaded version, ascending (ordinal), each once.
std::vector<std::string> ModelDisplayList();
// The loaded versions of the model shown by the text, descending (ordinal), as loaded (a version
// loaded twice is listed twice).
std::vector<std::string> ModelVersions(const std::string& displayText);
// The greatest of "V1.00" and the versions of the model shown by the text.
std::string GetLatestVersion(const std::string& displayText);
