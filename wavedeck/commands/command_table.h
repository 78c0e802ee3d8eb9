// The recorder's command table: every WM_COMMAND the main window receives (menus, panel
// buttons, accelerators, the window list, the second-start hand-off) is looked up here, its
// gate checked against the program's state, and handed to the component that carries it out.
//
// A component plugs its command in by filling the handler of the command's table entry; an
// entry whose handler is still null is accepted or refused as usual and then does nothing.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace wavedeck {

// --- Command ids ---
inline constexpr UINT CMD_PLAY = 101;
inline constexpr UINT CMD_STOP = 102;
inline constexpr UINT CMD_PAUSE = 103;
inline constexpr UINT CMD_RECORD = 106;
inline constexpr UINT CMD_STOP_RECORDING = 107;
inline constexpr UINT CMD_NOTHING = 109;
inline constexpr UINT CMD_OPEN_COMMAND_LINE = 999;
inline constexpr UINT CMD_NEW = 1010;
inline constexpr UINT CMD_OPEN = 1020;
inline constexpr UINT CMD_CLOSE = 1030;
inline constexpr UINT CMD_CLOSE_ALL = 1031;
inline constexpr UINT CMD_SAVE = 1040;
inline constexpr UINT CMD_SAVE_AS = 1050;
inline constexpr UINT CMD_EXIT = 1060;
inline constexpr UINT CMD_ABOUT = 1070;
inline constexpr UINT CMD_DOCMANAGER = 1072;
inline constexpr UINT CMD_PREFERENCES = 1073;
inline constexpr UINT CMD_TASK_LIST = 1075;
inline constexpr UINT CMD_FILE_INFORMATION = 1076;
inline constexpr UINT CMD_RESTORE = 1077;
inline constexpr UINT CMD_CD_PLAYER = 1080;
inline constexpr UINT CMD_MIXER = 1081;
inline constexpr UINT CMD_HELP_CONTENTS = 1100;
inline constexpr UINT CMD_HELP_SEARCH = 1101;
inline constexpr UINT CMD_HELP_ON_HELP = 1102;
inline constexpr UINT CMD_UNDO = 2010;
inline constexpr UINT CMD_CUT = 2020;
inline constexpr UINT CMD_COPY = 2030;
inline constexpr UINT CMD_PASTE_INSERT = 2041;
inline constexpr UINT CMD_PASTE_REPLACE = 2042;
inline constexpr UINT CMD_PASTE_FILL = 2043;
inline constexpr UINT CMD_PASTE_MIX = 2044;
inline constexpr UINT CMD_CLEAR = 2050;
inline constexpr UINT CMD_MUTE = 2060;
inline constexpr UINT CMD_RETAIN = 2070;
inline constexpr UINT CMD_TRIM_SILENCE = 2075;
inline constexpr UINT CMD_INSERT_SILENCE = 2080;
inline constexpr UINT CMD_MIX = 2090;
inline constexpr UINT CMD_MERGE = 2100;
inline constexpr UINT CMD_SPLIT = 2110;
inline constexpr UINT CMD_CROSS_FADE = 2120;
inline constexpr UINT CMD_CONVERT_TO = 2130;
inline constexpr UINT CMD_CURSOR_SELECTION = 2140;
inline constexpr UINT CMD_SELECT_ALL = 2150;
inline constexpr UINT CMD_SELECT_NONE = 2160;
inline constexpr UINT CMD_REVERSE = 3010;
inline constexpr UINT CMD_AMPLIFY = 3020;
inline constexpr UINT CMD_FADE = 3030;
inline constexpr UINT CMD_INVERSE = 3040;
inline constexpr UINT CMD_DC_OFFSET = 3050;
inline constexpr UINT CMD_PITCH = 3060;
inline constexpr UINT CMD_SPEED = 3080;
inline constexpr UINT CMD_ECHO = 3100;
inline constexpr UINT CMD_LONG_ECHO = 3101;
inline constexpr UINT CMD_LONG_REPEAT = 3102;
inline constexpr UINT CMD_RESONANCE = 3103;
inline constexpr UINT CMD_STADIUM = 3104;
inline constexpr UINT CMD_PAN = 3110;
inline constexpr UINT CMD_REMOVE_NOISE = 3130;
inline constexpr UINT CMD_VIEW_MENU_FILE = 4000;
inline constexpr UINT CMD_VIEW_MENU_EDIT = 4001;
inline constexpr UINT CMD_VIEW_MENU_EFFECT = 4002;
inline constexpr UINT CMD_VIEW_MENU_WINDOW = 4003;
inline constexpr UINT CMD_VIEW_ZOOM_IN = 4004;
inline constexpr UINT CMD_VIEW_ZOOM_OUT = 4005;
inline constexpr UINT CMD_VIEW_SCROLL_BACK = 4006;
inline constexpr UINT CMD_VIEW_SCROLL_FORWARD = 4007;
inline constexpr UINT CMD_SYSTEM_POPUP = 5000;
inline constexpr UINT CMD_WINDOW_FIRST = 5101;
inline constexpr UINT CMD_WINDOW_LAST = 5132;
inline constexpr UINT CMD_SC_MOVE = 61456;      // SC_MOVE
inline constexpr UINT CMD_SC_MINIMIZE = 61472;  // SC_MINIMIZE
inline constexpr UINT CMD_SC_CLOSE = 61536;     // SC_CLOSE
inline constexpr UINT CMD_SC_RESTORE = 61728;   // SC_RESTORE (always greyed in menu 501)

