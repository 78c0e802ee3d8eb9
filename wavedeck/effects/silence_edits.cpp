// Mute, Retain, Trim Silence and Insert Silence, and the silence writer they and Echo share.
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"

#include "platform/common/common.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include <algorithm>
#include <cstring>

namespace wavedeck {

using namespace effects_detail;

namespace {

// FillSilence writes 16382 / nBlockAlign whole frames per call, so for 16-bit stereo (align 4) a
// write is 4095 frames, or 16380 bytes.
constexpr DWORD kFillBlockBytes = 16382;
// The Trim Silence scan reads 32765 / nBlockAlign frames at a time, for example 8191 frames for
// 16-bit stereo.
constexpr DWORD kPieceBytes = 32765;
// 8-bit samples are unsigned and silent at their midpoint; every other depth is filled with zero
// bytes.
constexpr BYTE kSilence8 = 128;
constexpr UINT kPlaceTrimTable = 4;
// Detail 5 marks a table that overflowed on the final piece; details 1 to 4 come from
// trimScanDetail.
constexpr UINT kDetailTrimFinalPiece = 5;

// Block 1 filled with `bytes` bytes of silence for the format.
void fillBlockWithSilence(BYTE* block, const PCMWAVEFORMAT& format, DWORD bytes) {
  std::memset(block, format.wBitsPerSample == 8 ? kSilence8 : 0, bytes);
}

// A frame counts as silent only when it is exactly at the silence value, with no tolerance: 8-bit
// checks one byte per channel, and other depths check every byte of the block.
bool silentFrame(const BYTE* frame, const PCMWAVEFORMAT& format) {
  if (format.wBitsPerSample == 8) {
    for (WORD c = 0; c < format.wf.nChannels; ++c)
      if (frame[c] != kSilence8) return false;
    return true;
  }
  for (WORD b = 0; b < format.wf.nBlockAlign; ++b)
    if (frame[b] != 0) return false;
  return true;
}

// --- Trim Silence's scan ---

constexpr LONG kNoPiece = -1;

// The scan's state carries over from one read to the next. A run of silent frames longer than
// threshold ends the current piece. A shorter run stays inside it. While pieceStart is kNoPiece no
// sound has been seen yet, so a long leading silence is never added.
struct TrimScan {
  DWORD threshold;
  DWORD rangeFirst;
  bool inRun = false;
  DWORD count = 0;
  DWORD runStart = 0;
  LONG pieceStart = kNoPiece;

  // One frame at index idx; false when the table is full.
  bool frame(FrameRunTable& table, DWORD idx, bool silent) {
    if (silent) {
      ++count;
      if (!inRun) {
        runStart = idx;
        inRun = true;
      }
      return true;
    }
    bool ok = true;
    // Example at threshold 441: sound at 0..99, silence at 100..699 (600 frames), then sound at
    // 700. Frame 700 adds piece 0..99 and starts a new piece at 700.
    if (inRun && count > threshold) {
      if (pieceStart != kNoPiece) ok = table.add(static_cast<DWORD>(pieceStart), runStart - 1);
      pieceStart = static_cast<LONG>(idx);
    } else if (pieceStart == kNoPiece) {
      pieceStart = static_cast<LONG>(rangeFirst);
    }
    inRun = false;
    count = 0;
    return ok;
  }

