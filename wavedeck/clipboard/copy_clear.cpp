// Copy, Cut and Clear, and the clipboard state they keep.
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/clipboard/clipboard_internal.h"
#include "wavedeck/command_ids.h"

#include "wavedeck/editview/edit_view.h"
#include "wavedeck/effects/range_frame.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include "platform/common/common.h"

#include <cstring>

namespace wavedeck {

using namespace clipboard_detail;

namespace {

// Frees the clipboard buffer through the clipboard's own emptying (WM_DESTROYCLIPBOARD).
void emptyOurClipboard() {
  // With no buffer held there is nothing of ours on the clipboard, so it is not even opened; a
  // failed open leaves the buffer where it is.
  if (clipboardState().buffer == 0) return;
  OpenedClipboard clipboard(program().mainWindow);
  if (clipboard.open()) EmptyClipboard();
}

// Puts the copied buffer on the clipboard: CF_WAVE and Native delayed, the link, the
// picture and the bitmap at once.
bool announce(const Document& doc, UINT buffer, LONG first, LONG last) {
  OpenedClipboard clipboard(program().mainWindow);
  // Emptying makes the main window the owner, which the two delayed formats need. It also sends
  // WM_DESTROYCLIPBOARD to the previous owner, so a buffer still in the state would be freed here.
  if (!clipboard.open() || !EmptyClipboard()) return false;
  ClipboardState& s = clipboardState();
  s.rangeStart = first;
  s.rangeEnd = last;
  // A path longer than the field is cut short, and the next line keeps it terminated either way.
  std::strncpy(s.sourcePath, doc.path, sizeof s.sourcePath - 1);
  s.sourcePath[sizeof s.sourcePath - 1] = '\0';
  // A null handle announces the format without data; the main window supplies the data later on
  // WM_RENDERFORMAT or WM_RENDERALLFORMATS.
  SetClipboardData(CF_WAVE, 0);
  SetClipboardData(oleFormats().native, 0);
  SetLinkClipboard(TRUE, s.sourcePath, first, last);
  SetMetafileClipboard();
  SetBitmapClipboard();
  s.sourceIsNew = doc.isNew;
  // Stored last, after EmptyClipboard, so the destroy message that call sends cannot free the new
  // buffer; from here the state owns it.
  s.buffer = static_cast<WORD>(buffer);
  return true;
}

// The document without its selection, committed as `command` with the old buffer as undo
// data.
BOOL removeSelection(int index, UINT command) {
  WaitCursor wait;
  Document& doc = document(index);
  const UINT old = doc.buffer;
  const DWORD frames = WaveBufferFrames(old);
  const auto s = static_cast<DWORD>(doc.selStart);
  const auto e = static_cast<DWORD>(doc.selEnd);
  // The selection is inclusive: 8 frames with selStart 2 and selEnd 4 leave 8 - 3 = 5 frames.
  const UINT kept = CreateWaveBuffer(WaveBufferFormat(old), frames - (e - s + 1), TRUE);
  if (!kept) return 0;
  // Frames before the selection go to the start and those after it follow them. In the example,
  // frames 0..1 stay and frames 5..7 become 2..4.
  const bool ok = CopyFrames(kept, 0, old, 0, s) && CopyFrames(kept, s, old, e + 1, frames - (e + 1));
  if (!ok) {
    // Only the new buffer is freed, so the document keeps its old buffer unchanged.
    FreeWaveBuffer(kept);
    return 0;
  }
  // The old buffer is not freed here; it goes to the undo record as the data to restore.
  CommitUndo({.command = command, .document = index, .undoBuffer = old, .newBuffer = kept});
  return 1;
}

// Cut and Clear need a real selection, unlike Copy, which takes DocumentRange's frames even when
// there is no selection.
int selectionDocument() {
  const int index = ClipboardDocument();
  if (index < 0 || document(index).selStart == kNoSelection) return -1;
  return index;
}

}  // namespace

namespace clipboard_detail {

void ShowClipboardBox(UINT place, UINT detail, UINT textId, UINT text2Id) {
  // Every box of this component carries AREA_CLIPBOARD and the error style, so only the place, the
  // detail and the two texts vary.
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_CLIPBOARD, place, detail, textId, text2Id,
                  0, BOX_ERROR);
}

// The check itself belongs to the effects component, given the clipboard's area for its boxes.
int ClipboardDocument() { return effects_detail::EffectDocument(AREA_CLIPBOARD); }

}  // namespace clipboard_detail

// Copy, the render handlers and OnDestroyClipboard all share this state; a buffer of 0 means
// nothing of ours is on the clipboard.
ClipboardState& clipboardState() { return perCopy<ClipboardState>(); }

BOOL CopySelection() {
  const int index = ClipboardDocument();
  if (index < 0) return 0;
  // The previous copy is freed first, through the clipboard, so at most one copy buffer is held at
  // a time.
  emptyOurClipboard();
  const Document& doc = document(index);
  const FrameRange range = DocumentRange(doc);
  UINT copy = 0;
  {
    WaitCursor wait;
    copy = CreateWaveBuffer(WaveBufferFormat(doc.buffer), range.frames, TRUE);
    if (!copy) return 0;
    if (!CopyFrames(copy, 0, doc.buffer, range.first, range.frames)) {
      FreeWaveBuffer(copy);
      return 0;
    }
  }
  const auto first = static_cast<LONG>(range.first);
  // The range end is inclusive: first 1000 with 3000 frames announces 1000..3999.
  if (!announce(doc, copy, first, first + static_cast<LONG>(range.frames) - 1)) {
    // announce failed before the state took the buffer, so it is still ours to free.
    FreeWaveBuffer(copy);
    return 0;
  }
  return 1;
}

BOOL CutSelection() {
  if (selectionDocument() < 0) return 0;
  SetUndoState(0);
  // The copy is made before the removal; if the copy fails, the document stays as it was.
  if (!CopySelection()) return 0;
  return removeSelection(currentDocumentIndex(), CMD_CUT);
}

BOOL ClearSelection() {
  const int index = selectionDocument();
  if (index < 0) return 0;
  SetUndoState(0);
  return removeSelection(index, CMD_CLEAR);
}

void OnClipboardCommand(HWND, UINT id, LPARAM) {
  BOOL changed = FALSE;
  switch (id) {
    // Copy changes no document, so it returns before the refresh; the edits refresh only when they
    // report a change.
    case CMD_COPY: CopySelection(); return;
    case CMD_CUT: changed = CutSelection(); break;
    case CMD_CLEAR: changed = ClearSelection(); break;
    case CMD_PASTE_INSERT: changed = PasteInsert(); break;
    case CMD_PASTE_REPLACE: changed = PasteReplace(); break;
    case CMD_PASTE_MIX: changed = PasteMix(); break;
    case CMD_PASTE_FILL: changed = PasteFill(); break;
    default: return;
  }
  if (changed) {
    AdjustSelectionAfterEdit(id);
    RefreshDocumentView();
    RefreshEditView();
  }
}

}  // namespace wavedeck
