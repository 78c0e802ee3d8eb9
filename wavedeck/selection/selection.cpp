#include "wavedeck/selection/selection.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"

namespace wavedeck {

namespace {

struct Marks {
  LONG p;
  LONG s;
  LONG e;
};

// Cut and Clear: a position behind the range moves back by its length, one inside it goes to
// 0, one before it stays.
Marks afterRemoval(Marks m) {
  if (m.p > m.e) {
    m.p -= m.e - m.s + 1;
  } else if (m.p >= m.s) {
    m.p = 0;
  }
  m.s = kNoSelection;
  return m;
}

// Paste Insert: the frames inserted at the position shift the selection parts behind it.
Marks afterInsert(Marks m, LONG inserted) {
  if (m.s == kNoSelection) return m;
  if (m.p <= m.e) {
    m.e += inserted;
    if (m.p <= m.s) m.s += inserted;
  }
  return m;
}

// Retain: the position keeps its place inside what is kept; elsewhere (or on the last
// selected frame) it goes to 0.
Marks afterRetain(Marks m) {
  m.p = m.s <= m.p && m.p < m.e ? m.p - m.s : 0;
  m.s = kNoSelection;
  return m;
}

Marks atStartWithoutSelection(Marks m) {
  m.p = 0;
  m.s = kNoSelection;
  return m;
}

}  // namespace

void SetDocumentSelection(int documentIndex, LONG selStart, LONG selEnd) {
  Document& doc = document(documentIndex);
  doc.selStart = selStart;
  doc.selEnd = selEnd;
  DropSpeedUndoStateOf(documentIndex);
}

void AdjustSelectionAfterEdit(UINT command) {
  Document* doc = currentDocument();
  if (!doc) return;
  Marks m{doc->position, doc->selStart, doc->selEnd};
  const UINT undoBuffer = CurrentUndoState().undoBuffer;
  switch (command) {
    case CMD_CUT:
    case CMD_CLEAR:
      m = afterRemoval(m);
      break;
    case CMD_PASTE_INSERT:
      m = afterInsert(m, static_cast<LONG>(WaveBufferFrames(doc->buffer) - WaveBufferFrames(undoBuffer)));
      break;
    case CMD_RETAIN:
      m = afterRetain(m);
      break;
    case CMD_TRIM_SILENCE:
      m = atStartWithoutSelection(m);
      break;
    case CMD_CONVERT_TO:
      // Without undo data nothing was converted.
      if (undoBuffer != 0 && WaveBufferFormat(undoBuffer).wf.nSamplesPerSec != WaveBufferFormat(doc->buffer).wf.nSamplesPerSec) {
        m = atStartWithoutSelection(m);
      }
      break;
    default:
      return;
  }
  doc->position = m.p;
  doc->selStart = m.s;
  doc->selEnd = m.e;
}

bool DocumentMarksFit(const Document& doc) {
  const auto frames = static_cast<std::int64_t>(WaveBufferFrames(doc.buffer));
  const bool positionFits = doc.position >= -1 && (doc.position < frames || (frames == 0 && doc.position == 0));
  if (!positionFits) return false;
  if (doc.selStart == kNoSelection) return true;
  return doc.selStart >= 0 && doc.selStart <= doc.selEnd && doc.selEnd < frames;
}

FrameRange DocumentRange(const Document& doc) {
  if (doc.selStart == kNoSelection) return {0, WaveBufferFrames(doc.buffer), false};
  return {static_cast<DWORD>(doc.selStart), static_cast<DWORD>(doc.selEnd - doc.selStart + 1), true};
}

}  // namespace wavedeck
