// InitApplication: the start-up steps in their order, and the undoing of a failed start.
#include "wavedeck/app/startup.h"

#include "wavedeck/app/app.h"
#include "wavedeck/app/window_classes.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"

#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/resources.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dragdrop/dragdrop.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"
#include "zvui/zvui.h"

#include <array>
#include <string>

namespace wavedeck {

namespace {

// Both ids are string resources read with LoadString at run time, the first by commonClientPath
// and the second by showCannotContinue.
constexpr UINT IDS_COMMON_PATH_NAME = 1016;  // "__ZEVRA_.REC"
constexpr UINT IDS_CANNOT_CONTINUE = 2019;
// Size of the zeroed buffers in commonClientPath; a call that fails leaves its buffer empty, so
// the path then lacks that part.
constexpr int kPathBytes = 260;
constexpr int kMessageBytes = 256;

// The two fonts: "Helv" and "Small Fonts", weight 400, pitch and family 34.
constexpr int kHelvHeight = -12;
// A negative CreateFont height asks for that character height in logical units rather than a cell
// height.
constexpr int kSmallFontsHeight = -9;
constexpr int kFontWeight = 400;
constexpr BYTE kPitchAndFamily = 34;  // variable pitch, Swiss
constexpr COLORREF kCyan = RGB(0, 255, 255);

// One string loaded at start: its id and fixed buffer (the buffer's size is its maximum).
struct StringSlot {
  UINT id;
  // Points into a field of LoadedStrings, which the slot does not own; size includes room for the
  // terminating NUL, as LoadString expects.
  char* buffer;
  int size;
};

// N is deduced from the array reference, so each slot's size always matches its field's declared
// length, and passing a plain pointer does not compile.
template <std::size_t N>
StringSlot slot(UINT id, char (&buffer)[N]) {
  return {id, buffer, static_cast<int>(N)};
}

// The 15 strings, in the order they are loaded.
std::array<StringSlot, 15> loadedStringSlots(LoadedStrings& s) {
  // The ids are not ascending; this order is the load order, and a failure stops the loop, so
  // later buffers are left as they were.
  return {{
      slot(1001, s.appName),
      slot(1017, s.untitled),
      slot(1018, s.dot),
      slot(1027, s.resume),
      slot(1028, s.pause),
      slot(1019, s.mono),
      slot(1020, s.stereo),
      slot(1022, s.bits8),
      slot(1023, s.bits16),
      slot(1021, s.kiloHertz),
      slot(1044, s.timeFormat),
      slot(1056, s.window),
      slot(1026, s.menuNumber),
      slot(1058, s.stop),
      slot(1059, s.play),
  }};
}

// Returns FALSE on the first LoadString that returns 0, which happens for a missing id and also
// for an empty string. Nothing is registered yet, so InitApplication returns without unwinding.
BOOL loadStartStrings(HINSTANCE instance) {
  for (const StringSlot& s : loadedStringSlots(program().strings)) {
    if (LoadString(instance, s.id, s.buffer, s.size) == 0) return FALSE;
  }
  return TRUE;
}

// The Windows directory with "__ZEVRA_.REC" appended directly (no separator between).
std::string commonClientPath(HINSTANCE instance) {
  char directory[kPathBytes] = {};
  GetWindowsDirectory(directory, kPathBytes);
  char name[kPathBytes] = {};
  LoadString(instance, IDS_COMMON_PATH_NAME, name, kPathBytes);
  return std::string(directory) + name;
}

// The stop box of a failed registration: owned by the active window, text 2019, caption 1001.
void showCannotContinue(HINSTANCE instance) {
  char text[kMessageBytes] = {};
  LoadString(instance, IDS_CANNOT_CONTINUE, text, kMessageBytes);
  MessageBox(GetActiveWindow(), text, program().strings.appName, MB_OK | MB_ICONSTOP);
}

// COMMON, the wave store, the document table and ZVUI, in this order.
BOOL registerServices(HINSTANCE instance) {
  // Each flag is stored before the next step begins, so UnwindStartup undoes exactly what
  // succeeded. Example: if InitWaveStore fails, commonRegistered is TRUE and the rest are FALSE,
  // so only UnregisterCommonClient runs.
  StartupRecord& record = startupRecord();
  const std::string path = commonClientPath(instance);
  TraceStartStep("common");
  record.commonRegistered = RegisterCommonClient(instance, 0, 0, path.c_str()) != 0;
  if (!record.commonRegistered) return FALSE;
  TraceStartStep("store");
  record.waveStore = InitWaveStore();
  if (!record.waveStore) return FALSE;
  TraceStartStep("documents");
  record.documentTable = AllocDocumentTable();
  if (!record.documentTable) return FALSE;
  TraceStartStep("zvui");
  record.uiRegistered = UIREGISTER(instance);
  return record.uiRegistered;
}

// The brush has no StartupRecord flag; ReleaseDrawingObjects deletes it when its handle is
// non-zero. A failure here comes after panelBitmaps is set, so the unwind also frees the bitmaps.
BOOL makePatternBrush(HINSTANCE instance) {
  const HBITMAP tile = LoadBitmap(instance, MAKEINTRESOURCE(kPatternBitmapId));
  if (!tile) return FALSE;
  program().objects.patternBrush = CreatePatternBrush(tile);
  DeleteObject(tile);
  return program().objects.patternBrush != 0;
}

HFONT makeFont(int height, const char* face) {
  return CreateFont(height, 0, 0, 0, kFontWeight, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, kPitchAndFamily, face);
}

// The wait cursor, the two fonts and the cyan brush; the panel draws with the font and brush.
void makeDrawingObjects() {
  // The creation results are not checked; a zero handle stays zero, and deleteObject skips it
  // later.
  DrawingObjects& objects = program().objects;
  objects.waitCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT));
  objects.helvFont = makeFont(kHelvHeight, "Helv");
  objects.smallFont = makeFont(kSmallFontsHeight, "Small Fonts");
  objects.cyanBrush = CreateSolidBrush(kCyan);
  SetPanelDrawingObjects(objects.helvFont, objects.cyanBrush);
}

