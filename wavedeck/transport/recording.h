// Recording: wave input device 0 in the format of the current document streams through the
// four transfer blocks into a buffer kept in a temporary file; when the device closes the take
// replaces an empty document's buffer or is inserted at the document's position.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mmio.h"
#include "platform/mmsystem/wave.h"

namespace wavedeck {

struct RecordingState {
  HWAVEIN device = 0;
  WORD buffer = 0;              // the take's buffer (a temporary file)
  HMMIO file = 0;               // its file, open for writing
  DWORD recordedBytes = 0;
  int outstanding = 0;
  BOOL stopRequested = FALSE;
  BOOL problemReported = FALSE;  // one write-failure or catch-up box per recording
  BOOL intoEmpty = FALSE;        // the document had no frames when recording started
  BOOL closed = TRUE;            // the close handling has finished
  BOOL pageLocked = FALSE;       // the four blocks are locked for the device
  BOOL suspendSent = FALSE;      // WAVD_IAC 20 was broadcast for this recording
  BOOL cacheSwitchedOff = FALSE; // write caching of the take's drive is off
  int document = -1;             // the document recording started in
  PCMWAVEFORMAT format{};        // its format
  char path[128] = {};           // the take's temporary file
  HWAVEIN closedDevice = 0;      // closed after the last block, until its close message
  WAVEHDR* headers[4] = {};      // the blocks' headers and data, locked for the device
  char* data[4] = {};
};
RecordingState& recording();

// Opens the input device and queues the four blocks. Answers 1 when recording starts.
BOOL StartRecording(HWND window);

// MM_WIM_OPEN, MM_WIM_DATA and MM_WIM_CLOSE. Answers 1.
LRESULT OnWaveInMessage(HWND window, UINT message, HWAVEIN device, WAVEHDR* header);

// The data step of MM_WIM_DATA.
void OnRecordBlockDone(HWND window, HWAVEIN device, WAVEHDR* header);

// Appends `bytes` recorded bytes to the take's file; answers 1 on success.
BOOL WriteRecordedBlock(HWND window, HMMIO file, char* data, DWORD bytes);
BOOL MmioWriteBlock(HMMIO file, char* data, DWORD bytes);

// The take's file writes each block through the block itself as its I/O buffer; afterwards
// the file lets go of it (no buffer), so that it never keeps the address of a block the device
// fills again or that is released.
void DetachTakeBlock();

// Stop recording (command 107): no more blocks go back to the device, which is reset.
void StopRecordingDevice();

// When recording, sends Stop recording (command 107) to the main window and dispatches
// messages until the take has been merged.
void StopRecordingAndWait();

// Stops the input device at once for shutdown: reset, write what the headers hold, wait for
// every header, close, merge the take. Leaves nothing of recording open.
void StopRecordingSynchronously();

}  // namespace wavedeck
