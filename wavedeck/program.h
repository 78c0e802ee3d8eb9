// The recorder's program-wide state: one record for the life of the program, read by every
// component of the recorder. The entry point and the main window fill it; the components
// own the flags their commands set.
#pragma once

#include "platform/core/types.h"
#include "wavedeck/settings.h"

#include <array>
#include <string>

namespace wavedeck {

// The program code the recorder uses in WAVD_IAC messages.
inline constexpr LPARAM IAC_PROGRAM_RECORDER = 3;

// Caption id of the main window and of every message box.
inline constexpr UINT IDS_APP_NAME = 1001;

// Error areas of the message boxes, by component.
inline constexpr UINT AREA_NONE = 0;
inline constexpr UINT AREA_PLAYBACK = 6005;  // playback and MIDI
inline constexpr UINT AREA_RECORDING = 6006;
inline constexpr UINT AREA_UNDO = 6008;
inline constexpr UINT AREA_STORE = 6030;
inline constexpr UINT AREA_STORE_FILES = 6031;

// Box styles the recorder passes to ShowMessageById.
inline constexpr UINT BOX_ERROR = 48;        // exclamation, OK
inline constexpr UINT BOX_INFORMATION = 64;  // information, OK
inline constexpr UINT BOX_YES_NO = 52;       // exclamation, Yes/No
inline constexpr UINT BOX_YES_NO_CANCEL = 35;

// The strings loaded once at start into fixed buffers (each sized as its maximum length).
struct LoadedStrings {
  char appName[32];     // 1001 "PX-4100 Recorder": class name, caption
  char untitled[64];    // 1017 "Untitled"
  char dot[5];          // 1018 "."
  char resume[20];      // 1027 "Resume"
  char pause[20];       // 1028 "Pause"
  char mono[20];        // 1019 "Mono\t"
  char stereo[20];      // 1020 "Stereo\t"
  char bits8[20];       // 1022 "8-bit\t"
  char bits16[20];      // 1023 "16-bit\t"
  char kiloHertz[20];   // 1021 "%s kHz\t"
  char timeFormat[20];  // 1044 "%02d:%02d.%03d"
  char window[15];      // 1056 "Window"
  char menuNumber[10];  // 1026 "&%d %s"
  char stop[20];        // 1058 "&Stop"
  char play[20];        // 1059 "&Play"
};

// The drawing objects made at start and kept to the end.
struct DrawingObjects {
  HBRUSH patternBrush = 0;  // from bitmap 1100
  HCURSOR waitCursor = 0;
  HFONT helvFont = 0;       // "Helv" -12
  HFONT smallFont = 0;      // "Small Fonts" -9
  HBRUSH cyanBrush = 0;     // RGB(0, 255, 255)
};

struct ProgramState {
  HINSTANCE instance = 0;
  HWND mainWindow = 0;
  UINT iacMessage = 0;  // the registered WAVD_IAC message number

  // Hosting (the outside host program, class zvAsmWClass).
  BOOL hosted = FALSE;
  HWND hostWindow = 0;

  BOOL dialogOpen = FALSE;      // a modal dialog or file dialog of the program runs
  BOOL closeRequested = FALSE;  // the host asked to close while a dialog ran
  BOOL fileDialogBusy = FALSE;  // the common Open or Save As dialog runs

  BOOL playing = FALSE;
  BOOL paused = FALSE;
  BOOL recording = FALSE;
  BOOL keepPosition = FALSE;
  BOOL exitPending = FALSE;
  BOOL closeConfirmed = FALSE;
  BOOL helpUsed = FALSE;
  BOOL systemMenuTrimmed = FALSE;
  BOOL displayTimer = FALSE;
  BOOL embedding = FALSE;

  RecorderSettings settings;
  RecorderSettings settingsAtStart;  // as read at start: what exit needs not keep
  LoadedStrings strings{};
  DrawingObjects objects;
};

// The state of the recorder running in the current task.
ProgramState& program();

// String `id` of the recorder's string table; "" when there is none.
std::string RecorderString(UINT id);

}  // namespace wavedeck
