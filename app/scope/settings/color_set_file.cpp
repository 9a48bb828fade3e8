/*
 * Keeps the chart's colours, the auto-save flag and the auto-save folder in step between the
 * settings file and the program's globals. On loading, the bytes are read whole, decoded into a
 * local set, given a usable folder and only then copied to the globals. Saving encodes a set and
 * replaces the file. The encoder and decoder must keep the same line order, because values are
 * known by position alone.
 */
#include "app/scope/settings/color_set_file.h"

#include "app/scope/files/lf_codec.h"
#include "app/scope/files/text_codec.h"
#include "app/scope/files/trend_segment.h"
#include "app/scope/osci_store.h"
#include "app/scope/settings/osci_paths.h"

#include <sys/stat.h>

namespace osci_settings {

using osci_files::CLfReader;
using osci_files::CLfWriter;

bool EncodeColorSet(const tagOsciColorSet& s, std::string& out) {
  // The folder takes one line, so a line break in it would push the end line out of its place.
  if (s.strSaveDir.find_first_of("\r\n") != std::string::npos) return false;
  std::string bytes;
  CLfWriter w(bytes);
  w.PutLine(kColorSetMagic);
  // This order must match the pointer list in DecodeColorSet. The cast keeps all 32 bits:
  // 0xFFFFFFFF goes out as -1 and comes back the same.
  for (std::uint32_t c : {s.crBackground, s.crSurround, s.crFont, s.crRuler, s.crGrid})
    w.PutI32(static_cast<std::int32_t>(c));
  w.PutLine(s.bAutoSave ? "TRUE" : "FALSE");
  w.PutLine(s.strSaveDir);
  w.PutLine(osci_files::kEndLine);
  out = std::move(bytes);
  return true;
}

bool DecodeColorSet(std::string_view stored, tagOsciColorSet& out) {
  CLfReader r(stored);
  std::string line;
  if (!r.ReadLine(line) || line != kColorSetMagic) return false;
  // Filled locally so that a file failing halfway leaves out untouched.
  tagOsciColorSet s;
  for (std::uint32_t* c : {&s.crBackground, &s.crSurround, &s.crFont, &s.crRuler, &s.crGrid}) {
    std::int32_t v = 0;
    if (!r.ReadI32(v)) return false;
    *c = static_cast<std::uint32_t>(v);
  }
  std::string flag, dir, end;
  if (!r.ReadLine(flag) || !r.ReadLine(dir) || !r.ReadLine(end) || end != osci_files::kEndLine) return false;
  // Any text other than exactly "TRUE" turns auto-save off; it does not refuse the file.
  s.bAutoSave = flag == "TRUE" ? 1 : 0;
  s.strSaveDir = osci_files::DecodeLineText(dir);
  out = std::move(s);
  return true;
}

enReadResult ReadColorSetFile(const std::string& path, tagOsciColorSet& out) {
  std::string bytes;
  const enReadResult r = ReadSettingsFile(path, bytes);
  if (r != enReadResult::Ok) return r;
  // Refused therefore covers both an overlong file and one whose content does not decode.
  return DecodeColorSet(bytes, out) ? enReadResult::Ok : enReadResult::Refused;
}

bool WriteColorSetFile(const std::string& path, const tagOsciColorSet& s) {
  std::string bytes;
  return EncodeColorSet(s, bytes) && ReplaceSettingsFile(path, bytes);
}

tagOsciColorSet CurrentColorSet() {
  tagOsciColorSet s;
  s.crBackground = g_crOsciBackground;
  s.crSurround = g_crOsciSurround;
  s.crFont = g_crOsciFont;
  s.crRuler = g_crOsciRuler;
  s.crGrid = g_crOsciGrid;
  s.bAutoSave = g_bOsciAutoSave.load();
  s.strSaveDir = g_strOsciAutoSaveDir;
  return s;
}

void ApplyColorSet(const tagOsciColorSet& s) {
  g_crOsciBackground = s.crBackground;
  g_crOsciSurround = s.crSurround;
  g_crOsciFont = s.crFont;
  g_crOsciRuler = s.crRuler;
  g_crOsciGrid = s.crGrid;
  g_bOsciAutoSave = s.bAutoSave;
  g_strOsciAutoSaveDir = s.strSaveDir;
}

std::string ChooseAutoSaveDir(const std::string& stored, const std::string& projectFolder, bool& fromFile) {
  struct stat st {};
  // A path that names a regular file, or a folder since removed, fails here and gives way to the
  // project folder.
  fromFile = !stored.empty() && ::stat(stored.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return fromFile ? stored : projectFolder;
}

enReadResult LoadColorSetGlobals(const std::string& projectPath, bool& dirFromFile) {
  std::string folder, path;
  // The result is not checked: without a project, folder stays empty and so does the save folder
  // below.
  ProjectFolder(projectPath, folder);
  tagOsciColorSet s;
  // Stands as the result when no path can be built, so having no project reports the same as
  // having no file.
  enReadResult r = enReadResult::Missing;
  if (ProjectFilePath(projectPath, kColorSetFileName, path) == enPathResult::Ok) {
    tagOsciColorSet read;
    r = ReadColorSetFile(path, read);
    if (r == enReadResult::Ok) s = std::move(read);
  }
  // Runs for the defaults too; their empty folder selects the project folder.
  s.strSaveDir = ChooseAutoSaveDir(s.strSaveDir, folder, dirFromFile);
  ApplyColorSet(s);
  return r;
}

}  // namespace osci_settings
