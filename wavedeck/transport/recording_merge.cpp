#include "wavedeck/editview/edit_view.h"
#include "wavedeck/transport/recording_merge.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/transport/transport_ids.h"
#include "wavedeck/transport/transport_support.h"
#include "wavedeck/undo/undo.h"
#include "wavedeck/wait_cursor.h"

#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace wavedeck {

using namespace transport_detail;

namespace {

// Field by field: the record has padding, whose bytes differ between a format read from a
// file and one filled for the input device.
bool SameFormat(const PCMWAVEFORMAT& a, const PCMWAVEFORMAT& b) {
  return a.wf.wFormatTag == b.wf.wFormatTag && a.wf.nChannels == b.wf.nChannels &&
         a.wf.nSamplesPerSec == b.wf.nSamplesPerSec && a.wf.nAvgBytesPerSec == b.wf.nAvgBytesPerSec &&
         a.wf.nBlockAlign == b.wf.nBlockAlign && a.wBitsPerSample == b.wBitsPerSample;
}

// The document the take was recorded for, when it is still there and still takes the take's
// format; nullptr otherwise.
Document* TargetDocument() {
  const RecordingState& rec = recording();
  if (rec.document < 0 || rec.document >= MAX_DOCUMENTS) return nullptr;
  Document& doc = document(rec.document);
  if (!doc.inUse || doc.kind != DOC_WAVE) return nullptr;
  if (!SameFormat(WaveBufferFormat(doc.buffer), rec.format)) return nullptr;
  return &doc;
}

// The position stays within the buffer: 0 .. frames - 1, 0 for an empty buffer.
void ClampPosition(Document& doc) {
  const LONG frames = static_cast<LONG>(WaveBufferFrames(doc.buffer));
  doc.position = std::clamp<LONG>(doc.position, 0, frames > 0 ? frames - 1 : 0);
}

// old[0, p) + take + old[p, end) in a new buffer; 0 (the partial buffer freed) on failure.
UINT InsertTake(const Document& doc, UINT take, DWORD takeFrames) {
  const UINT old = doc.buffer;
  const DWORD oldFrames = WaveBufferFrames(old);
  const DWORD p = static_cast<DWORD>(std::clamp<LONG>(doc.position, 0, static_cast<LONG>(oldFrames)));
  const UINT merged = CreateWaveBuffer(recording().format, oldFrames + takeFrames, FALSE);
  if (!merged) return 0;
  if (CopyFrames(merged, 0, old, 0, p) && CopyFrames(merged, p, take, 0, takeFrames) &&
      CopyFrames(merged, p + takeFrames, old, p, oldFrames - p))
    return merged;
  FreeWaveBuffer(merged);
  return 0;
}

// The take could not go into its document: it becomes a new untitled document when a slot
// is free, else it is discarded.
void KeepTakeAsNewDocument(HWND window, UINT take) {
  if (openDocumentCount() < MAX_DOCUMENTS && NewDocument(DOC_WAVE, TRUE, nullptr)) {
    Document* doc = currentDocument();
    doc->buffer = static_cast<WORD>(take);
    doc->modified = 1;
    doc->selStart = -1;
    ClampPosition(*doc);
    RefreshDocumentView();
    ShowRecordingBox(window, kPlaceMergeTake, 0, kTextTakeKeptAsNew, 0, BOX_INFORMATION);
    return;
  }
  FreeWaveBuffer(take);
  ShowRecordingBox(window, kPlaceMergeTake, 0, kTextTakeDiscarded, 0, BOX_ERROR);
}

// The take goes into its document (or a new one). The document's previous buffer becomes
// the undo data of the recording.
void MergeTake(HWND window, UINT take, DWORD takeFrames) {
  RecordingState& rec = recording();
  Document* doc = TargetDocument();
  if (!doc) {
    KeepTakeAsNewDocument(window, take);
    return;
  }
  UINT replacement = 0;
  if (rec.intoEmpty && WaveBufferFrames(doc->buffer) == 0) {
    replacement = take;
  } else {
    replacement = InsertTake(*doc, take, takeFrames);
    if (!replacement) {
      KeepTakeAsNewDocument(window, take);
      return;
    }
    FreeWaveBuffer(take);
  }
  CommitUndo({.command = CMD_RECORD, .document = rec.document, .undoBuffer = doc->buffer, .newBuffer = replacement});
  ClampPosition(*doc);
}

}  // namespace

void FinishRecording(HWND window) {
  RecordingState& rec = recording();
  ProgramState& prog = program();
  prog.recording = FALSE;
  ResetPanelTime();
  StopDisplayTimer(window);

  DetachTakeBlock();
  ReleaseRecordBlocks();
  if (rec.file) {
    mmioClose(rec.file, 0);
    rec.file = 0;
  }
  if (rec.cacheSwitchedOff) SetDiskWriteCache(rec.path, 1);
  rec.cacheSwitchedOff = FALSE;

  const WORD align = rec.format.wf.nBlockAlign ? rec.format.wf.nBlockAlign : 1;
  const DWORD frames = rec.recordedBytes / align;
  {
    WaitCursor wait;
    const UINT take = rec.buffer;
    rec.buffer = 0;
    if (frames == 0) {
      // Nothing was captured (a full drive from the first block): the document, its modified
      // flag and the Undo state stay as they were.
      FreeWaveBuffer(take);
    } else {
      SetWaveLength(take, frames);
      MergeTake(window, take, frames);
    }
  }

  DrawPanelButton(window, BTN_RECORD, BUTTON_RELEASED);
  RefreshDocumentView();
  if (!EditViewIsOpen()) {
    RedrawPanelField(window, FIELD_STATE_LAMP);
    RedrawLevelMeters(window);
    RedrawPanelTime(window);
  } else {
    RefreshEditView();
  }
  if (prog.exitPending) PostMessage(window, WM_COMMAND, CMD_EXIT, 0);
  rec.closed = TRUE;
}

}  // namespace wavedeck
