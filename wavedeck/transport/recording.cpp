// Recording: wave input device 0 fills the four transfer blocks, page-locked while it may
// write into them; each block that comes back is appended to the take's temporary file and
// handed back to the device, until a stop is asked for.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/transport/recording.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/recording_merge.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/transport/transport_ids.h"
#include "wavedeck/transport/transport_support.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/winuser.h"

#include <cstring>

namespace wavedeck {

using namespace transport_detail;

namespace {


void ResetRecordHeader(WAVEHDR& header, char* data) {
  header = WAVEHDR{};
  header.lpData = data;
  header.dwBufferLength = kBlockDataBytes;
}

// Locks and page-locks each block's header and data. 0 when one fails (2004 for a lock that
// gives no address; a page lock that fails says nothing).
BOOL LockRecordBlocks(HWND window) {
  RecordingState& rec = recording();
  rec.pageLocked = TRUE;
  for (int i = 0; i < kTransferBlockCount; ++i) {
    const TransferBlock& block = transferBlocks()[static_cast<std::size_t>(i)];
    auto* header = static_cast<WAVEHDR*>(block.header ? GlobalLock(block.header) : nullptr);
    char* data = header ? static_cast<char*>(GlobalLock(block.data)) : nullptr;
    if (!data) {
      if (header) GlobalUnlock(block.header);
      ShowRecordingBox(MainOr(window), kPlaceStartRecording, 3, kTextOutOfMemory);
      return 0;
    }
    rec.headers[i] = header;
    rec.data[i] = data;
    if (!GlobalPageLock(block.header)) return 0;
    if (!GlobalPageLock(block.data)) {
      GlobalPageUnlock(block.header);
      GlobalUnlock(block.data);
      rec.data[i] = nullptr;
      return 0;
    }
  }
  return 1;
}

// A start that failed once the input device was open: everything it took is given back.
void AbandonRecordingStart(int prepared) {
  RecordingState& rec = recording();
  waveInReset(rec.device);
  for (int i = 0; i < prepared; ++i) waveInUnprepareHeader(rec.device, rec.headers[i], kWaveHeaderBytes);
  ReleaseRecordBlocks();
  waveInClose(rec.device);
  rec.device = 0;
}

void AbandonBeforeDevice() {
  RecordingState& rec = recording();
  if (rec.file) mmioClose(rec.file, 0);
  rec.file = 0;
  if (rec.buffer) FreeWaveBuffer(rec.buffer);
  rec.buffer = 0;
  if (rec.suspendSent) ResumeOtherPrograms();
  rec.suspendSent = FALSE;
  rec.closed = TRUE;
}

// The input device is closed after the last header came back from a stop; its close message
// merges the take.
void CloseInputDevice() {
  RecordingState& rec = recording();
  rec.closedDevice = rec.device;
  waveInClose(rec.device);
  rec.device = 0;
}

// Counts the blocks the device has filled that the program has not taken yet.
int RecordBacklog() {
  int backlog = 0;
  for (WAVEHDR* header : recording().headers)
    if (header && (header->dwFlags & WHDR_DONE)) ++backlog;
  return backlog;
}

// While the box of a failed write was open, the session's end may have stopped the recording
// and merged the take: it took this header back with the others, so nothing is left to do.
bool RecordingEndedMeanwhile(HWAVEIN device) { return recording().device != device; }

void ReturnHeaderToDevice(HWND window, HWAVEIN device, WAVEHDR* header) {
  RecordingState& rec = recording();
  const int block = FindBlockOfHeader(header);
  if (block < 0) return;
  ResetRecordHeader(*header, rec.data[block]);
  if (waveInPrepareHeader(device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    ShowRecordingBox(MainOr(window), kPlaceRecordBlockDone, 2, kTextCannotPrepareHeader);
  } else if (waveInAddBuffer(device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    waveInUnprepareHeader(device, header, kWaveHeaderBytes);
    ShowRecordingBox(MainOr(window), kPlaceRecordBlockDone, 3, kTextCannotAddBuffer);
  } else {
    return;
  }
  // The block stays with the program: one fewer goes round.
  if (--rec.outstanding <= 0) {
    rec.outstanding = 0;
    if (!rec.stopRequested) {
      rec.stopRequested = TRUE;
      PostMessage(MainOr(window), WM_COMMAND, CMD_STOP_RECORDING, 0);
    }
  }
}

}  // namespace

void DetachTakeBlock() {
  RecordingState& rec = recording();
  if (rec.file) mmioSetBuffer(rec.file, nullptr, 0, 0);
}

// Page-unlocks and unlocks the blocks locked for the device.
void ReleaseRecordBlocks() {
  RecordingState& rec = recording();
  for (int i = 0; i < kTransferBlockCount; ++i) {
    const TransferBlock& block = transferBlocks()[static_cast<std::size_t>(i)];
    if (rec.headers[i]) {
      GlobalPageUnlock(block.header);
      GlobalUnlock(block.header);
      rec.headers[i] = nullptr;
    }
    if (rec.data[i]) {
      GlobalPageUnlock(block.data);
      GlobalUnlock(block.data);
      rec.data[i] = nullptr;
    }
  }
  rec.pageLocked = FALSE;
}

BOOL StartRecording(HWND window) {
  RecordingState& rec = recording();
  rec.closed = FALSE;
  rec.stopRequested = FALSE;
  rec.problemReported = FALSE;
  rec.recordedBytes = 0;
  rec.outstanding = 0;
  rec.closedDevice = 0;

  Document* doc = currentDocument();
  if (!doc || doc->kind != DOC_WAVE) {
    AbandonBeforeDevice();
    return 0;
  }
  rec.document = currentDocumentIndex();
  rec.format = WaveBufferFormat(doc->buffer);
  rec.intoEmpty = WaveBufferFrames(doc->buffer) == 0;

  rec.buffer = static_cast<WORD>(CreateWaveBuffer(rec.format, 0, TRUE));
  if (!rec.buffer) {
    AbandonBeforeDevice();
    return 0;
  }
  lstrcpyn(rec.path, WaveBufferAt(rec.buffer)->path, sizeof rec.path);
  rec.file = mmioOpen(rec.path, nullptr, MMIO_CREATE | MMIO_WRITE);
  if (!rec.file) {
    ShowRecordingBox(MainOr(window), kPlaceStartRecording, 1, kTextCannotRecordFormat);
    AbandonBeforeDevice();
    return 0;
  }

  HWAVEIN device = 0;
  if (waveInOpen(&device, 0, &rec.format.wf, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) {
    ShowRecordingBox(MainOr(window), kPlaceStartRecording, 1, kTextCannotRecordFormat);
    AbandonBeforeDevice();
    return 0;
  }
  if (waveInOpen(&device, 0, &rec.format.wf, MainOr(window), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
    ShowRecordingBox(MainOr(window), kPlaceStartRecording, 2, kTextCannotOpenWaveIn);
    AbandonBeforeDevice();
    return 0;
  }
  rec.device = device;

  if (!LockRecordBlocks(window)) {
    AbandonRecordingStart(0);
    AbandonBeforeDevice();
    return 0;
  }
  for (int i = 0; i < kTransferBlockCount; ++i) {
    ResetRecordHeader(*rec.headers[i], rec.data[i]);
    if (waveInPrepareHeader(device, rec.headers[i], kWaveHeaderBytes) != MMSYSERR_NOERROR) {
      ShowRecordingBox(MainOr(window), kPlaceStartRecording, 4, kTextCannotPrepareHeader);
      AbandonRecordingStart(i);
      AbandonBeforeDevice();
      return 0;
    }
    if (waveInAddBuffer(device, rec.headers[i], kWaveHeaderBytes) != MMSYSERR_NOERROR) {
      ShowRecordingBox(MainOr(window), kPlaceStartRecording, 5, kTextCannotAddBuffer);
      AbandonRecordingStart(i + 1);
      AbandonBeforeDevice();
      return 0;
    }
  }
  rec.outstanding = kTransferBlockCount;
  rec.problemReported = FALSE;
  return 1;
}

namespace {

void OnWaveInOpen(HWND window, HWAVEIN device) {
  RecordingState& rec = recording();
  if (device == 0 || device != rec.device) return;
  StartDisplayTimer(window);
  DrawLevelMeter(window, 0, 0, TRUE);
  rec.recordedBytes = 0;
  rec.stopRequested = FALSE;
  SetDiskWriteCache(rec.path, 0);
  rec.cacheSwitchedOff = TRUE;
  if (waveInStart(device) != MMSYSERR_NOERROR)
    ShowRecordingBox(MainOr(window), kPlaceWaveInOpen, 1, kTextCannotStartWaveIn);
  program().recording = TRUE;
  // Held down by a click it stays pressed until the release; started by a command it lights.
  RedrawPanelButton(window, BTN_RECORD);
  if (!EditViewIsOpen()) RedrawPanelField(window, FIELD_STATE_LAMP);
}

void OnWaveInClose(HWND window, HWAVEIN device) {
  RecordingState& rec = recording();
  if (device == 0 || device != rec.closedDevice) return;
  rec.closedDevice = 0;
  FinishRecording(window);
}

}  // namespace

LRESULT OnWaveInMessage(HWND window, UINT message, HWAVEIN device, WAVEHDR* header) {
  switch (message) {
    case MM_WIM_OPEN:
      OnWaveInOpen(window, device);
      break;
    case MM_WIM_DATA:
      OnRecordBlockDone(window, device, header);
      break;
    case MM_WIM_CLOSE:
      OnWaveInClose(window, device);
      break;
    default:
      break;
  }
  return 1;
}

void OnRecordBlockDone(HWND window, HWAVEIN device, WAVEHDR* header) {
  RecordingState& rec = recording();
  if (device == 0 || device != rec.device || !header) return;
  const int backlog = rec.stopRequested ? 0 : RecordBacklog();

  const DWORD bytes = header->dwBytesRecorded;
  if (bytes > 0) {
    if (WriteRecordedBlock(window, rec.file, header->lpData, bytes)) {
      rec.recordedBytes += bytes;
    } else if (RecordingEndedMeanwhile(device)) {
      return;
    } else if (!rec.stopRequested) {
      PostMessage(MainOr(window), WM_COMMAND, CMD_STOP_RECORDING, 0);
      rec.stopRequested = TRUE;
    }
  }
  waveInUnprepareHeader(device, header, kWaveHeaderBytes);
  // The block goes back to the device or stays with the program: the file lets go of it.
  DetachTakeBlock();

  if (backlog > kMaxRecordBacklog && !rec.problemReported) {
    rec.problemReported = TRUE;
    SendMessage(MainOr(window), WM_COMMAND, CMD_STOP_RECORDING, 0);
    ShowRecordingBox(MainOr(window), kPlaceRecordBlockDone, 4, kTextCannotCatchUp);
    SendMessage(MainOr(window), WM_LBUTTONUP, 0, MAKELPARAM(kRecordButtonX, kRecordButtonY));
  }

  if (bytes == 0 || rec.stopRequested) {
    if (--rec.outstanding <= 0) {
      rec.outstanding = 0;
      if (rec.stopRequested && rec.device) CloseInputDevice();
    }
    return;
  }
  ReturnHeaderToDevice(window, device, header);
}

BOOL MmioWriteBlock(HMMIO file, char* data, DWORD bytes) {
  if (!file || bytes > kBlockDataBytes) return 0;
  if (mmioSetBuffer(file, data, static_cast<LONG>(kBlockDataBytes), 0) != 0) return 0;
  MMIOINFO info;
  if (mmioGetInfo(file, &info, 0) != 0) return 0;
  info.dwFlags |= MMIO_DIRTY;
  info.pchNext += bytes;
  if (mmioAdvance(file, &info, MMIO_WRITE) != 0) return 0;
  return mmioSetInfo(file, &info, 0) == 0;
}

BOOL WriteRecordedBlock(HWND window, HMMIO file, char* data, DWORD bytes) {
  if (MmioWriteBlock(file, data, bytes)) return 1;
  RecordingState& rec = recording();
  if (!rec.problemReported) {
    rec.problemReported = TRUE;
    ShowRecordingBox(MainOr(window), kPlaceWriteRecorded, 1, kTextCannotWriteWaveData);
  }
  return 0;
}

void StopRecordingDevice() {
  RecordingState& rec = recording();
  if (!rec.device) return;
  rec.stopRequested = TRUE;
  waveInReset(rec.device);
  if (rec.outstanding == 0) CloseInputDevice();
}

void StopRecordingAndWait() {
  RecordingState& rec = recording();
  if (!program().recording && !rec.device) return;
  if (program().recording && program().mainWindow)
    SendMessage(program().mainWindow, WM_COMMAND, CMD_STOP_RECORDING, 0);
  else
    StopRecordingDevice();
  MSG msg;
  while (!rec.closed && GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

void StopRecordingSynchronously() {
  RecordingState& rec = recording();
  if (!rec.device && !rec.closedDevice) return;
  const HWND window = program().mainWindow;
  StopRecordingDevice();
  if (rec.suspendSent) ResumeOtherPrograms();
  rec.suspendSent = FALSE;
  // Every block came back at the reset: their data messages wait in the queue in order.
  MSG msg;
  while (rec.device && PeekMessage(&msg, 0, MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE))
    OnRecordBlockDone(window, static_cast<HWAVEIN>(msg.wParam), reinterpret_cast<WAVEHDR*>(msg.lParam));
  if (rec.device) {
    // Headers that never reported: taken back here.
    waveInReset(rec.device);
    for (WAVEHDR* header : rec.headers)
      if (header && (header->dwFlags & WHDR_PREPARED)) waveInUnprepareHeader(rec.device, header, kWaveHeaderBytes);
    rec.outstanding = 0;
    CloseInputDevice();
  }
  if (rec.closedDevice) {
    rec.closedDevice = 0;
    FinishRecording(window);
  }
}

}  // namespace wavedeck
