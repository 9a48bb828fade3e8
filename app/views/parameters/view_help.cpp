/*
 * Picks the help file for the drive's model and passes it to the installed opener, or to the
 * desktop when none is set. An empty path leads to a message instead.
 */
#include "app/views/parameters/view_help.h"

#include "app/model/help_path.h"
#include "app/model/language_text.h"
#include "app/model/machine.h"
#include "app/model/settings.h"
#include "app/model/view_services.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// A function-local static is built on first use, so it does not depend on start-up order; an empty
// opener selects the desktop.
HelpOpener& Opener() {
  static HelpOpener opener;
  return opener;
}

}  // namespace

void SetHelpOpenerForTest(HelpOpener opener) { Opener() = std::move(opener); }

void OpenDriveHelp(const CMachine* drive) {
  if (!drive) return;
  const std::string appDir = g_pKeloVantixApp ? g_pKeloVantixApp->GetAppDir() : g_strAppDir;
  const std::string path = ChooseHelpFile(appDir, drive->GetModelName());
  if (path.empty()) {
    const std::string code = g_pCurLanguage ? g_pCurLanguage->index : std::string();
    // With language index "en" and model "X1" the message names Help/en_X1.chm.
    PostMessageBoxText(FormatLangText("IDS_CMainFrame_cmd2", "Help/" + code + "_" + drive->GetModelName() + ".chm"));
    return;
  }
  const QString file = QString::fromStdString(path);
  if (Opener()) {
    Opener()(file);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
