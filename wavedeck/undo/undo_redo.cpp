// The Undo command: undoing and redoing the last command by the kind of its undo data, and
// the range restore of a faster Speed.
#include "wavedeck/undo/undo.h"
#include "wavedeck/undo/undo_internal.h"
#include "wavedeck/undo/undo_table.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/effects/range_frame.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/wait_cursor.h"


#include <algorithm>
#include <utility>

namespace wavedeck {

using namespace undo_detail;

namespace {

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

// `n` frames of the undo buffer back into the document's buffer at `first`. The frames they
// replace are kept aside first, so that a copy that fails part-way leaves them as they were.
bool copyBack(const Document& doc, LONG first, DWORD n) {
  const FrameRange range{static_cast<DWORD>(first), n, true};
  const UINT kept = effects_detail::CopyOfRange(doc.buffer, range);
  if (!kept) return false;
  const bool ok = CopyFrames(doc.buffer, range.first, state().undoBuffer, 0, n) != 0;
  if (!ok) CopyFrames(doc.buffer, range.first, kept, 0, n);
  FreeWaveBuffer(kept);
  return ok;
}

bool copyBack(const Document& doc, LONG first) { return copyBack(doc, first, WaveBufferFrames(state().undoBuffer)); }

bool undoing() { return state().direction == 1; }

// Runs the command again with the settings it ran with; it sets up its own undo state. False
// when it did not run (a failure leaves the document and the undo state as they were).
bool runAgain(UINT command) {
  const RedoCall redo = RedoCallFor(command);
  return redo && redo(state().settings);
}

void flipDirection() {
  UndoState& s = state();
  s.direction = static_cast<std::int16_t>(-s.direction);
  SetUndoState(s.lastCommand);
}

// What happened to the document, by kind: the direction flips unless the command ran again
// (it set up its own state) or the undo failed; a kind that restored the marks ends at
// position 0 without a selection. A faster Speed run again keeps the selection it shortened,
// which its next undo restores. A failure leaves the document's marks, buffer and the undo
// state as they were before the Undo command.
enum class Outcome { Flip, RanAgain, RanAgainKeepMarks, FlipKeepMarks, Failed };

Outcome ranAgain(UINT command, Outcome ran) { return runAgain(command) ? ran : Outcome::Failed; }

Outcome copiedBack(bool ok) { return ok ? Outcome::Flip : Outcome::Failed; }

Outcome undoRangeEffect(Document& doc, UINT command) {
  restoreMarks(doc);
  if (doc.selStart == kNoSelection) {
    exchangeBuffers(doc);
    return Outcome::Flip;
  }
  if (undoing()) {
    return copiedBack(copyBack(doc, doc.selStart, static_cast<DWORD>(doc.selEnd - doc.selStart + 1)));
  }
  return ranAgain(command, Outcome::RanAgain);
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
  return ranAgain(CMD_SPEED, Outcome::RanAgainKeepMarks);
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
      if (!undoing()) return ranAgain(row.command, Outcome::RanAgain);
      return copiedBack(copyBack(doc, doc.position));
    case UndoKind::PasteFill:
    case UndoKind::Mute:
      restoreMarks(doc);
      if (!undoing()) return ranAgain(row.command, Outcome::RanAgain);
      return copiedBack(copyBack(doc, doc.selStart));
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
  const Document& before = undoDocument();
  const LONG position = before.position;
  const LONG selStart = before.selStart;
  const LONG selEnd = before.selEnd;
  const Outcome outcome = undoByKind(*row, undoDocument());
  if (outcome == Outcome::Failed) {
    // What failed has been shown; the document keeps its marks and the menu its text.
    Document& doc = document(index);
    doc.position = position;
    doc.selStart = selStart;
    doc.selEnd = selEnd;
    return;
  }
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
  const FrameRange shortened{static_cast<DWORD>(s), static_cast<DWORD>(e - s + 1), true};
  const DWORD growth = restored - shortened.frames;
  const DWORD pieceFrames = kBlockDataBytes / WaveBufferFormat(buffer).wf.nBlockAlign;
  const DWORD tailStart = shortened.first + shortened.frames;
  const DWORD tail = frames - tailStart;
  effects_detail::ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  // The shortened frames are kept aside until the undo data is in, so that any failure can
  // leave the buffer as it was.
  const UINT kept = effects_detail::CopyOfRange(buffer, shortened);
  if (!kept) return 0;
  SetWaveLength(buffer, frames + growth);
  // The frames behind the range move up by the growth (a move that fails puts them back).
  bool ok = MoveFrames(buffer, tailStart, tailStart + growth, tail, pieceFrames, blocks.bytes(1)) != 0;
  if (ok && !CopyFrames(buffer, shortened.first, undoBuffer, 0, restored)) {
    CopyFrames(buffer, shortened.first, kept, 0, shortened.frames);
    MoveFrames(buffer, tailStart + growth, tailStart, tail, pieceFrames, blocks.bytes(1));
    ok = false;
  }
  FreeWaveBuffer(kept);
  if (!ok) {
    SetWaveLength(buffer, frames);
    return 0;
  }
  doc.selEnd = e + static_cast<LONG>(growth);
  return 1;
}

}  // namespace wavedeck