// Takes the handle by reference and zeroes it, so a second release of the same object does
// nothing.
void deleteObject(HGDIOBJ& object) {
  if (object) DeleteObject(object);
  object = 0;
}

}  // namespace

StartupRecord& startupRecord() { return perCopy<StartupRecord>(); }

void TraceStartStep(const char* step) { px::eventLog().add("wavedeck.start", {{"step", step}}); }

// Returns 1 on success and 0 on any failure. The steps run in this order: strings, services,
// window classes, OLE server, bitmaps and brush, settings, main window; the steps after the window
// cannot fail. Only a services failure shows the stop box, and every later failure unwinds without
// one.
int InitApplication(LPCSTR commandLine, int show) {
  ProgramState& state = program();
  const HINSTANCE instance = state.instance;
  if (!loadStartStrings(instance)) return 0;
  if (!registerServices(instance)) {
    showCannotContinue(instance);
    UnwindStartup();
    return 0;
  }
  TraceStartStep("classes");
  if (!RegisterWindowClasses(instance)) {
    UnwindStartup();
    return 0;
  }
  TraceStartStep("ole");
  // The flag is written from the result before it is tested, so the unwind sees it either way.
  startupRecord().oleServer = StartOleServer(commandLine, show) != 0;
  if (!startupRecord().oleServer) {
    UnwindStartup();
    return 0;
  }
  TraceStartStep("bitmaps");
  startupRecord().panelBitmaps = LoadPanelBitmaps(instance);
  if (!startupRecord().panelBitmaps || !makePatternBrush(instance)) {
    UnwindStartup();
    return 0;
  }
  TraceStartStep("settings");
  ReadIniSettings(instance, IDS_SECTION_RECORDER, kRecorderSettingsTable, state.settings);
  // A snapshot of the settings as read, so the shutdown can tell which values this session
  // changed.
  state.settingsAtStart = state.settings;
  TraceStartStep("window");
  if (!CreateMainWindow(show)) {
    UnwindStartup();
    return 0;
  }
  ComputePanelButtonSizes();
  makeDrawingObjects();
  SetWindowText(state.mainWindow, state.hosted ? "" : state.strings.appName);
  TraceStartStep("dragaccept");
  DragAcceptFiles(state.mainWindow, TRUE);
  OpenCommandLineFiles(commandLine);
  BuildHelpPath();
  return 1;
}

void ReleaseDrawingObjects() {
  DrawingObjects& objects = program().objects;
  // The panel's copies of the font and brush are cleared first, so the panel never holds a handle
  // that is deleted just below.
  SetPanelDrawingObjects(0, 0);
  deleteObject(objects.cyanBrush);
  deleteObject(objects.patternBrush);
  deleteObject(objects.helvFont);
  deleteObject(objects.smallFont);
  objects.waitCursor = 0;  // a system cursor: never destroyed
}

void ReleasePanelBitmaps() {
  if (!startupRecord().panelBitmaps) return;
  FreePanelBitmaps();
  startupRecord().panelBitmaps = FALSE;
}

void ReleaseOleServer() {
  if (!startupRecord().oleServer) return;
  StopOleServer();
  startupRecord().oleServer = FALSE;
}

void ReleaseWindowClasses() { UnregisterWindowClasses(program().instance); }

void ReleaseUiRegistration() {
  if (!startupRecord().uiRegistered) return;
  UIUNREGISTER(program().instance);
  startupRecord().uiRegistered = FALSE;
}

void ReleaseDocumentTable() {
  if (!startupRecord().documentTable) return;
  FreeDocumentTable();
  startupRecord().documentTable = FALSE;
}

void ReleaseWaveStore() {
  if (!startupRecord().waveStore) return;
  FreeWaveStore();
  startupRecord().waveStore = FALSE;
}

void ReleaseCommonRegistration() {
  if (!startupRecord().commonRegistered) return;
  UnregisterCommonClient(program().instance);
  startupRecord().commonRegistered = FALSE;
}

// Example: when CreateMainWindow fails, the drawing objects have not been made yet, so
// ReleaseDrawingObjects finds only the pattern brush to delete; the bitmaps, the OLE server, the
// classes and the four services are then released.
void UnwindStartup() {
  ReleaseDrawingObjects();
  ReleasePanelBitmaps();
  ReleaseOleServer();
  ReleaseWindowClasses();
  ReleaseUiRegistration();
  ReleaseDocumentTable();
  ReleaseWaveStore();
  ReleaseCommonRegistration();
}

}  // namespace wavedeck
