// The device's open and close messages, Stop and Pause on a playing wave, and the stop at
// shutdown that waits for every header.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/transport/playback.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/transport/transport_ids.h"
#include "wavedeck/transport/transport_support.h"

#include "platform/kernel/memory.h"
#include "platform/user/winuser.h"

namespace wavedeck {

using namespace transport_detail;

namespace {

// Answers the document that is playing only when its index is in range and the slot is still in
// use, so the preview (-1) or a document closed meanwhile gives null and no position is written
// into a free slot.
Document* PlayingDocument() {
  const int index = playback().document;
  if (index < 0 || index >= MAX_DOCUMENTS) return nullptr;
  Document& doc = document(index);
  return doc.inUse ? &doc : nullptr;
}

}  // namespace

void OnWaveOutOpen(HWND window, HWAVEOUT device) {
  // A zero handle, or one that no longer matches playback().device (a start that failed, a device
  // already closed synchronously), is ignored.
  if (device == 0 || device != playback().device) return;
  panel().leftWidth = 0;
  panel().rightWidth = 0;
  StartDisplayTimer(window);
  if (!EditViewIsOpen()) {
    RedrawPanelField(window, FIELD_STATE_LAMP);
  } else {
    const PlaybackState& pb = playback();
    // The edit view's line jumps to where playback began: the selection's first frame for a range
    // play, else the start frame.
    MovePositionLine(pb.range ? pb.rangeStart : pb.startFrame);
  }
}

void OnWaveOutClose(HWND window, HWAVEOUT device) {
  PlaybackState& pb = playback();
  // Only the device closed at the end of playback counts, and clearing closedDevice first makes a
  // repeated close message do nothing.
  if (device == 0 || device != pb.closedDevice) return;
  pb.closedDevice = 0;
  ProgramState& prog = program();

  StopDisplayTimer(window);
  prog.playing = FALSE;
  prog.paused = FALSE;
  pb.range = FALSE;
  // With keepPosition set (it is cleared below for the next playback), the panel time and the
  // document's position stay where they are.
  if (!prog.keepPosition) ResetPanelTime();
  DrawPanelButton(window, BTN_PLAY, BUTTON_RELEASED);

  Document* doc = PlayingDocument();
  if (!EditViewIsOpen()) {
    RedrawPanelField(window, FIELD_STATE_LAMP);
    RedrawLevelMeters(window);
    if (!prog.keepPosition) {
      RedrawPanelTime(window);
      if (doc) doc->position = 0;
      // The play list advances only when its setting is on, no OLE Play verb started this, nothing
      // aborted, and a document rather than the preview played.
      if (prog.settings.playList && pb.oleDocument < 0 && !pb.aborted && doc) PlayNextInList(window);
    }
  } else if (doc) {
    if (!prog.keepPosition) doc->position = 0;
    MovePositionLine(doc->position);
    EndMarking();
  }

  prog.keepPosition = FALSE;
  // The exit is posted only now, after the device has closed and every flag is reset.
  if (prog.exitPending) PostMessage(window, WM_COMMAND, CMD_EXIT, 0);
}

void StopPlayback() {
  if (program().playing && program().mainWindow) SendMessage(program().mainWindow, WM_COMMAND, CMD_STOP, 0);
}

LONG PlayedFrames() {
  PlaybackState& pb = playback();
  if (!pb.device) return 0;
  MMTIME time;
  time.wType = TIME_SAMPLES;
  if (waveOutGetPosition(pb.device, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
  // The device may answer in another time format than samples; ConvertMmTime then yields the
  // frames, and a failed conversion gives 0.
  if (time.wType == TIME_SAMPLES) return static_cast<LONG>(time.u.sample);
  long seconds = 0;
  long samples = 0;
  return ConvertMmTime(time, &seconds, &samples) ? samples : 0;
}

BOOL StopWavePlayback() {
  PlaybackState& pb = playback();
  if (!pb.device) return 1;  // nothing left to stop
  // Zeroing bytesToQueue before the reset lets the done messages it causes retire their headers
  // instead of refilling them; the old count is kept in case the reset is refused.
  const DWORD stillToQueue = pb.bytesToQueue;
  pb.bytesToQueue = 0;
  // Pausing first holds the device still, so the position read next is where it actually stops.
  waveOutPause(pb.device);
  const LONG played = PlayedFrames();
  if (waveOutReset(pb.device) != MMSYSERR_NOERROR) {
    // The device keeps its blocks: it goes on as it was, fed as before.
    pb.bytesToQueue = stillToQueue;
    // A playback the user had paused stays paused.
    if (!program().paused) waveOutRestart(pb.device);
    return 0;
  }
  // For example, a selection starting at frame 1000 with 250 frames played leaves the position at
  // 1250.
  if (Document* doc = PlayingDocument()) doc->position = (pb.range ? pb.rangeStart : pb.startFrame) + played;
  return 1;
}

BOOL PauseWavePlayback() {
  return playback().device && waveOutPause(playback().device) == MMSYSERR_NOERROR;
}

BOOL ResumeWavePlayback() {
  return playback().device && waveOutRestart(playback().device) == MMSYSERR_NOERROR;
}

void FinishWaveStopNow() {
  MSG msg;
  // Only wave-output messages are dispatched, and only while the device or its closed handle still
  // waits for them; whatever is left is taken back synchronously.
  while ((playback().device || playback().closedDevice) && PeekMessage(&msg, 0, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE))
    DispatchMessage(&msg);
  StopPlaybackSynchronously();
}

void StopPlaybackSynchronously() {
  PlaybackState& pb = playback();
  if (!pb.device) return;
  pb.bytesToQueue = 0;
  waveOutReset(pb.device);  // every header comes back done at once
  for (const TransferBlock& block : transferBlocks()) {
    // A header's lock count is nonzero only while it is queued, so blocks without one are skipped.
    if (!block.header || (GlobalFlags(block.header) & GMEM_LOCKCOUNT) == 0) continue;  // not locked: not in use
    auto* header = static_cast<WAVEHDR*>(GlobalLock(block.header));
    if (!header) continue;
    if (header->dwFlags & WHDR_PREPARED) {
      waveOutUnprepareHeader(pb.device, header, sizeof(WAVEHDR));
      GlobalUnlock(block.header);  // the lock just taken
      UnlockBlocksOf(header);
    } else {
      GlobalUnlock(block.header);
    }
  }
  waveOutClose(pb.device);
  pb.device = 0;
  pb.closedDevice = 0;  // its close message changes nothing any more
  pb.outstanding = 0;
  WaveBuffer* record = WaveBufferAt(pb.buffer);
  // The file drops its I/O buffer before the buffer closes, so it never keeps the address of a
  // transfer block.
  if (record && record->hmmio) mmioSetBuffer(record->hmmio, nullptr, 0, 0);
  CloseWaveBuffer(pb.buffer);
  // Write caching, switched off for a streamed file buffer, is turned back on.
  if (pb.fileBuffer) SetDiskWriteCache(pb.path, 1);
  pb.fileBuffer = FALSE;
  pb.preview = FALSE;
  pb.range = FALSE;
  ResumeOtherPrograms();
  pb.suspendSent = FALSE;
  ProgramState& prog = program();
  prog.playing = FALSE;
  prog.paused = FALSE;
  prog.keepPosition = FALSE;
  if (prog.mainWindow) StopDisplayTimer(prog.mainWindow);
}

}  // namespace wavedeck
