/*
 * Picks a help file by trying the model's .chm and then the manual's .html, and returns the first
 * one that exists.
 */
#include "app/model/help_path.h"

#include "app/model/language_text.h"
#include "app/model/plain_name.h"

#include <filesystem>

namespace {

bool IsFileIn(const std::string& dir, const std::string& name, const std::string& extension) {
  // The name must be longer than the extension, which also keeps the subtraction below from
  // wrapping.
  if (!IsPlainName(name) || name.size() <= extension.size() ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    return false;
  std::error_code ec;
  // With the error code, a failed lookup gives false instead of an exception.
  return std::filesystem::is_regular_file(dir + name, ec);
}

}  // namespace

std::string ChooseHelpFile(const std::string& appDir, const std::string& langIndex, const std::string& model,
                           const std::string& manualName) {
  const std::string dir = appDir + "Help/";
  // For example "EN_ZQ45.chm".
  const std::string modelFile = langIndex + "_" + model + ".chm";
  if (IsFileIn(dir, modelFile, ".chm")) return dir + modelFile;
  if (IsFileIn(dir, manualName, ".html")) return dir + manualName;
  return {};
}

std::string ChooseHelpFile(const std::string& appDir, const std::string& model) {
  return ChooseHelpFile(appDir, g_pCurLanguage ? g_pCurLanguage->index : std::string(), model,
                        GetLangText("IDS_CDlghelp"));
}
