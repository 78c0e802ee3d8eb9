/*
 * Dispatches WM_COMMAND ids through a static table in which each entry gives an id range, a gate
 * mask, a buffer preparation and a handler. OnCommand finds the entry covering the id and checks
 * its gate against a snapshot from CurrentGateState. It then takes any override set by
 * SetCommandHandler in place of the table's handler, runs PrepareBuffer, and only after that calls
 * the handler. IsCommandAccepted performs the same lookup and gate check without running anything.
 * Overrides live in commandsState(), keyed by a single id, so one id inside a range can be
 * overridden alone.
 */
#include "wavedeck/commands/command_table.h"

#include "wavedeck/commands/commands_state.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/app/app.h"
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/program.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"
#include "wavedeck/wait_cursor.h"

#include "platform/user/clipboard/clipboard.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

// File commands are refused while playing, recording or dragging, but they need no document.
constexpr std::uint32_t kFileGate = GATE_NOT_BUSY | GATE_NOT_DRAGGING;
constexpr std::uint32_t kEditGate = GATE_NOT_BUSY | GATE_NOT_DRAGGING | GATE_WAVE_DOCUMENT;
constexpr std::uint32_t kEditSelectionGate = kEditGate | GATE_SELECTION;
// Unlike kEditGate, this gate lacks GATE_NOT_DRAGGING, so these commands are still accepted during
// a drag.
constexpr std::uint32_t kPasteGate = GATE_NOT_BUSY | GATE_WAVE_DOCUMENT;
constexpr std::uint32_t kEffectGate = GATE_NOT_BUSY | GATE_WAVE_DOCUMENT | GATE_WAVE_BUFFER;
// GateAllows reads this gate as a wave document that has a file and is not embedded.
constexpr std::uint32_t kRestoreGate = GATE_NOT_BUSY | GATE_WAVE_DOCUMENT | GATE_RESTORABLE;
// GATE_NOT_PLAYING tests playing only, so the view menu keys stay accepted while recording.
constexpr std::uint32_t kViewMenuGate = GATE_EDIT_VIEW_OPEN | GATE_NOT_PLAYING | GATE_NOT_DRAGGING;

// The components' commands, as the table calls them.
void transportCommand(HWND window, UINT id, LPARAM) { OnTransportCommand(window, id); }
void fileCommand(HWND window, UINT id, LPARAM) { OnFileCommand(window, id); }
void exitCommand(HWND window, UINT, LPARAM) { OnExitCommand(window); }
void aboutCommand(HWND window, UINT, LPARAM) { OnAbout(window); }
void switchDocumentCommand(HWND window, UINT, LPARAM) { OnSwitchDocument(window); }
void restoreCommand(HWND, UINT, LPARAM) { RestoreDocument(); }
void windowListCommand(HWND window, UINT id, LPARAM) { OnWindowListCommand(window, id); }
void preferencesCommand(HWND, UINT, LPARAM) { RunPreferencesDialog(); }

constexpr BufferPrep kNone = BufferPrep::None;
constexpr BufferPrep kCopy = BufferPrep::CopyInPlace;
// Copies an in-place buffer only when the document has a selection; see PrepareBuffer.
constexpr BufferPrep kCopyForSelection = BufferPrep::CopyInPlaceForSelection;

