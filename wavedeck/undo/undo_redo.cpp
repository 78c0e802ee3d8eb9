// The Undo command: undoing and redoing the last command by the kind of its undo data, and
// the range restore of a faster Speed.
#include "wavedeck/undo/undo.h"
#include "wavedeck/undo/undo_internal.h"
#include "wavedeck/undo/undo_table.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/wait_cursor.h"

#include "platform/kernel/memory.h"

#include <algorithm>
#include <utility>

namespace wavedeck {

using namespace undo_detail;

namespace {

constexpr LONG kNoSelection = -1;

Document& undoDocument() { return document(state().document); }

// The document's selection and position as the command left them.
void restoreMarks(Document& doc) {
  const UndoState& s = state();
  doc.position = s.savedPosition;
  doc.selStart = s.savedSelStart;
  doc.selEnd = s.savedSelEnd;
}

void exchangeBuffers(Document& doc) {
  UndoState& s = state();
  const WORD buffer = doc.buffer;
  doc.buffer = s.undoBuffer;
  s.undoBuffer = buffer;
}

void exchangeMarks(Document& doc) {
  UndoState& s = state();
  std::swap(doc.position, s.savedPosition);
  std::swap(doc.selStart, s.savedSelStart);
  std::swap(doc.selEnd, s.savedSelEnd);
}

// All frames of the undo buffer back into the document's buffer at `first`.
void copyBack(Document& doc, LONG first) {
  const UINT undoBuffer = state().undoBuffer;
  CopyFrames(doc.buffer, static_cast<DWORD>(first), undoBuffer, 0, WaveBufferFrames(undoBuffer));
}

bool undoing() { return state().direction == 1; }

// Runs the command again with the settings it ran with; it sets up its own undo state.
void runAgain(UINT command) {
  if (RedoCall redo = RedoCallFor(command)) redo(state().settings);
}

void flipDirection() {
  UndoState& s = state();
  s.direction = static_cast<std::int16_t>(-s.direction);
  SetUndoState(s.lastCommand);
}

// What happened to the document, by kind: the direction flips unless the command ran again
// (it set up its own state) or the undo failed; a kind that restored the marks ends at
// position 0 without a selection. A faster Speed run again keeps the selection it shortened,
// which its next undo restores.
enum class Outcome { Flip, RanAgain, RanAgainKeepMarks, FlipKeepMarks, Failed };

Outcome undoRangeEffect(Document& doc, UINT command) {
  restoreMarks(doc);
  if (doc.selStart == kNoSelection) {
    exchangeBuffers(doc);
    return Outcome::Flip;
  }
  if (undoing()) {
    CopyFrames(doc.buffer, static_cast<DWORD>(doc.selStart), state().undoBuffer, 0,
               static_cast<DWORD>(doc.selEnd - doc.selStart + 1));
    return Outcome::Flip;
  }
  runAgain(command);
  return Outcome::RanAgain;
}

Outcome undoSpeed(Document& doc) {
  if (state().settings.speed >= 0) {
    // Slower: the whole previous buffer.
    exchangeBuffers(doc);
    exchangeMarks(doc);
    return Outcome::FlipKeepMarks;
  }
  if (doc.selStart == kNoSelection) {
    exchangeBuffers(doc);
    return Outcome::FlipKeepMarks;
  }
  if (undoing()) return RestoreUndoRange() ? Outcome::FlipKeepMarks : Outcome::Failed;
  runAgain(CMD_SPEED);
  return Outcome::RanAgainKeepMarks;
}

Outcome undoByKind(const UndoRow& row, Document& doc) {
  switch (row.kind) {
    case UndoKind::Record:
      exchangeBuffers(doc);
      return Outcome::FlipKeepMarks;
    case UndoKind::Reload:
      exchangeBuffers(doc);
      RefreshDocumentView();
      exchangeMarks(doc);
      if (row.command == CMD_RESTORE && undoing()) doc.modified = 1;
      return Outcome::FlipKeepMarks;
    case UndoKind::WholeBuffer:
    case UndoKind::Echo:
      restoreMarks(doc);
      exchangeBuffers(doc);
      return Outcome::Flip;
    case UndoKind::PasteAtPosition:
      restoreMarks(doc);
      if (!undoing()) {
        runAgain(row.command);
        return Outcome::RanAgain;
      }
      copyBack(doc, doc.position);
      return Outcome::Flip;
    case UndoKind::PasteFill:
    case UndoKind::Mute:
      restoreMarks(doc);
      if (!undoing()) {
        runAgain(row.command);
        return Outcome::RanAgain;
      }
      copyBack(doc, doc.selStart);
      return Outcome::Flip;
    case UndoKind::RangeEffect:
      return undoRangeEffect(doc, row.command);
    case UndoKind::Speed:
      return undoSpeed(doc);
  }
  return Outcome::FlipKeepMarks;
}

}  // namespace

void UndoRedo() {
  const UndoState& s = state();
  const UndoRow* row = FindUndoRow(s.lastCommand);
  if (!row || s.direction == 0) return;
  WaitCursor wait;
  const int index = s.document;
  const Outcome outcome = undoByKind(*row, undoDocument());
  // Every kind that restores the marks leaves the document at 0 without a selection.
  if (outcome == Outcome::Flip || outcome == Outcome::RanAgain) {
    Document& doc = document(index);
    doc.position = 0;
    doc.selStart = kNoSelection;
  }
  if (outcome == Outcome::Flip || outcome == Outcome::FlipKeepMarks) flipDirection();
}

BOOL RestoreUndoRange() {
  Document& doc = undoDocument();
  const UINT buffer = doc.buffer;
  const UINT undoBuffer = state().undoBuffer;
  // The range the faster Speed produced, as the command left it.
  const LONG s = state().savedSelStart;
  const LONG e = state().savedSelEnd;
  const DWORD restored = WaveBufferFrames(undoBuffer);
  const DWORD frames = WaveBufferFrames(buffer);
  if (s < 0 || e < s || static_cast<DWORD>(e) >= frames) return 0;
  const DWORD growth = restored - static_cast<DWORD>(e - s + 1);
  const WORD align = WaveBufferFormat(buffer).wf.nBlockAlign;
  const DWORD pieceFrames = kBlockDataBytes / align;
  char* scratch = LockBlockData(transferBlocks()[0]);
  if (!scratch || !SetWaveLength(buffer, frames + growth)) {
    if (scratch) GlobalUnlock(transferBlocks()[0].data);
    return 0;
  }
  BOOL ok = OpenWaveBuffer(buffer);
  // The frames behind the range move up by the growth, the last piece first, so that no
  // frame is overwritten before it has moved.
  DWORD end = frames;
  const auto tailStart = static_cast<DWORD>(e + 1);
  while (ok && end > tailStart) {
    const DWORD k = std::min(pieceFrames, end - tailStart);
    end -= k;
    ok = ReadFramesAt(buffer, end, k, scratch) && WriteFramesAt(buffer, end + growth, k, scratch);
  }
  CloseWaveBuffer(buffer);
  GlobalUnlock(transferBlocks()[0].data);
  if (!ok || !CopyFrames(buffer, static_cast<DWORD>(s), undoBuffer, 0, restored)) return 0;
  doc.selEnd = e + static_cast<LONG>(growth);
  return 1;
}

}  // namespace wavedeck
