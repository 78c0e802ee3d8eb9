/*
 * Passes the player's warning boxes and MCI errors to the common library's message functions with
 * the player's instance and caption, and keeps the host link: MayShowUnderHost finds and remembers
 * a host-class window, and PostToHost posts IAC codes to it.
 */
#include "discdeck/app/messages.h"

#include "discdeck/player_state.h"

#include "platform/common/common.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/winuser.h"

namespace discdeck {

void ShowPlayerMessage(HWND owner, UINT area, UINT place, UINT detail, UINT textId, UINT text2Id) {
  ShowMessageById(player().Instance, owner, IDS_CAPTION, area, place, detail, textId, text2Id, 0, MB_ICONEXCLAMATION);
}

void ShowPlayerMessageWith(HWND owner, UINT area, UINT place, UINT detail, UINT textId, const char* insert) {
  ShowMessageById(player().Instance, owner, IDS_CAPTION, area, place, detail, textId, 0, 0, MB_ICONEXCLAMATION, insert);
}

void ShowPlayerMciError(HWND owner, UINT area, UINT place, UINT detail, DWORD error) {
  ShowMciError(player().Instance, owner, IDS_CAPTION, area, place, detail, error);
}

bool MayShowUnderHost() {
  const HWND host = FindWindow(kHostClass, nullptr);
  if (host) player().HostWindow = host;
  return !host || player().Hosted;
}

void PostToHost(WPARAM code, LPARAM data) {
  // With no host window remembered yet, the code is dropped.
  if (player().HostWindow) PostMessage(player().HostWindow, player().IacMessage, code, data);
}

}  // namespace discdeck
