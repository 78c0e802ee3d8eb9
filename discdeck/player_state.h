// The player's program-wide state: one record, single-threaded, read and written by every
// part of the player. The block from DeviceId through ShuffleOrder is kept contiguous: the
// Edit Program dialog copies it as a whole.
#pragma once

#include "discdeck/database/disc_db.h"

#include "platform/core/types.h"

#include <array>

namespace discdeck {

// Play orders and time display modes (window commands).
inline constexpr WORD MODE_SHUFFLE = 201;
inline constexpr WORD MODE_INTRO = 202;
inline constexpr WORD CMD_REPEAT_TRACK = 203;
inline constexpr WORD MODE_PROGRAM = 204;
inline constexpr WORD MODE_NORMAL = 205;
inline constexpr WORD CMD_REPEAT_ALL = 206;
inline constexpr WORD TIME_TRACK_ELAPSED = 207;
inline constexpr WORD TIME_LAST = 211;
// Transport.
inline constexpr WORD CMD_EJECT = 240;
inline constexpr WORD CMD_PREVIOUS = 241;
inline constexpr WORD CMD_NEXT = 242;
inline constexpr WORD CMD_FAST_FORWARD = 243;
inline constexpr WORD CMD_REWIND = 244;
inline constexpr WORD CMD_PAUSE = 245;
inline constexpr WORD CMD_PLAY = 246;
inline constexpr WORD CMD_STOP = 247;
// Menus and the system commands.
inline constexpr WORD CMD_EDIT_TITLES = 300;
inline constexpr WORD CMD_EDIT_PROGRAM = 301;
inline constexpr WORD CMD_EDIT_DATABASE = 302;
inline constexpr WORD CMD_ABOUT = 305;
inline constexpr WORD CMD_MOVE = 306;
inline constexpr WORD CMD_CLOSE = 307;
inline constexpr WORD CMD_MINIMIZE = 308;
inline constexpr WORD CMD_RESTORE = 309;
inline constexpr WORD CMD_TASK_LIST = 310;
inline constexpr WORD CMD_RECORDER = 311;
inline constexpr WORD CMD_MIXER = 312;
inline constexpr WORD CMD_HELP_POPUP = 313;
inline constexpr WORD CMD_HELP_CONTENTS = 314;
inline constexpr WORD CMD_HELP_SEARCH = 315;
inline constexpr WORD CMD_HELP_ON_HELP = 316;
inline constexpr WORD CMD_PANEL_MENU = 317;

// Window timers.
inline constexpr UINT TIMER_POLL = 1000;
inline constexpr UINT TIMER_VOLUME = 1001;
inline constexpr UINT TIMER_SEEK = 1002;
inline constexpr UINT TIMER_START_GUARD = 1004;

inline constexpr int kMaxProgram = 99;

struct PlayerState {
  // --- The block the Edit Program dialog copies (device, transport, order, program) ---
  // device
  WORD DeviceId = 0;
  BOOL DiscPresent = 0;
  BOOL NoDisc = 0;
  BOOL IgnoreNextNotify = 0;
  // transport
  BOOL Playing = 0;
  BOOL Paused = 0;
  BOOL FastForwardHeld = 0;
  BOOL RewindHeld = 0;
  int SeekStep = 3;
  int SeekRepeatCount = 0;
  int FirstAudioTrack = 1;
  BOOL FirstTrackRetried = 0;
  // order
  WORD PlayMode = MODE_NORMAL;
  WORD TimeMode = TIME_TRACK_ELAPSED;
  int CurrentTrack = 1;
  int OrderIndex = 0;
  int ProgramLength = 0;
  BOOL RepeatTrack = 0;
  BOOL RepeatAll = 0;
  std::array<BYTE, kMaxProgram> Program{};
  std::array<BYTE, kMaxProgram> ShuffleOrder{};
  // --- end of the block ---

  // disc
  int TrackCount = 0;
  HGLOBAL TrackTable = 0;       // TrackCount x db::TrackEntry
  // The disc the track table was read from, as the drive reported it: its track count and its
  // length up to the lead-out (0 when unknown). A poll that finds other values finds another disc.
  DWORD DiscTracksReported = 0;
  DWORD DiscLength = 0;
  db::Title Title{};
  db::DiscIdText DiscId{};
  BOOL DiscKnown = 0;
  DWORD CurrentRecordOffset = db::kHeaderBytes;
  int CurrentRecordIndex = 0;
  BOOL DbDirty = 0;

  // keypad
  BOOL ProgramEntry = 0;
  int KeypadNumber = 0;
  std::array<BYTE, kMaxProgram> KeypadProgram{};
  int KeypadCount = 0;
  WORD KeypadTotal = 0;         // minutes | seconds << 8

  // settings
  int StopFrame = 5;
  int StartFrame = 0;

  // polling
  BOOL PollEnabled = 1;
  int PollCounter = 0;
  int PollDivisor = 2;
  BOOL PollShowsTime = 1;
  DWORD LastPollTick = 0;
  BOOL MediaErrorShown = 0;     // one media-status box until a request succeeds again

  // host
  BOOL Hosted = 0;
  HWND HostWindow = 0;
  BOOL Hidden = 0;
  BOOL ModalOpen = 0;
  int ModalDepth = 0;
  BOOL KeyboardMove = 0;

  // interface
  BOOL DrawerOpen = 0;
  BOOL NoVolumeControl = 0;
  BOOL HelpUsed = 0;
  WORD LastMenuCommand = 0;
  HWND OpenDialog = 0;
  HWND OpenDescriptionDialog = 0;
  HWND UnderDialog = 0;         // Maintain, while its Title... or Program... dialog is open
  BOOL SelectCurrentTrack = 1;  // the next Edit Titles selects the current track
  int DescriptionTrack = 0;     // 0-based track of the description dialog
  int MaintainSelection = 0;    // 1-based Maintain line to select again, 0 = none
  int ProgramTotalMinutes = 0;  // the Edit Program list's running time
  int ProgramTotalSeconds = 0;
  BOOL MenuTimer = 0;           // timer 1000 runs for the open panel menu
  BOOL Dragging = 0;            // the panel is dragged with the focus rectangle
  BOOL ButtonPressed = 0;
  BOOL CloseRequested = 0;      // a close waits for the message loop to carry it out
  BOOL DbFolderTold = 0;        // the box saying CD.DB is a folder was shown
  BOOL DbNotMadeTold = 0;       // the box saying CD.DB could not be made was shown
  BOOL DbLeftDamaged = 0;       // the start left a damaged CD.DB in place: no tidying at exit
  BOOL SystemMenuTrimmed = 0;

  // program
  HINSTANCE Instance = 0;
  HWND MainWindow = 0;
  UINT IacMessage = 0;
};

PlayerState& player();

// The paths and texts loaded at start (the fixed text buffers).
struct PlayerTexts {
  char className[32] = "zvCDPlayer";
  char caption[25] = "PX-4100 CD Player";
  char unknownMciError[60] = {};
  char dbPath[128] = {};
  char untitled[12] = {};
  char tmpPath[128] = {};
  char bakPath[128] = {};
  char programName[12] = {};
  char oldName[12] = {};
  char noDisc[10] = {};
  char helpPath[128] = {};
  char settingsPath[160] = {};
};

PlayerTexts& texts();
db::DbPaths dbPaths();

}  // namespace discdeck
