// Start-up, the hidden window that counts the clients, and the end.
#include "rack/server/server.h"

#include "rack/controls/protocol.h"
#include "rack/server/skin.h"

#include "platform/kernel/dospath.h"

namespace rack {

namespace {

// The current directory of the current drive with one backslash behind it; a drive root
// already ends with one. Any length: the paths built on it are strings.
std::string currentStylePath() {
  std::string path = px::currentDirectory();
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

int runMessageLoop() {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int RackWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int cmdShow) {
  if (hPrevInstance != 0) return 0;
  Skin& s = skin();
  s.hInst = hInstance;
  s.StylePath = currentStylePath();
  LoadSkins();
  RegisterControlClasses(hInstance);
  if (!InitRackClass(hInstance)) {
    DeleteSkins();
    DeleteClasses(hInstance);
    return 0;
  }
  s.hRackWnd = CreateWindow(kRackClass, kRackTitle, 0, 0, 0, 0, 0, 0, 0, hInstance, nullptr);
  if (s.hRackWnd == 0) {
    DeleteSkins();
    DeleteClasses(hInstance);
    return 0;
  }
  runMessageLoop();
  DeleteSkins();
  DeleteClasses(hInstance);
  return 1;
}

BOOL InitRackClass(HINSTANCE hInstance) {
  WNDCLASS wc;
  wc.style = 0;
  wc.lpfnWndProc = RackMainProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = kRackClass;
  return RegisterClass(&wc) != 0;
}

LRESULT RackMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  std::int16_t& anzapp = skin().anzapp;
  switch (message) {
    case RKM_CLIENTJOIN:
      ++anzapp;
      return 0;
    case RKM_CLIENTLEAVE:
      --anzapp;
      if (anzapp <= 0) DestroyWindow(hDlg);
      return 0;
    case WM_CREATE:
      return 1;
    case WM_CLOSE:
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hDlg, message, wParam, lParam);
  }
}

}  // namespace rack
