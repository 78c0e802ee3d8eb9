#include "platform/frontend/demo/demo.h"

#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <map>
#include <string>

namespace px::frontend {

namespace {

constexpr int kWindowX = 140;
constexpr int kWindowY = 100;
constexpr int kWindowWidth = 360;
constexpr int kWindowHeight = 260;
constexpr int kBitmapSize = 64;
constexpr int kTextX = 16;
constexpr int kLineHeight = 20;

// What one DEMO window shows.
struct DemoWindow {
  HBITMAP picture = 0;
  int clicks = 0;
  POINT lastClick{};
  std::string typed;
  int lastCommand = 0;
};

// The program's own state on this machine.
struct DemoState {
  std::map<HWND, DemoWindow> windows;
};

DemoWindow& demoWindow(HWND hwnd) { return machine().state<DemoState>().windows[hwnd]; }

// A 64 x 64 picture drawn pixel by pixel: a colour ramp with a white diagonal cross.
HBITMAP makePicture() {
  HDC screen = GetDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kBitmapSize, kBitmapSize);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (int y = 0; y < kBitmapSize; ++y) {
    for (int x = 0; x < kBitmapSize; ++x) {
      const bool cross = x == y || x == kBitmapSize - 1 - y;
      const COLORREF c = cross ? RGB(255, 255, 255) : RGB(static_cast<BYTE>(x * 4), static_cast<BYTE>(y * 4), 160);
      SetPixel(memory, x, y, c);
    }
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  return bitmap;
}

void drawLine(HDC hdc, int line, const std::string& text) {
  TextOut(hdc, kTextX, 12 + line * kLineHeight, text.c_str(), static_cast<int>(text.size()));
}

void drawPicture(HDC hdc, HBITMAP picture, int x, int y) {
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(hdc, x, y, kBitmapSize, kBitmapSize, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

void drawFrame(HDC hdc, int left, int top) {
  HBRUSH fill = CreateSolidBrush(RGB(0, 128, 128));
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(128, 0, 0));
  HGDIOBJ oldBrush = SelectObject(hdc, fill);
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  Rectangle(hdc, left, top, left + 120, top + kBitmapSize);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(pen);
  DeleteObject(fill);
}

void OnPaint(HWND hwnd) {
  const DemoWindow& w = demoWindow(hwnd);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  SetBkMode(hdc, TRANSPARENT);
  drawLine(hdc, 0, "Hello from the platform.");
  drawLine(hdc, 1, "Clicks: " + std::to_string(w.clicks) +
                       (w.clicks ? " at " + std::to_string(w.lastClick.x) + "," + std::to_string(w.lastClick.y) : ""));
  drawLine(hdc, 2, "Typed: " + w.typed);
  if (w.lastCommand) drawLine(hdc, 3, "Command " + std::to_string(w.lastCommand) + " received");
  drawPicture(hdc, w.picture, kTextX, 110);
  drawFrame(hdc, kTextX + kBitmapSize + 24, 110);
  EndPaint(hwnd, &ps);
}

void OnClick(HWND hwnd, LPARAM lParam) {
  DemoWindow& w = demoWindow(hwnd);
  ++w.clicks;
  w.lastClick = POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnChar(HWND hwnd, WPARAM ch) {
  DemoWindow& w = demoWindow(hwnd);
  if (ch == '\b') {
    if (!w.typed.empty()) w.typed.pop_back();
  } else if (ch >= ' ' && ch < 0x7F) {
    w.typed += static_cast<char>(ch);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnCommand(HWND hwnd, WPARAM id) {
  demoWindow(hwnd).lastCommand = static_cast<int>(id);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnDestroy(HWND hwnd) {
  auto& windows = machine().state<DemoState>().windows;
  if (auto it = windows.find(hwnd); it != windows.end()) {
    DeleteObject(it->second.picture);
    windows.erase(it);
  }
  PostQuitMessage(0);
}

LRESULT DemoWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: demoWindow(hwnd).picture = makePicture(); return 0;
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_LBUTTONDOWN: OnClick(hwnd, lParam); return 0;
    case WM_CHAR: OnChar(hwnd, wParam); return 0;
    case WM_COMMAND: OnCommand(hwnd, wParam); return 0;
    case WM_ENDSESSION:
      if (wParam) OutputDebugString("DEMO: end of session");
      return 0;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

int DemoWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int show) {
  if (!hPrevInstance) {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DemoWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kDemoClassName;
    if (!RegisterClass(&wc)) return 1;
  }
  HWND hwnd = CreateWindow(kDemoClassName, kDemoTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           kWindowX, kWindowY, kWindowWidth, kWindowHeight, 0, 0, hInstance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

void registerDemoModule() {
  ModuleDescription d;
  d.name = "DEMO";
  d.fileName = "DEMO.EXE";
  d.winMain = DemoWinMain;
  registerModule(std::move(d));
}

}  // namespace px::frontend