// id (or first, last of a range), accepted when, buffer preparation, handler.
constexpr CommandEntry kCommandTable[] = {
    // Transport: the handler decides.
    {CMD_PLAY, CMD_PLAY, GATE_ALWAYS, kNone, transportCommand},
    {CMD_STOP, CMD_STOP, GATE_ALWAYS, kNone, transportCommand},
    {CMD_PAUSE, CMD_PAUSE, GATE_ALWAYS, kNone, transportCommand},
    {CMD_RECORD, CMD_RECORD, GATE_ALWAYS, kNone, transportCommand},
    {CMD_STOP_RECORDING, CMD_STOP_RECORDING, GATE_ALWAYS, kNone, transportCommand},
    {CMD_NOTHING, CMD_NOTHING, GATE_ALWAYS, kNone, nullptr},
    {CMD_OPEN_COMMAND_LINE, CMD_OPEN_COMMAND_LINE, GATE_ALWAYS, kNone, OnCommandLineHandoff},
    // File.
    {CMD_NEW, CMD_NEW, kFileGate, kNone, fileCommand},
    {CMD_OPEN, CMD_OPEN, kFileGate, kNone, fileCommand},
    {CMD_CLOSE, CMD_CLOSE, kFileGate, kNone, fileCommand},
    {CMD_CLOSE_ALL, CMD_CLOSE_ALL, kFileGate, kNone, fileCommand},
    {CMD_SAVE, CMD_SAVE, kFileGate, kNone, fileCommand},
    {CMD_SAVE_AS, CMD_SAVE_AS, kFileGate, kNone, fileCommand},
    {CMD_EXIT, CMD_EXIT, GATE_ALWAYS, kNone, exitCommand},
    {CMD_ABOUT, CMD_ABOUT, GATE_ALWAYS, kNone, aboutCommand},
    {CMD_DOCMANAGER, CMD_DOCMANAGER, GATE_ALWAYS, kNone, switchDocumentCommand},
    {CMD_PREFERENCES, CMD_PREFERENCES, GATE_NOT_BUSY, kNone, preferencesCommand},
    {CMD_TASK_LIST, CMD_TASK_LIST, GATE_ALWAYS, kNone, OnLaunchCommand},
    {CMD_FILE_INFORMATION, CMD_FILE_INFORMATION, GATE_DOCUMENT, kNone, fileCommand},
    {CMD_RESTORE, CMD_RESTORE, kRestoreGate, kNone, restoreCommand},
    {CMD_CD_PLAYER, CMD_CD_PLAYER, GATE_ALWAYS, kNone, OnLaunchCommand},
    {CMD_MIXER, CMD_MIXER, GATE_ALWAYS, kNone, OnLaunchCommand},
    // Help.
    {CMD_HELP_CONTENTS, CMD_HELP_CONTENTS, GATE_ALWAYS, kNone, OnHelpCommand},
    {CMD_HELP_SEARCH, CMD_HELP_SEARCH, GATE_ALWAYS, kNone, OnHelpCommand},
    {CMD_HELP_ON_HELP, CMD_HELP_ON_HELP, GATE_ALWAYS, kNone, OnHelpCommand},
    // Edit.
    {CMD_UNDO, CMD_UNDO, kEditGate, kNone, OnUndoCommand},
    {CMD_CUT, CMD_CUT, kEditSelectionGate, kCopy, OnClipboardCommand},
    {CMD_COPY, CMD_COPY, kEditGate, kNone, OnClipboardCommand},
    {CMD_PASTE_INSERT, CMD_PASTE_INSERT, kPasteGate | GATE_CLIPBOARD_WAVE, kCopy, OnClipboardCommand},
    {CMD_PASTE_REPLACE, CMD_PASTE_REPLACE, kPasteGate, kCopy, OnClipboardCommand},
    {CMD_PASTE_FILL, CMD_PASTE_FILL, kEditSelectionGate, kCopy, OnClipboardCommand},
    {CMD_PASTE_MIX, CMD_PASTE_MIX, kPasteGate, kCopy, OnClipboardCommand},
    {CMD_CLEAR, CMD_CLEAR, kEditSelectionGate, kCopy, OnClipboardCommand},
    {CMD_MUTE, CMD_MUTE, kEditSelectionGate, kCopy, OnWholeEditCommand},
    {CMD_RETAIN, CMD_RETAIN, kEditSelectionGate, kCopy, OnWholeEditCommand},
    {CMD_TRIM_SILENCE, CMD_TRIM_SILENCE, kPasteGate, kCopy, OnWholeEditCommand},
    {CMD_INSERT_SILENCE, CMD_INSERT_SILENCE, kPasteGate, kCopy, OnWholeEditCommand},
    {CMD_MIX, CMD_MIX, kEditGate, kNone, OnWholeEditCommand},
    {CMD_MERGE, CMD_MERGE, kEditGate, kNone, OnWholeEditCommand},
    {CMD_SPLIT, CMD_SPLIT, kEditGate, kNone, OnWholeEditCommand},
    {CMD_CROSS_FADE, CMD_CROSS_FADE, kEditGate, kNone, OnWholeEditCommand},
    {CMD_CONVERT_TO, CMD_CONVERT_TO, kEditGate, kNone, OnWholeEditCommand},
    {CMD_CURSOR_SELECTION, CMD_CURSOR_SELECTION, kEditGate, kNone, OnCursorSelectionCommand},
    {CMD_SELECT_ALL, CMD_SELECT_ALL, kEditGate, kNone, OnEditCommand},
    {CMD_SELECT_NONE, CMD_SELECT_NONE, kEditGate, kNone, OnEditCommand},
    // Effects. The range effects write into the document's buffer only within a selection;
    // the echoes always write a new buffer.
    {CMD_AMPLIFY, CMD_AMPLIFY, kEffectGate, kCopyForSelection, OnEffectCommand},
    {CMD_FADE, CMD_FADE, kEffectGate, kCopyForSelection, OnEffectCommand},
    {CMD_REVERSE, CMD_REVERSE, kEffectGate, kCopyForSelection, OnEffectCommand},
    {CMD_INVERSE, CMD_INVERSE, kEffectGate, kCopyForSelection, OnEffectCommand},
    {CMD_DC_OFFSET, CMD_DC_OFFSET, kEffectGate, kCopyForSelection, OnEffectCommand},
    {CMD_PITCH, CMD_PITCH, kEffectGate, kCopy, OnEffectCommand},
    {CMD_SPEED, CMD_SPEED, kEffectGate, kCopy, OnEffectCommand},
    {CMD_REMOVE_NOISE, CMD_REMOVE_NOISE, kEffectGate, kCopy, OnEffectCommand},
    {CMD_PAN, CMD_PAN, kEffectGate, kCopyForSelection, OnEffectCommand},
    {CMD_ECHO, CMD_ECHO, kEffectGate, kNone, OnEffectCommand},
    {CMD_LONG_ECHO, CMD_LONG_ECHO, kEffectGate, kNone, OnEffectCommand},
    {CMD_LONG_REPEAT, CMD_LONG_REPEAT, kEffectGate, kNone, OnEffectCommand},
    {CMD_RESONANCE, CMD_RESONANCE, kEffectGate, kNone, OnEffectCommand},
    {CMD_STADIUM, CMD_STADIUM, kEffectGate, kNone, OnEffectCommand},
    // Edit view.
    {CMD_VIEW_MENU_FILE, CMD_VIEW_MENU_WINDOW, kViewMenuGate, kNone, OnViewMenuKey},
    {CMD_VIEW_ZOOM_IN, CMD_VIEW_SCROLL_FORWARD, GATE_EDIT_VIEW_OPEN, kNone, OnViewKey},
    // Panel system popup, window list, system commands.
    {CMD_SYSTEM_POPUP, CMD_SYSTEM_POPUP, GATE_ALWAYS, kNone, OnSystemPopupCommand},
    {CMD_WINDOW_FIRST, CMD_WINDOW_LAST, GATE_NOT_BUSY, kNone, windowListCommand},
    {CMD_SC_MOVE, CMD_SC_MOVE, GATE_ALWAYS, kNone, OnSystemCommand},
    {CMD_SC_MINIMIZE, CMD_SC_MINIMIZE, GATE_ALWAYS, kNone, OnSystemCommand},
    {CMD_SC_CLOSE, CMD_SC_CLOSE, GATE_ALWAYS, kNone, OnSystemCommand},
};

