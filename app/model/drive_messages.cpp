/*
 * Sends drive messages to the registered main window, with the drive pointer as wParam.
 */
#include "app/model/drive_messages.h"

std::atomic<HWND> g_hMainWnd{nullptr};

bool PostDriveMessage(const CMachine* drive, UINT msg, LPARAM lParam) {
  return PostMessage(g_hMainWnd.load(), msg, reinterpret_cast<WPARAM>(drive), lParam);
}
