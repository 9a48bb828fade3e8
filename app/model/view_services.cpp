/*
 * Holds the global view pointers, null until something sets them, and the two hooks that lead to
 * the user-interface thread. A message box text passes through both: PostMessageBoxText queues a
 * closure with the poster, and that closure fetches the box hook when it runs. One mutex guards
 * both hooks.
 */
#include "app/model/view_services.h"

#include <mutex>

IKeloVantixApp* g_pKeloVantixApp = nullptr;
IAllParaTabPane* g_pAllParaTabPane = nullptr;
IFormviewParaEdit* g_pFormviewParaEdit = nullptr;
IFormviewModifyPara* g_pFormviewModifyPara = nullptr;
IFormViewRunParam* g_pFormViewRunParam = nullptr;
IFormviewAlarm* g_pFormviewAlarm = nullptr;
IFormviewAlarmHandle* g_pFormviewAlarmHandle = nullptr;
IFormViewSelectPara* g_pFormViewSelectPara = nullptr;
IFormViewHistoryAlarm* g_pFormViewHistoryAlarm = nullptr;
IFormViewHistoryStatus* g_pFormViewHistoryStatus = nullptr;
IFormviewStatus* g_pFormviewStatus = nullptr;
IFormviewUnit* g_pFormviewUnit = nullptr;
IViewControl* g_pViewControl = nullptr;

namespace {

// Library threads post while the main frame installs or removes its hooks.
std::mutex g_hookMutex;
UiPoster g_poster;
MessageBoxHook g_messageBox;

}  // namespace

void SetUiPoster(UiPoster poster) {
  std::lock_guard lock(g_hookMutex);
  g_poster = std::move(poster);
}

bool PostToUiThread(std::function<void()> work) {
  UiPoster poster;
  {
    std::lock_guard lock(g_hookMutex);
    // The poster runs from a copy after the lock is released, so it may post again or install a
    // hook without locking the mutex twice.
    poster = g_poster;
  }
  if (!poster) return false;
  poster(std::move(work));
  return true;
}

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(g_hookMutex);
  g_messageBox = std::move(hook);
}

void PostMessageBoxText(const std::string& text) {
  PostToUiThread([text] {
    MessageBoxHook hook;
    {
      std::lock_guard lock(g_hookMutex);
      hook = g_messageBox;
    }
    if (hook) hook(text);
  });
}
