/*
 * Runs a recorder-like program inside the test machine so panel code runs in its own task. SetUp
 * registers a module whose entry point creates the panel window, wave store, document table and
 * panel bitmaps, runs the stored test body, then stops the timer, closes documents and frees
 * everything. The window procedure hands paint, mouse and timer messages to the panel and records
 * commands, system commands and host messages in vectors the tests read back. The static helpers
 * act on the program's window, so they are called from inside the body.
 */
#include "wavedeck/panel/tests/panel_fixture.h"

#include "platform/gdi/screen.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "zvui/zvui.h"

namespace wavedeck::testing {

namespace {

// Set by asRecorder, run by programMain and cleared in TearDown.
std::function<void()> g_body;
std::vector<WPARAM> g_commands;
std::vector<WPARAM> g_sysCommands;
std::vector<std::pair<WPARAM, LPARAM>> g_hostMessages;

constexpr char kMainClass[] = "PanelTestMain";
constexpr UINT kPumpTimer = 77;
// Set by the pump timer to end pumpFor's loop.
bool g_pumpDone = false;

LRESULT mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: PaintFrontPanel(hwnd); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      // Coordinates are taken as signed 16-bit so points left of or above the window stay
      // negative.
      OnPanelMouse(hwnd, message, wParam,
                   POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))});
      break;
    case WM_TIMER:
      if (wParam == kPumpTimer) {
        g_pumpDone = true;
        return 0;
      }
      // The display tick is forwarded only while a device runs, but every other timer also drives
      // the volume repeat, so a held volume button repeats at the display rate during playback.
      if (wParam == kDisplayTimerId && (program().playing || program().recording)) OnDisplayTimer(hwnd);
      OnPanelVolumeTimer(hwnd);
      return 0;
    case WM_COMMAND: g_commands.push_back(wParam); return 0;
    case WM_SYSCOMMAND: g_sysCommands.push_back(wParam); return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == program().iacMessage) {
    g_hostMessages.emplace_back(wParam, lParam);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int programMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ProgramState& p = program();
  p.instance = instance;
  // The same registered message hostProc compares against.
  p.iacMessage = RegisterWindowMessage("WAVD_IAC");
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = mainProc;
  wc.hInstance = instance;
  wc.lpszClassName = kMainClass;
  RegisterClass(&wc);
  p.mainWindow = CreateWindow(kMainClass, nullptr, WS_POPUP, kWindowX, kWindowY, kPanelWidth, kPanelHeight, 0, 0,
                              instance, nullptr);
  InitWaveStore();
  AllocDocumentTable();
  const bool loaded = LoadPanelBitmaps(instance);
  ComputePanelButtonSizes();
  ShowWindow(p.mainWindow, SW_SHOWNORMAL);
  UpdateWindow(p.mainWindow);
  if (loaded && g_body) g_body();
  if (!loaded) ADD_FAILURE() << "the panel bitmaps did not load";
  // Teardown runs whether or not the body ran: the timer stops before documents close, and the
  // window goes last.
  StopDisplayTimer(p.mainWindow);
  CloseAllDocuments();
  FreeDocumentTable();
  FreeWaveStore();
  FreePanelBitmaps();
  if (IsWindow(p.mainWindow)) DestroyWindow(p.mainWindow);
  return 0;
}

}  // namespace

void PanelTest::SetUp() {
  MachineTest::SetUp();
  registerRecorderModule();
  px::ModuleDescription description;
  description.name = "PANELT";
  description.fileName = "PANELT.EXE";
  description.resources = recorderResources();
  description.imports = {"COMMON", "ZVUI", "FADERLIB"};
  description.winMain = programMain;
  px::registerModule(description);
  px::installModuleFiles();
  // The recording vectors are process-wide, so each test starts them empty.
  g_commands.clear();
  g_sysCommands.clear();
  g_hostMessages.clear();
}

void PanelTest::TearDown() {
  // Drops the body so its captures do not outlive the test.
  g_body = nullptr;
  MachineTest::TearDown();
}

void PanelTest::asRecorder(std::function<void()> body) {
  g_body = std::move(body);
  ASSERT_NE(px::startProgram("PANELT"), 0);
  runUntilIdle();
}

HWND PanelTest::window() { return program().mainWindow; }

void PanelTest::pump() {
  MSG msg;
  // PM_NOYIELD keeps other tasks from running while the queue drains.
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void PanelTest::pumpFor(UINT ms) {
  g_pumpDone = false;
  SetTimer(window(), kPumpTimer, ms, nullptr);
  MSG msg;
  // Loops until the pump timer fires; GetMessage returning 0 on WM_QUIT also ends it.
  while (!g_pumpDone && GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  KillTimer(window(), kPumpTimer);
}

void PanelTest::mouse(UINT message, int x, int y, WPARAM keys) {
  // x in the low word and y in the high word, each cut to 16 bits, as mouse messages carry them.
  SendMessage(window(), message, keys, static_cast<LPARAM>(static_cast<WORD>(x) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16)));
}

void PanelTest::repaint() {
  InvalidateRect(window(), nullptr, FALSE);
  UpdateWindow(window());
}

COLORREF PanelTest::pixel(int x, int y) {
  RECT r;
  GetWindowRect(window(), &r);
  // The window is a borderless popup, so its window rectangle's corner is the client origin.
  return px::gdi::screenPixel(r.left + x, r.top + y);
}

std::vector<WPARAM>& PanelTest::commands() { return g_commands; }
std::vector<WPARAM>& PanelTest::sysCommands() { return g_sysCommands; }

void PanelTest::makeHost() {
  WNDCLASS wc;
  wc.lpfnWndProc = hostProc;
  wc.hInstance = program().instance;
  wc.lpszClassName = kHostWindowClass;
  RegisterClass(&wc);
  program().hostWindow = CreateWindow(kHostWindowClass, "Host", WS_POPUP, 0, 0, 20, 20, 0, 0, program().instance, nullptr);
  // Hosted, the panel sends drags and minimising to the host window instead of acting itself.
  program().hosted = TRUE;
}

std::vector<std::pair<WPARAM, LPARAM>>& PanelTest::hostMessages() { return g_hostMessages; }

void PanelTest::newWave(WORD channels, DWORD rate, WORD bits) {
  PCMWAVEFORMAT format{};
  format.wf.wFormatTag = WAVE_FORMAT_PCM;
  format.wf.nChannels = channels;
  format.wf.nSamplesPerSec = rate;
  // Block alignment is bytes per frame: 2 channels of 16 bits give 4, and the byte rate is rate x
  // 4.
  format.wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.wf.nAvgBytesPerSec = rate * format.wf.nBlockAlign;
  format.wBitsPerSample = bits;
  ASSERT_TRUE(NewWaveDocument(format));
}

}  // namespace wavedeck::testing
