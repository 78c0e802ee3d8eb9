/*
 * Runs each test body inside a simulated copy of the recorder. SetUp registers a DOCTEST module
 * whose entry point is programMain. asRecorder stores the body in g_body and starts that program.
 * programMain builds a main window, the wave store and the document table, runs the body, and then
 * closes documents, frees the table and store and sets g_finished. The remaining helpers map DOS
 * paths to host files, write wave files, make untitled documents, read the caption, count logged
 * boxes, and record messages posted to a fake host window.
 */
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/user/winuser.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/app/startup.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/testsupport/test_bytes.h"
#include "zvui/zvui.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace wavedeck::testing {

namespace {

// Shared between the test thread and programMain. TearDown clears it so no body outlives its test.
std::function<void()> g_body;
// Set only after programMain has torn everything down, so it stays false when a dialog blocks the
// program from reaching its end.
bool g_finished = false;

constexpr char kMainClass[] = "DocTestMain";

int programMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ProgramState& p = program();
  p.instance = instance;
  p.iacMessage = RegisterWindowMessage("WAVD_IAC");
  UIREGISTER(instance);
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kMainClass;
  RegisterClass(&wc);
  // The main window only runs DefWindowProc; tests drive the recorder by calling its handlers
  // directly.
  p.mainWindow = CreateWindow(kMainClass, nullptr, WS_POPUP, 30, 291, 577, 183, 0, 0, instance, nullptr);
  ShowWindow(p.mainWindow, SW_SHOWNORMAL);
  InitWaveStore();
  // Recorded as the real start-up records it, so the host's close finds the table.
  startupRecord().documentTable = AllocDocumentTable();
  if (g_body) g_body();
  // Documents are closed before the table and the wave store are freed, since closing a wave
  // document frees its buffer in the store.
  CloseAllDocuments();
  FreeDocumentTable();
  FreeWaveStore();
  // A host close carried out during the body may already have destroyed the main window.
  if (IsWindow(p.mainWindow)) DestroyWindow(p.mainWindow);
  UIUNREGISTER(instance);
  g_finished = true;
  return 0;
}

}  // namespace

namespace {

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Records each message sent to the host in arrival order, with the guard keeping an unregistered
  // id of 0 from matching everything.
  if (message == program().iacMessage && message != 0) hostReceived().emplace_back(wParam, lParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<std::pair<WPARAM, LPARAM>>& hostReceived() {
  static std::vector<std::pair<WPARAM, LPARAM>> received;
  return received;
}

// Builds a hidden host window whose procedure logs every IAC message it receives into
// hostReceived.
HWND makeHost() {
  WNDCLASS wc;
  wc.lpfnWndProc = HostProc;
  wc.hInstance = program().instance;
  wc.lpszClassName = "zvAsmWClass";
  RegisterClass(&wc);
  return CreateWindow("zvAsmWClass", "Host", WS_POPUP, 0, 0, 100, 100, 0, 0, program().instance, nullptr);
}

// Drains the queue so messages posted to the host reach HostProc before the test checks
// hostReceived.
void pumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

std::string controlText(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

void DocumentsTest::SetUp() {
  MachineTest::SetUp();
  registerRecorderModule();
  px::ModuleDescription description;
  description.name = "DOCTEST";
  description.fileName = "DOCTEST.EXE";
  description.resources = recorderResources();
  description.imports = {"COMMON", "ZVUI"};
  description.winMain = programMain;
  px::registerModule(description);
  px::installModuleFiles();
  std::filesystem::create_directories(hostPath("C/SOUNDS"));
}

void DocumentsTest::TearDown() {
  g_body = nullptr;
  MachineTest::TearDown();
}

// Runs the body in a fresh program and fails the test when the program did not reach its end.
void DocumentsTest::asRecorder(std::function<void()> body) {
  startRecorder(std::move(body));
  EXPECT_TRUE(g_finished) << "the program did not run to its end (a dialog left open?)";
}

void DocumentsTest::startRecorder(std::function<void()> body) {
  g_body = std::move(body);
  g_finished = false;
  // startProgram must return a nonzero result, and the program then runs until nothing is left to
  // do.
  ASSERT_NE(px::startProgram("DOCTEST"), 0);
  runUntilIdle();
}

void DocumentsTest::finishRecorder() {
  // For bodies that end later, this waits for programMain to finish, up to 60000 time units.
  EXPECT_TRUE(runUntil([] { return g_finished; }, 60'000)) << "the program did not run to its end";
}

std::string DocumentsTest::hostFile(const std::string& dosPath) {
  std::string relative = dosPath;
  // For example, "C:\SOUNDS\A.WAV" becomes "C\SOUNDS\A.WAV" and then "C/SOUNDS/A.WAV" below the
  // host root.
  relative.erase(1, 1);  // "C:\X" -> "C\X"
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return hostPath(relative).string();
}

void DocumentsTest::writeWave(const std::string& dosPath, const WaveContent& content) {
  // Bytes per frame are channels × bytes per sample, for example 1 × 8/8 = 1 for 8-bit mono.
  const WORD blockAlign = static_cast<WORD>(content.channels * (content.bits / 8));
  writeBytes(hostFile(dosPath),
             riffFile({{"fmt ", fmtBody(1, content.channels, content.rate, blockAlign, content.bits)},
                       {"data", content.data}}));
}

std::vector<std::uint8_t> DocumentsTest::fileBytes(const std::string& dosPath) {
  return HostFileBytes(hostFile(dosPath));
}

// Counts the message boxes in the log whose text came from the string id `textId`.
int DocumentsTest::boxesWithText(int textId) {
  int count = 0;
  for (const auto& entry : log().ofKind("common.box")) {
    if (entry.number("text") == textId) ++count;
  }
  return count;
}

// Every document is 8-bit mono at 11025 Hz, so one byte per frame and 11025 bytes per second.
void DocumentsTest::newDocuments(int count) {
  PCMWAVEFORMAT format{};
  format.wf.wFormatTag = 1;
  format.wf.nChannels = 1;
  format.wf.nSamplesPerSec = 11025;
  format.wf.nAvgBytesPerSec = 11025;
  format.wf.nBlockAlign = 1;
  format.wBitsPerSample = 8;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(NewWaveDocument(format));
}

std::string DocumentsTest::pathOf(int index) { return document(index).path; }

std::string DocumentsTest::mainCaption() {
  char text[300] = {};
  GetWindowText(program().mainWindow, text, sizeof text);
  return text;
}

}  // namespace wavedeck::testing