  // The last piece at the end of the range, whose last frame is `last`.
  bool finish(FrameRunTable& table, DWORD last) {
    // A long silence at the end is dropped. A range that is all long silence leaves the table
    // empty and still succeeds.
    if (inRun && count > threshold) {
      return pieceStart == kNoPiece || table.add(static_cast<DWORD>(pieceStart), runStart - 1);
    }
    // A range with no long silence, even one that is all short silence, is kept whole as one
    // piece.
    if (pieceStart == kNoPiece) pieceStart = static_cast<LONG>(rangeFirst);
    return table.add(static_cast<DWORD>(pieceStart), last);
  }
};

// Which scan found its table full: 8-bit mono 1, 8-bit stereo 2, 16-bit mono 3, 16-bit stereo 4.
UINT trimScanDetail(const PCMWAVEFORMAT& format) {
  // For example, 16-bit stereo gives 3 + 1 = 4; any depth other than 16 counts as 8-bit.
  return (format.wBitsPerSample == 16 ? 3 : 1) + (format.wf.nChannels == 2 ? 1 : 0);
}

void reportTrimTableFull(UINT detail) {
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_SILENCE, kPlaceTrimTable, detail,
                  IDS_DATA_TOO_COMPLEX, IDS_USE_SMALLER_SEGMENT, 0, BOX_ERROR);
}

// Scans dup's range into the piece table; 0 when reading failed, -1 (after the box) when the
// table ran full, else 1.
int scanForPieces(UINT dup, const FrameRange& range, const ScratchBlocks& blocks, FrameRunTable& table) {
  const PCMWAVEFORMAT format = WaveBufferFormat(dup);
  const WORD align = format.wf.nBlockAlign;
  // The threshold is a hundredth of a second of frames: at 44100 Hz it is 441, so silent runs of
  // up to 441 frames are kept.
  TrimScan scan{format.wf.nSamplesPerSec / 100, range.first};
  if (!OpenWaveBuffer(dup)) return 0;
  // A failed seek leaves ok false, which skips the loop; the buffer is still closed and 0 is
  // returned.
  bool ok = SeekFrames(dup, range.first) != 0;
  const DWORD perPiece = kPieceBytes / align;
  DWORD idx = range.first;
  DWORD remaining = range.frames;
  int result = 1;
  while (ok && result == 1 && remaining > 0) {
    const DWORD k = std::min(perPiece, remaining);
    ok = ReadFrames(dup, k, blocks.bytes(1)) != 0;
    for (DWORD j = 0; ok && j < k; ++j, ++idx) {
      if (!scan.frame(table, idx, silentFrame(blocks.bytes(1) + std::size_t{j} * align, format))) {
        // The break ends only this read; result -1 then stops the outer loop.
        result = -1;
        break;
      }
    }
    remaining -= k;
  }
  CloseWaveBuffer(dup);
  // A read failure returns 0 with no message box.
  if (!ok) return 0;
  // finish runs only after the whole range was scanned without the table filling.
  if (result == 1 && !scan.finish(table, range.first + range.frames - 1)) {
    reportTrimTableFull(kDetailTrimFinalPiece);
    return -1;
  }
  if (result == -1) reportTrimTableFull(trimScanDetail(format));
  return result;
}

// The document's buffer rebuilt from dup: the range's pieces back to back from the range start,
// then (with a selection) what followed the selection.
bool rebuildFromPieces(UINT buffer, UINT dup, const FrameRange& range, const FrameRunTable& table) {
  // Frames before range.first are left in place. Writing from dup means the packed pieces never
  // read frames the copy has already overwritten.
  DWORD m = range.first;
  for (DWORD i = 0; i < table.count(); ++i) {
    const DWORD n = table[i].last - table[i].first + 1;
    if (!CopyFrames(buffer, m, dup, table[i].first, n)) return false;
    m += n;
  }
  // Only with a selection are the frames after the range moved up behind the last piece.
  if (range.selection) {
    const DWORD after = range.first + range.frames;
    const DWORD tail = WaveBufferFrames(dup) - after;
    if (!CopyFrames(buffer, m, dup, after, tail)) return false;
    m += tail;
  }
  // Example: pieces 0..99 and 700..999 of a 1000-frame range at 0 give m = 100 + 300 = 400, and
  // the buffer is cut to 400 frames.
  return SetWaveLength(buffer, m) != 0;
}

}  // namespace

// The block is filled once and written repeatedly. A count of 0 writes nothing and returns 1.
BOOL FillSilence(UINT buffer, DWORD first, DWORD count) {
  ScratchBlocks blocks;
  if (!blocks.locked()) return 0;
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const WORD align = format.wf.nBlockAlign;
  // A zero block align would make perPiece a division by zero.
  if (align == 0) return 0;
  const DWORD perPiece = kFillBlockBytes / align;
  fillBlockWithSilence(blocks.bytes(1), format, perPiece * align);
  if (!OpenWaveBuffer(buffer)) return 0;
  bool ok = true;
  DWORD done = 0;
  // The loop stops at the first failed write. Frames silenced before it stay silent unless the
  // caller restores them.
  while (ok && done < count) {
    const DWORD k = std::min(perPiece, count - done);
    ok = WriteFramesAt(buffer, first + done, k, blocks.bytes(1)) != 0;
    done += k;
  }
  CloseWaveBuffer(buffer);
  return ok ? 1 : 0;
}