// True when any bit of `bit` is set in the gate.
bool has(std::uint32_t gate, CommandGate bit) { return (gate & bit) != 0; }

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommandTable; }

// The first entry whose range holds the id wins. For example, 4005 matches the CMD_VIEW_ZOOM_IN to
// CMD_VIEW_SCROLL_FORWARD row. The entry is returned by value.
std::optional<CommandEntry> FindCommand(UINT id) {
  for (const auto& entry : kCommandTable) {
    if (id >= entry.firstId && id <= entry.lastId) return entry;
  }
  return std::nullopt;
}

// With no current document, every document field keeps its default. A selStart of -1 means no
// selection. hasFile requires a document that is not new and has a non-empty path.
GateState CurrentGateState() {
  const ProgramState& p = program();
  GateState state;
  state.playing = p.playing != FALSE;
  state.recording = p.recording != FALSE;
  state.editViewOpen = EditViewIsOpen() != FALSE;
  state.dragging = EditViewIsDragging() != FALSE;
  if (const Document* doc = currentDocument()) {
    state.hasDocument = true;
    state.waveDocument = doc->kind == DOC_WAVE;
    state.hasBuffer = doc->buffer != 0;
    state.hasSelection = doc->selStart != -1;
    state.hasFile = !doc->isNew && doc->path[0] != 0;
    state.embedded = doc->isEmbedded != 0;
  }
  // Checked whether or not a document exists, so GATE_CLIPBOARD_WAVE is independent of the
  // document bits.
  state.clipboardHasWave = IsClipboardFormatAvailable(CF_WAVE) != FALSE;
  return state;
}