// The edit view's menu bar ("ProMenu"): client rectangles of its File, Edit, Effect and
// Window hot spots, tested in this order.
inline constexpr std::array<RECT, 4> kViewMenuHotSpots = {{
    {0, 0, 30, 17},
    {29, 0, 58, 17},
    {57, 0, 94, 17},
    {93, 0, 141, 17},
}};

// --- Gates ---
// What a command needs before it is carried out; an entry's gate is the union of its bits.
enum CommandGate : std::uint32_t {
  GATE_ALWAYS = 0,
  GATE_NOT_BUSY = 1u << 0,          // neither playing nor recording
  GATE_NOT_PLAYING = 1u << 1,
  GATE_NOT_DRAGGING = 1u << 2,      // no selection drag in the edit view
  GATE_DOCUMENT = 1u << 3,          // a current document exists
  GATE_WAVE_DOCUMENT = 1u << 4,     // ... and it is a wave document
  GATE_WAVE_BUFFER = 1u << 5,       // ... with a wave buffer
  GATE_SELECTION = 1u << 6,         // ... with a selection
  GATE_CLIPBOARD_WAVE = 1u << 7,    // CF_WAVE data on the clipboard
  GATE_RESTORABLE = 1u << 8,        // a wave document read from a file: not new, not embedded
  GATE_EDIT_VIEW_OPEN = 1u << 9,
};

// The program's state as the gates see it.
struct GateState {
  bool playing = false;
  bool recording = false;
  bool dragging = false;
  bool editViewOpen = false;
  bool hasDocument = false;
  bool waveDocument = false;
  bool hasBuffer = false;
  bool hasSelection = false;
  bool hasFile = false;       // the document was read from a file (not new)
  bool embedded = false;
  bool clipboardHasWave = false;
};

// A command's handler: the main window, the command id and the message's lParam.
using CommandHandler = void (*)(HWND window, UINT id, LPARAM lParam);

// Whether a command works on a private copy of the samples: a buffer that lies in place in
// its file is duplicated before the handler runs, so the file stays untouched until saved.
enum class BufferPrep { None, CopyInPlace };

struct CommandEntry {
  UINT firstId;
  UINT lastId;             // a range of ids shares one entry (window list); else == firstId
  std::uint32_t gate;      // CommandGate bits
  BufferPrep prep;
  CommandHandler handler;  // null while the component that carries it out is not built
};

// The table, in the order of the menus.
std::span<const CommandEntry> CommandTable();

// The entry of a command id (nullopt for ids the recorder does not know: they do nothing).
std::optional<CommandEntry> FindCommand(UINT id);

// The program's state for the gates, gathered from the documents, the devices, the edit view
// and the clipboard.
GateState CurrentGateState();

// Whether a gate lets a command through in a state.
bool GateAllows(std::uint32_t gate, const GateState& state);

// Whether the command is accepted now (an unknown id is not).
bool IsCommandAccepted(UINT id);

// WM_COMMAND of the main window: looks the command up, checks its gate and runs its handler.
// Answers 0.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Replaces the handler of a command for the running program (tests spy with it; later
// components may plug in at run time). Returns the handler it replaced; a null handler
// restores the table's own.
CommandHandler SetCommandHandler(UINT id, CommandHandler handler);

// The edit view answers whether it is open and whether a selection drag runs in it; until it
// tells the table, neither is so.
struct EditViewQueries {
  bool (*isOpen)() = nullptr;
  bool (*isDragging)() = nullptr;
};
void SetEditViewQueries(const EditViewQueries& queries);

// --- Commands carried out here ---
// 999: lParam is a global block holding a command line from a second start; the files it
// names are opened. A block that cannot be locked opens nothing; at most the block's size is
// read, up to its first NUL.
void OnCommandLineHandoff(HWND window, UINT id, LPARAM lParam);
// 2010-2160 that change the selection only: 2150 Select All (0 .. frames - 1; an empty buffer
// keeps no selection) and 2160 Select None.
void OnEditCommand(HWND window, UINT id, LPARAM lParam);
// Before a command changes samples: a buffer that lies in place in its file is replaced by a
// copy of its own (wait cursor meanwhile). False when the copy failed; the command is dropped.
bool CopyInPlaceBuffer();
// 5000 (Alt+Space): hosted, WAVD_IAC 23 to the host; iconic, the icon's system menu through
// SC_KEYMENU with a space; otherwise a click on the panel's system button at (38, 23).
void OnSystemPopupCommand(HWND window, UINT id, LPARAM lParam);
// 1075 task list, 1080 CD player, 1081 mixer.
void OnLaunchCommand(HWND window, UINT id, LPARAM lParam);
// 4000-4003 (Alt+F, Alt+E, Alt+T, Alt+W): a press and a release of the left button at the
// centre of the edit view's menu hot spot id - 4000.
void OnViewMenuKey(HWND window, UINT id, LPARAM lParam);
// 61456, 61472, 61536: the same system command posted to the main window.
void OnSystemCommand(HWND window, UINT id, LPARAM lParam);

// --- Volume keys ---
// The mixer channel the volume buttons step: 0 (MIDI) for a MIDI document, else 5 (wave).
WORD VolumeChannel();
// One volume step up (direction > 0) or down (direction < 0) on that channel.
void StepVolume(HWND window, int direction);

}  // namespace wavedeck
