#include "platform/frontend/demo/demo.h"

#include "platform/commdlg/commdlg.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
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
  std::string name;           // what the name dialog last returned with OK
  std::string file;           // what the Open or Save As dialog last returned with OK
};

// WM_COMMAND ids the demo answers: 101 opens the name dialog.
constexpr WORD kCommandNameDialog = 101;
constexpr WORD kNameEdit = 100;
constexpr const char* kNameDialog = "DEMONAME";

// WM_COMMAND ids 120 and 121: the common Open dialog (several files) and Save As dialog.
constexpr WORD kCommandOpenDialog = 120;
constexpr WORD kCommandSaveDialog = 121;
constexpr char kDemoFilter[] = "Wave Files (*.wav)\0*.WAV\0All Files (*.*)\0*.*\0";

// WM_COMMAND id 199 ends the demo by an exception, as a program with a fault ends.
constexpr WORD kCommandFail = 199;
// WM_COMMAND id 198 starts a loop that only yields, 197 one that never calls Windows at all: a
// program with a fault that never waits for a message again, which the front end's limit on a
// run towards idle must report.
constexpr WORD kCommandYieldForever = 198;
constexpr WORD kCommandSpinForever = 197;
// WM_COMMAND id 196 keeps the demo busy for five seconds of the host's time, yielding all the
// while, as a long piece of work that lets the others run does; then it waits as before.
constexpr WORD kCommandYieldAWhile = 196;
constexpr std::chrono::seconds kYieldAWhile{5};

// WM_COMMAND ids 110 to 113 each show a message box with one of the four icons.
struct IconBox {
  WORD command;
  UINT style;
  const char* text;
};
constexpr std::array<IconBox, 4> kIconBoxes = {{
    {110, MB_ICONSTOP, "A box with the stop icon."},
    {111, MB_ICONQUESTION, "A box with the question icon."},
    {112, MB_ICONEXCLAMATION, "A box with the exclamation icon."},
    {113, MB_ICONINFORMATION, "A box with the information icon."},
}};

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
  if (!w.name.empty()) drawLine(hdc, 4, "Name: " + w.name);
  if (!w.file.empty()) drawLine(hdc, 5, "File: " + w.file);
  drawPicture(hdc, w.picture, kTextX, 120);
  drawFrame(hdc, kTextX + kBitmapSize + 24, 120);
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

// The name dialog: an edit, OK and Cancel; OK hands the text back to the window.
BOOL NameDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  if (wParam == IDOK) {
    char text[64] = {};
    GetDlgItemText(dialog, kNameEdit, text, sizeof text);
    demoWindow(GetParent(dialog)).name = text;
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (wParam == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// Open (several files) or Save As with the built-in templates; the choice is shown.
void RunFileDialog(HWND hwnd, bool save) {
  char file[256] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = kDemoFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "wav";
  ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY
                   : OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  demoWindow(hwnd).file = chosen ? file : "(none)";
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnCommand(HWND hwnd, WPARAM id) {
  demoWindow(hwnd).lastCommand = static_cast<int>(id);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (id == kCommandNameDialog) {
    DialogBox(static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE)), kNameDialog, hwnd, NameDialogProc);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (id == kCommandOpenDialog || id == kCommandSaveDialog) RunFileDialog(hwnd, id == kCommandSaveDialog);
  for (const IconBox& box : kIconBoxes)
    if (id == box.command) MessageBox(hwnd, box.text, kDemoTitle, MB_OK | box.style);
  if (id == kCommandFail) throw std::runtime_error("the demo was asked to fail");
  if (id == kCommandYieldForever)
    for (;;) Yield();
  if (id == kCommandYieldAWhile) {
    const auto end = std::chrono::steady_clock::now() + kYieldAWhile;
    while (std::chrono::steady_clock::now() < end) Yield();
  }
  if (id == kCommandSpinForever) {
    const std::atomic<bool> stop{false};
    while (!stop.load()) {
    }
  }
}

std::shared_ptr<const ResourceTable> demoResources() {
  DialogDescription dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  dialog.x = 40;
  dialog.y = 30;
  dialog.cx = 160;
  dialog.cy = 64;
  dialog.caption = "Demo Name";
  dialog.pointSize = 8;
  dialog.faceName = "Helv";
  dialog.items = {
      {8, 10, 30, 10, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, "Static", "&Name:"},
      {40, 8, 110, 12, kNameEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "Edit", ""},
      {30, 40, 44, 14, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Button", "OK"},
      {86, 40, 44, 14, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Button", "Cancel"},
  };
  auto table = std::make_shared<ResourceTable>();
  table->addDialog(ResourceId(kNameDialog), dialog);
  return table;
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
  d.resources = demoResources();
  registerModule(std::move(d));
}

}  // namespace px::frontend