// Returns true when there is nothing to copy. The old buffer is freed only after the duplicate
// exists. If duplication fails, the result is false and the document keeps its original buffer.
bool CopyInPlaceBuffer() {
  Document* doc = currentDocument();
  if (!doc || doc->buffer == 0 || WaveBufferStorage(doc->buffer) != StorageKind::InPlace) return true;
  UINT copy = 0;
  {
    WaitCursor wait;
    copy = DuplicateWaveBuffer(doc->buffer);
  }
  if (copy == 0) return false;
  FreeWaveBuffer(doc->buffer);
  doc->buffer = static_cast<WORD>(copy);
  return true;
}

bool PrepareBuffer(BufferPrep prep) {
  switch (prep) {
    case BufferPrep::None: return true;
    case BufferPrep::CopyInPlace: return CopyInPlaceBuffer();
    case BufferPrep::CopyInPlaceForSelection: {
      const Document* doc = currentDocument();
      // True without copying when there is no document or the range has no selection.
      return !doc || !DocumentRange(*doc).selection || CopyInPlaceBuffer();
    }
  }
  // Reached only for a value outside the listed cases.
  return true;
}

bool GateAllows(std::uint32_t gate, const GateState& s) {
  // Busy means playing or recording; GATE_NOT_BUSY refuses both.
  const bool busy = s.playing || s.recording;
  const bool waveDocument = s.hasDocument && s.waveDocument;
  // Every bit set in the gate must hold, and the first one that fails refuses the command.
  if (has(gate, GATE_NOT_BUSY) && busy) return false;
  if (has(gate, GATE_NOT_PLAYING) && s.playing) return false;
  if (has(gate, GATE_NOT_DRAGGING) && s.dragging) return false;
  if (has(gate, GATE_DOCUMENT) && !s.hasDocument) return false;
  if (has(gate, GATE_WAVE_DOCUMENT) && !waveDocument) return false;
  if (has(gate, GATE_WAVE_BUFFER) && !(waveDocument && s.hasBuffer)) return false;
  if (has(gate, GATE_SELECTION) && !(s.hasDocument && s.hasSelection)) return false;
  if (has(gate, GATE_CLIPBOARD_WAVE) && !s.clipboardHasWave) return false;
  if (has(gate, GATE_RESTORABLE) && !(waveDocument && s.hasFile && !s.embedded)) return false;
  if (has(gate, GATE_EDIT_VIEW_OPEN) && !s.editViewOpen) return false;
  return true;
}

bool IsCommandAccepted(UINT id) {
  const auto entry = FindCommand(id);
  return entry && GateAllows(entry->gate, CurrentGateState());
}

// Returns the handler that was in effect: the override if one exists, else the table's handler,
// else null for an unknown id. Passing null removes the override, so the table's handler applies
// again.
CommandHandler SetCommandHandler(UINT id, CommandHandler handler) {
  auto& overrides = commandsState().handlerOverrides;
  CommandHandler previous = nullptr;
  if (auto it = overrides.find(id); it != overrides.end()) {
    previous = it->second;
  } else if (auto entry = FindCommand(id)) {
    previous = entry->handler;
  }
  if (handler) {
    overrides[id] = handler;
  } else {
    overrides.erase(id);
  }
  return previous;
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const UINT id = static_cast<UINT>(wParam);
  const auto entry = FindCommand(id);
  // The gate is checked before overrides are consulted, so an override cannot run a command its
  // gate refuses.
  if (!entry || !GateAllows(entry->gate, CurrentGateState())) return 0;
  CommandHandler handler = entry->handler;
  const auto& overrides = commandsState().handlerOverrides;
  if (auto it = overrides.find(id); it != overrides.end()) handler = it->second;
  // Entries such as CMD_NOTHING stop here, before any buffer is copied.
  if (!handler) return 0;
  // A failed copy drops the command without calling the handler.
  if (!PrepareBuffer(entry->prep)) return 0;
  handler(window, id, lParam);
  // Every path returns 0, whether or not a handler ran.
  return 0;
}

}  // namespace wavedeck