BOOL MuteSelection() {
  const int index = EffectDocument(AREA_SILENCE);
  if (index < 0) return 0;
  const Document& doc = document(index);
  const FrameRange range = DocumentRange(doc);
  if (!range.selection || range.frames == 0) return 0;
  WaitCursor wait;
  // The range's frames must be copied before they are overwritten; the copy becomes the undo
  // buffer.
  const UINT copy = CopyOfRange(doc.buffer, range);
  if (!copy) return 0;
  if (!FillSilence(doc.buffer, range.first, range.frames)) {
    // Frames silenced so far get their sound back.
    CopyFrames(doc.buffer, range.first, copy, 0, range.frames);
    FreeWaveBuffer(copy);
    return 0;
  }
  CommitUndo({.command = CMD_MUTE, .document = index, .undoBuffer = copy, .used = RememberedEffects()});
  return 1;
}

// No frames are changed: the copy of the range becomes the document's new buffer, and the old
// buffer goes to undo.
BOOL RetainSelection() {
  const int index = EffectDocument(AREA_SILENCE);
  if (index < 0) return 0;
  const Document& doc = document(index);
  const FrameRange range = DocumentRange(doc);
  if (!range.selection || range.frames == 0) return 0;
  WaitCursor wait;
  const UINT copy = CopyOfRange(doc.buffer, range);
  if (!copy) return 0;
  CommitUndo({.command = CMD_RETAIN, .document = index, .undoBuffer = doc.buffer, .newBuffer = copy,
              .used = RememberedEffects()});
  return 1;
}

// Unlike Mute and Retain, this works without a selection and refuses only an empty range.
BOOL TrimSilence() {
  const int index = EffectDocument(AREA_SILENCE);
  if (index < 0) return 0;
  Document& doc = document(index);
  const FrameRange range = DocumentRange(doc);
  if (range.frames == 0) return 0;
  WaitCursor wait;
  // The duplicate is both the scan source and, on success, the undo buffer.
  const UINT dup = DuplicateWaveBuffer(doc.buffer);
  if (!dup) return 0;
  ScratchBlocks blocks;
  // The piece table lives in scratch block 2 and is used only after the locked check below.
  FrameRunTable table(blocks.bytes(2));
  // A result of -1 has already shown its box; 0 fails silently.
  if (!blocks.locked() || scanForPieces(dup, range, blocks, table) != 1) {
    FreeWaveBuffer(dup);
    return 0;
  }
  if (!rebuildFromPieces(doc.buffer, dup, range, table)) {
    // The document takes the untouched duplicate instead of its half-rebuilt buffer.
    FreeWaveBuffer(doc.buffer);
    doc.buffer = static_cast<WORD>(dup);
    return 0;
  }
  CommitUndo({.command = CMD_TRIM_SILENCE, .document = index, .undoBuffer = dup, .used = RememberedEffects()});
  return 1;
}

BOOL InsertSilence() {
  const int index = EffectDocument(AREA_SILENCE);
  if (index < 0) return 0;
  const Document& doc = document(index);
  const PCMWAVEFORMAT format = WaveBufferFormat(doc.buffer);
  const DWORD frames = WaveBufferFrames(doc.buffer);
  const LONG position = doc.position;
  const auto n = static_cast<DWORD>(RememberedEffects().silenceLength);
  if (n == 0 || FrameBytes(format, frames) + FrameBytes(format, n) > kMaxWaveBytes) return 0;
  WaitCursor wait;
  const UINT v = CreateWaveBuffer(format, frames + n, TRUE);
  if (!v) return 0;
  // The silence goes in behind the frame at the cursor.
  const auto behind = static_cast<DWORD>(position + 1);
  bool ok = frames == 0 || (CopyFrames(v, 0, doc.buffer, 0, behind) &&
                            CopyFrames(v, behind + n, doc.buffer, behind, frames - behind));
  // An empty document gets only the silence, starting at frame 0.
  ok = ok && FillSilence(v, frames == 0 ? 0 : behind, n);
  // On failure the document's buffer is untouched, because all work went into v.
  if (!ok) {
    FreeWaveBuffer(v);
    return 0;
  }
  CommitUndo({.command = CMD_INSERT_SILENCE, .document = index, .undoBuffer = doc.buffer, .newBuffer = v,
              .used = RememberedEffects()});
  return 1;
}

}  // namespace wavedeck
