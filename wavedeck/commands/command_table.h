// The recorder's command table: every WM_COMMAND the main window receives (menus, panel
// buttons, accelerators, the window list, the second-start hand-off) is looked up here, its
// gate checked against the program's state, and handed to the component that carries it out.
//
// A component plugs its command in by filling the handler of the command's table entry; an
// entry whose handler is still null is accepted or refused as usual and then does nothing.
#pragma once

#include "platform/core/types.h"
#include "wavedeck/command_ids.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace wavedeck {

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
// CopyInPlaceForSelection duplicates only when the document has a selection: without one the
// command reads the whole buffer and writes its result to a new one, so an in-place buffer is
// only read (it becomes the undo data, and a save over its file duplicates it first).
enum class BufferPrep { None, CopyInPlace, CopyInPlaceForSelection };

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

// --- Commands carried out here ---
// 999: lParam is a global block holding a command line from a second start; the files it
// names are opened. A block that cannot be locked opens nothing; at most the block's size is
// read, up to its first NUL.
void OnCommandLineHandoff(HWND window, UINT id, LPARAM lParam);
// 2010-2160 that change the selection only: 2150 Select All (0 .. frames - 1; an empty buffer
// keeps no selection) and 2160 Select None.
void OnEditCommand(HWND window, UINT id, LPARAM lParam);
// 2010: undoes or redoes the last command when it belongs to the current document; a position
// past the end of the buffer then becomes 0.
void OnUndoCommand(HWND window, UINT id, LPARAM lParam);
// 2140: the Cursor & Selection dialog.
void OnCursorSelectionCommand(HWND window, UINT id, LPARAM lParam);
// 3010-3130: the effect's dialog and processing; after a change the position and selection
// follow the edit.
void OnEffectCommand(HWND window, UINT id, LPARAM lParam);
// Edit commands 2060-2130: the edit, then the position and selection follow it.
void OnWholeEditCommand(HWND window, UINT id, LPARAM lParam);
// Before a command changes samples: a buffer that lies in place in its file is replaced by a
// copy of its own (wait cursor meanwhile). False when the copy failed; the command is dropped.
bool CopyInPlaceBuffer();
// The command's buffer preparation; false when a copy it needed failed.
bool PrepareBuffer(BufferPrep prep);
// 5000 (Alt+Space): hosted, WAVD_IAC 23 to the host; iconic, the icon's system menu through
// SC_KEYMENU with a space; otherwise a click on the panel's system button at (38, 23).
void OnSystemPopupCommand(HWND window, UINT id, LPARAM lParam);
// 1075 task list, 1080 CD player, 1081 mixer.
void OnLaunchCommand(HWND window, UINT id, LPARAM lParam);
// 4000-4003 (Alt+F, Alt+E, Alt+T, Alt+W): a press and a release of the left button at the
// centre of the edit view's menu hot spot id - 4000.
void OnViewMenuKey(HWND window, UINT id, LPARAM lParam);
// 4004-4007 (numeric +, numeric -, Left, Right): the edit view zooms in, zooms out, scrolls
// back or scrolls forward.
void OnViewKey(HWND window, UINT id, LPARAM lParam);
// 61456, 61472, 61536: the same system command posted to the main window.
void OnSystemCommand(HWND window, UINT id, LPARAM lParam);

// --- Volume keys ---
// The mixer channel the volume buttons step: 0 (MIDI) for a MIDI document, else 5 (wave).
WORD VolumeChannel();
// One volume step up (direction > 0) or down (direction < 0) on that channel.
void StepVolume(HWND window, int direction);

}  // namespace wavedeck
