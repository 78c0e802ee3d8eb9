// Wave playback: a buffer of the store goes to wave output device 0 with completion reported
// to a window. A buffer held in memory plays from one header of its whole length; a buffer
// kept in a file streams through the four transfer blocks, refilled on each done message.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mmio.h"
#include "platform/mmsystem/wave.h"

#include <cstdint>

namespace wavedeck {

// What playback keeps while it runs.
struct PlaybackState {
  HWAVEOUT device = 0;
  WORD buffer = 0;             // the playing buffer's index
  DWORD bytesToQueue = 0;      // not yet handed to the device
  int outstanding = 0;         // headers written and not yet returned
  int oleDocument = -1;        // document whose OLE Play verb started this, else -1
  BOOL aborted = FALSE;        // starting or refilling failed
  BOOL refilling = FALSE;      // a returned block is being refilled (its failure box may be up)
  BOOL range = FALSE;          // the edit view plays its selection
  LONG rangeStart = 0;         // first frame of that selection
  BOOL preview = FALSE;        // the Open dialog's preview plays
  int document = -1;           // the document playing (-1 for the preview)
  LONG startFrame = 0;         // the frame playback started at
  HWAVEOUT closedDevice = 0;   // the device closed at the end of playback, until its close message
  BOOL fileBuffer = FALSE;     // streamed through the blocks; write caching is off
  BOOL suspendSent = FALSE;    // WAVD_IAC 20 was broadcast for this playback
  char path[128] = {};         // the buffer's file (file buffers)
};
PlaybackState& playback();

// Opens wave output device 0 for the format with a window callback to `window`. Answers 1
// when open (the handle in playback().device).
BOOL OpenWaveOut(HWND window, const PCMWAVEFORMAT& format);

// Starts playing `buffer` from the current document's position (the whole buffer for the
// Open dialog's preview). `oleDocument` is the document whose OLE Play verb asked, or -1.
// Answers 1 when playback runs.
BOOL StartPlayback(HWND window, WORD buffer, int oleDocument);

// Plays the current document's selection. Answers 1 when playback runs.
BOOL PlayRange(HWND window, WORD buffer);

// MM_WOM_DONE: refills the returned header while bytes remain, else retires it; the last
// returned header closes the device. `buffer` is -1 for the playing buffer.
void OnPlayBlockDone(HWND window, HWAVEOUT device, WAVEHDR* header, int buffer);

// MM_WOM_OPEN and MM_WOM_CLOSE of the main window (wParam is the device). Messages of a
// device that playback no longer knows (a start that failed, a synchronous stop) are ignored.
void OnWaveOutOpen(HWND window, HWAVEOUT device);
void OnWaveOutClose(HWND window, HWAVEOUT device);

// Plays a whole buffer for the Open dialog's preview (no document, no play list).
BOOL StartPreviewPlayback(HWND window, WORD buffer);

// Whether a wave plays (the device is open).
BOOL IsWavePlaying();

// The OLE server's part at the end of a playback that its Play verb started: revoking the
// server document of `document` when it is still in use and not opened for editing. Until the
// server sets it, nothing is revoked.
void SetOlePlayEndCall(void (*call)(int document));

// If playing, sends Stop (command 102) to the main window.
void StopPlayback();

// Stop (command 102) while a wave plays: nothing more is queued, the position becomes where
// the device got to, the device is reset (the done and close messages follow). A reset the
// device refuses leaves it as it was (playing on, or paused) and answers 0.
BOOL StopWavePlayback();

// Pause and resume (command 103) of the wave device. Answer 1 when the device did it.
BOOL PauseWavePlayback();
BOOL ResumeWavePlayback();

// Where the device has got to, in frames from the start of what is playing.
LONG PlayedFrames();

// Stops the device at once and waits for every header: reset, unprepare each, close. For
// shutdown; leaves nothing of playback open.
void StopPlaybackSynchronously();
// After Stop: the stopped device's messages (every header back, the device closed) are
// handled now, in order, as the message loop would; a header that never came back is taken
// back synchronously. Nothing plays when this returns.
void FinishWaveStopNow();

// The steps of starting and refilling.
BOOL WriteWaveBlock(HWND window, HGLOBAL headerBlock, HGLOBAL dataBlock, HGLOBAL ownerBlock, DWORD length,
                    char* data);
// The block is read from the file's position; it fails (2005) when the file yields fewer than
// `wanted` bytes, the bytes that will be queued from it: a file shortened since it was opened
// is a read failure, never a block partly left as it was. Only the last block of the data asks
// for less than a whole block.
BOOL FillPlayBlock(HWND window, HMMIO file, HGLOBAL dataBlock, DWORD wanted);
BOOL RefillPlayBlock(HWND window, HWAVEOUT device, WAVEHDR* header);
// Reads the next block of the file through `block` as its I/O buffer; the file has no buffer
// again when this returns, so the block handed to the device is never the file's.
BOOL MmioReadBlock(HMMIO file, char* block, DWORD wanted);

// The number of bytes a play of `frames` frames from `position` queues (0 or less plays
// nothing): up to but not including the last frame.
std::int64_t PlayLengthBytes(std::int64_t frames, std::int64_t position, std::int64_t blockAlign);

}  // namespace wavedeck
