// Starting wave playback and keeping the device fed. A buffer held in memory is handed to the
// device in one header of its whole length; a buffer in a file is read block by block into
// the four transfer blocks, each refilled from the file when the device gives it back.
#include "wavedeck/transport/playback.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/transport/transport_ids.h"
#include "wavedeck/transport/transport_support.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wavedeck {

using namespace transport_detail;

namespace {

// Where a start reports its failures: the place and the detail of each step.
struct StartPlaces {
  UINT place;
  UINT headerLock;  // the header cannot be locked
  UINT ownerLock;   // the owner record (or, for file buffers, any block) cannot be locked
  UINT prepare;
  UINT write;
};
constexpr StartPlaces kWriteBlockPlaces = {kPlaceWriteBlock, 1, 2, 3, 4};
constexpr StartPlaces kFileStartPlaces = {kPlaceStartFile, 1, 1, 2, 3};
constexpr StartPlaces kRangePlaces = {kPlacePlayRange, 1, 1, 2, 2};


DWORD NextBlockLength(DWORD bytesToQueue) { return std::min(bytesToQueue, kBlockDataBytes); }

void ResetHeader(WAVEHDR& header, char* data, HGLOBAL owner) {
  header = WAVEHDR{};
  header.lpData = data;
  header.dwUser = owner;
}

// The Play button and the lamp show the state the start left behind; nothing else to undo
// before the device is open but the buffer and the quiet-please broadcast.
void AbandonStartBeforeDevice(WORD buffer, bool bufferOpen) {
  PlaybackState& pb = playback();
  if (bufferOpen) CloseWaveBuffer(buffer);
  if (pb.suspendSent) ResumeOtherPrograms();
  pb.suspendSent = FALSE;
  pb.aborted = TRUE;
}

// A failure after the device was opened: every header back, unprepared and unlocked, the
// device and the buffer closed, write caching restored.
void AbandonStartedDevice(int preparedOrWritten, const std::array<WAVEHDR*, kTransferBlockCount>& headers, int locked) {
  PlaybackState& pb = playback();
  waveOutReset(pb.device);
  for (int i = 0; i < preparedOrWritten; ++i) waveOutUnprepareHeader(pb.device, headers[static_cast<std::size_t>(i)], kWaveHeaderBytes);
  for (int i = 0; i < locked; ++i) UnlockBlocksOf(headers[static_cast<std::size_t>(i)]);
  waveOutClose(pb.device);
  pb.device = 0;
  pb.outstanding = 0;
  pb.bytesToQueue = 0;
  WaveBuffer* record = WaveBufferAt(pb.buffer);
  if (record && record->hmmio) mmioSetBuffer(record->hmmio, nullptr, 0, 0);
  CloseWaveBuffer(pb.buffer);
  if (pb.fileBuffer) SetDiskWriteCache(pb.path, 1);
  ResumeOtherPrograms();
  pb.suspendSent = FALSE;
  pb.aborted = TRUE;
}

// WriteWaveBlock with the places of the caller.
BOOL WriteOneBlock(HWND window, const StartPlaces& places, HGLOBAL headerBlock, HGLOBAL dataBlock, HGLOBAL ownerBlock,
                   DWORD length, char* data) {
  PlaybackState& pb = playback();
  auto* header = static_cast<WAVEHDR*>(headerBlock ? GlobalLock(headerBlock) : nullptr);
  if (!header) {
    ShowPlaybackBox(window, places.place, places.headerLock, kTextOutOfMemory);
    pb.aborted = TRUE;
    return 0;
  }
  auto* owner = static_cast<TransferBlockOwner*>(ownerBlock ? GlobalLock(ownerBlock) : nullptr);
  if (!owner) {
    GlobalUnlock(headerBlock);
    ShowPlaybackBox(window, places.place, places.ownerLock, kTextOutOfMemory);
    pb.aborted = TRUE;
    return 0;
  }
  *owner = TransferBlockOwner{ownerBlock, headerBlock, dataBlock};
  ResetHeader(*header, data, ownerBlock);
  header->dwBufferLength = length;
  if (waveOutPrepareHeader(pb.device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    UnlockBlocksOf(header);
    ShowPlaybackBox(window, places.place, places.prepare, kTextCannotPrepareHeader, kTextOutOfMemory);
    pb.aborted = TRUE;
    return 0;
  }
  if (waveOutWrite(pb.device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(pb.device, header, kWaveHeaderBytes);
    UnlockBlocksOf(header);
    ShowPlaybackBox(window, places.place, places.write, kTextCannotWriteBlock);
    pb.aborted = TRUE;
    return 0;
  }
  pb.outstanding = 1;
  return 1;
}

// A buffer held in memory: one header of the whole length at the buffer's position.
BOOL StartMemoryBuffer(HWND window, const StartPlaces& places) {
  PlaybackState& pb = playback();
  const TransferBlock& first = transferBlocks()[0];
  char* data = reinterpret_cast<char*>(WaveBufferAt(pb.buffer)->cur);
  const DWORD length = pb.bytesToQueue;
  pb.bytesToQueue = 0;
  // The buffer's own memory stays the store's: the owner record names no data block to unlock.
  if (WriteOneBlock(window, places, first.header, 0, first.owner, length, data)) return 1;
  std::array<WAVEHDR*, kTransferBlockCount> none{};
  AbandonStartedDevice(0, none, 0);
  return 0;
}

// A buffer in a file: up to four blocks filled from the file and queued.
BOOL StartFileBuffer(HWND window, const StartPlaces& places) {
  PlaybackState& pb = playback();
  pb.fileBuffer = TRUE;
  SetDiskWriteCache(pb.path, 0);
  const HMMIO file = WaveBufferAt(pb.buffer)->hmmio;

  std::array<WAVEHDR*, kTransferBlockCount> headers{};
  std::array<DWORD, kTransferBlockCount> lengths{};
  int filled = 0;
  for (const TransferBlock& block : transferBlocks()) {
    const DWORD length = NextBlockLength(pb.bytesToQueue);
    if (!FillPlayBlock(window, file, block.data, length)) {
      AbandonStartedDevice(0, headers, filled);
      return 0;
    }
    char* data = LockBlockData(block);
    WAVEHDR* header = data ? LockBlockHeader(block) : nullptr;
    TransferBlockOwner* owner = header ? LockBlockOwner(block) : nullptr;
    if (!owner) {
      if (header) GlobalUnlock(block.header);
      if (data) GlobalUnlock(block.data);
      ShowPlaybackBox(window, places.place, places.ownerLock, kTextOutOfMemory);
      AbandonStartedDevice(0, headers, filled);
      return 0;
    }
    *owner = TransferBlockOwner{block.owner, block.header, block.data};
    ResetHeader(*header, data, block.owner);
    lengths[static_cast<std::size_t>(filled)] = length;
    pb.bytesToQueue -= length;
    headers[static_cast<std::size_t>(filled++)] = header;
    if (pb.bytesToQueue == 0) break;
  }

  for (int i = 0; i < filled; ++i) {
    WAVEHDR* header = headers[static_cast<std::size_t>(i)];
    header->dwBufferLength = lengths[static_cast<std::size_t>(i)];
    if (waveOutPrepareHeader(pb.device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
      ShowPlaybackBox(window, places.place, places.prepare, kTextCannotPrepareHeader, kTextOutOfMemory);
      AbandonStartedDevice(i, headers, filled);
      return 0;
    }
    if (waveOutWrite(pb.device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
      ShowPlaybackBox(window, places.place, places.write, kTextCannotWriteBlock);
      AbandonStartedDevice(i + 1, headers, filled);
      return 0;
    }
    ++pb.outstanding;
  }
  return 1;
}

// What StartPlayback and PlayRange share once the first frame and the byte count are known.
BOOL BeginPlaying(HWND window, WORD buffer, LONG firstFrame, std::int64_t bytes, const StartPlaces& places) {
  PlaybackState& pb = playback();
  pb.buffer = buffer;
  pb.aborted = FALSE;
  pb.refilling = FALSE;
  pb.fileBuffer = FALSE;
  pb.outstanding = 0;
  pb.bytesToQueue = 0;
  pb.startFrame = firstFrame;
  pb.closedDevice = 0;

  // Nothing to play: no device is opened at all.
  if (bytes <= 0) {
    AbandonStartBeforeDevice(buffer, false);
    return 0;
  }
  if (!OpenWaveBuffer(buffer)) {
    AbandonStartBeforeDevice(buffer, false);
    return 0;
  }
  if (firstFrame != 0 && !SeekFrames(buffer, static_cast<DWORD>(firstFrame))) {
    AbandonStartBeforeDevice(buffer, true);
    return 0;
  }
  const WaveBuffer* record = WaveBufferAt(buffer);
  lstrcpyn(pb.path, record->path, sizeof pb.path);
  if (!OpenWaveOut(window, record->fmt)) {
    AbandonStartBeforeDevice(buffer, true);
    return 0;
  }
  pb.bytesToQueue = static_cast<DWORD>(bytes);
  if (record->storage == StorageKind::Memory) return StartMemoryBuffer(window, places);
  return StartFileBuffer(window, places);
}

void (*g_olePlayEnd)(int document) = nullptr;

}  // namespace

std::int64_t PlayLengthBytes(std::int64_t frames, std::int64_t position, std::int64_t blockAlign) {
  return (frames - position - 1) * blockAlign;
}

BOOL OpenWaveOut(HWND window, const PCMWAVEFORMAT& format) {
  PlaybackState& pb = playback();
  HWAVEOUT device = 0;
  if (waveOutOpen(&device, 0, &format.wf, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) {
    ShowPlaybackBox(window, kPlaceOpenWaveOut, 1, kTextCannotPlayFormat);
    return 0;
  }
  if (waveOutOpen(&device, 0, &format.wf, window, 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
    ShowPlaybackBox(window, kPlaceOpenWaveOut, 2, kTextCannotOpenWaveOut);
    return 0;
  }
  pb.device = device;
  return 1;
}

BOOL StartPlayback(HWND window, WORD buffer, int oleDocument) {
  PlaybackState& pb = playback();
  const bool preview = pb.preview;
  pb.suspendSent = SuspendOtherPrograms();
  pb.oleDocument = oleDocument;
  pb.range = FALSE;
  pb.rangeStart = 0;

  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const std::int64_t frames = WaveBufferFrames(buffer);
  Document* doc = preview ? nullptr : currentDocument();
  pb.document = doc ? currentDocumentIndex() : -1;
  const LONG position = doc ? doc->position : 0;
  const std::int64_t bytes = preview ? frames * format.wf.nBlockAlign
                                     : PlayLengthBytes(frames, position, format.wf.nBlockAlign);
  const BOOL started = BeginPlaying(window, buffer, position, bytes, kWriteBlockPlaces);
  if (!started) pb.preview = FALSE;
  return started;
}

BOOL StartPreviewPlayback(HWND window, WORD buffer) {
  playback().preview = TRUE;
  return StartPlayback(window, buffer, -1);
}

BOOL PlayRange(HWND window, WORD buffer) {
  PlaybackState& pb = playback();
  Document* doc = currentDocument();
  if (!doc) return 0;
  pb.suspendSent = FALSE;
  pb.oleDocument = -1;
  pb.preview = FALSE;
  pb.document = currentDocumentIndex();
  pb.range = TRUE;
  pb.rangeStart = doc->selStart;
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  const std::int64_t bytes =
      (static_cast<std::int64_t>(doc->selEnd) - static_cast<std::int64_t>(doc->selStart)) * format.wf.nBlockAlign;
  const BOOL started = BeginPlaying(window, buffer, doc->selStart < 0 ? 0 : doc->selStart, doc->selStart < 0 ? 0 : bytes,
                                    kRangePlaces);
  if (!started) pb.range = FALSE;
  return started;
}

BOOL WriteWaveBlock(HWND window, HGLOBAL headerBlock, HGLOBAL dataBlock, HGLOBAL ownerBlock, DWORD length, char* data) {
  return WriteOneBlock(window, kWriteBlockPlaces, headerBlock, dataBlock, ownerBlock, length, data);
}

namespace {

// One advance of the file into its installed buffer, all of it consumed; 1 when it gave at
// least `wanted` bytes.
BOOL AdvanceIntoBuffer(HMMIO file, DWORD wanted) {
  MMIOINFO info;
  if (mmioGetInfo(file, &info, 0) != 0) return 0;
  if (mmioAdvance(file, &info, MMIO_READ) != 0) return 0;
  const auto got = static_cast<DWORD>(info.pchEndRead - info.pchBuffer);
  info.pchNext = info.pchEndRead;  // everything read is consumed
  return mmioSetInfo(file, &info, 0) == 0 && got >= wanted;
}

}  // namespace

BOOL MmioReadBlock(HMMIO file, char* block, DWORD wanted) {
  if (mmioSetBuffer(file, block, static_cast<LONG>(kBlockDataBytes), 0) != 0) return 0;
  const BOOL read = AdvanceIntoBuffer(file, wanted);
  // The block goes to the device next: the file lets go of it, whatever the read gave.
  const BOOL released = mmioSetBuffer(file, nullptr, 0, 0) == 0;
  return read && released;
}

BOOL FillPlayBlock(HWND window, HMMIO file, HGLOBAL dataBlock, DWORD wanted) {
  char* data = static_cast<char*>(dataBlock ? GlobalLock(dataBlock) : nullptr);
  if (!data) {
    ShowPlaybackBox(window, kPlaceFillBlock, 1, kTextCannotPrepareHeader);
    return 0;
  }
  const BOOL read = MmioReadBlock(file, data, wanted);
  GlobalUnlock(dataBlock);
  if (!read) {
    ShowPlaybackBox(window, kPlaceFillBlock, 2, kTextFailedToRead);
    return 0;
  }
  return 1;
}

BOOL RefillPlayBlock(HWND window, HWAVEOUT device, WAVEHDR* header) {
  PlaybackState& pb = playback();
  if (waveOutUnprepareHeader(device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    ShowPlaybackBox(window, kPlaceRefillBlock, 1, kTextCannotPrepareHeader, kTextOutOfMemory);
    return 0;
  }
  const auto ownerBlock = static_cast<HGLOBAL>(header->dwUser);
  auto* owner = static_cast<TransferBlockOwner*>(ownerBlock ? GlobalLock(ownerBlock) : nullptr);
  const HGLOBAL dataBlock = owner ? owner->data : 0;
  if (owner) GlobalUnlock(ownerBlock);
  const WaveBuffer* record = WaveBufferAt(pb.buffer);
  if (!record || !FillPlayBlock(window, record->hmmio, dataBlock, NextBlockLength(pb.bytesToQueue))) return 0;
  header->dwBufferLength = NextBlockLength(pb.bytesToQueue);
  header->dwFlags = 0;
  header->dwLoops = 0;
  header->dwBytesRecorded = 0;
  if (waveOutPrepareHeader(device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    ShowPlaybackBox(window, kPlaceRefillBlock, 2, kTextCannotPrepareHeader);
    return 0;
  }
  if (waveOutWrite(device, header, kWaveHeaderBytes) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(device, header, kWaveHeaderBytes);
    ShowPlaybackBox(window, kPlaceRefillBlock, 3, kTextCannotWriteBlock);
    return 0;
  }
  return 1;
}

namespace {

// The last header is back: the device and the buffer close, and an embedded program with no
// document left ends.
void FinishPlayback(HWND window) {
  PlaybackState& pb = playback();
  pb.closedDevice = pb.device;
  waveOutClose(pb.device);
  pb.device = 0;
  WaveBuffer* record = WaveBufferAt(pb.buffer);
  if (record && record->hmmio) mmioSetBuffer(record->hmmio, nullptr, 0, 0);
  CloseWaveBuffer(pb.buffer);
  if (pb.fileBuffer) SetDiskWriteCache(pb.path, 1);
  pb.fileBuffer = FALSE;
  ResumeOtherPrograms();
  pb.suspendSent = FALSE;
  const bool preview = pb.preview;
  pb.preview = FALSE;
  if (pb.oleDocument >= 0 && g_olePlayEnd) g_olePlayEnd(pb.oleDocument);
  // Only a document's playback may end an embedded program; the Open dialog's preview never.
  if (!preview && program().embedding && openDocumentCount() == 0 && program().mainWindow)
    DestroyWindow(program().mainWindow);
}

// A header that will not go back to the device: unprepared, its blocks unlocked, counted.
void RetireHeader(HWND window, HWAVEOUT device, WAVEHDR* header) {
  PlaybackState& pb = playback();
  waveOutUnprepareHeader(device, header, kWaveHeaderBytes);
  UnlockBlocksOf(header);
  if (--pb.outstanding <= 0) {
    pb.outstanding = 0;
    FinishPlayback(window);
  }
}

}  // namespace

void OnPlayBlockDone(HWND window, HWAVEOUT device, WAVEHDR* header, int) {
  PlaybackState& pb = playback();
  if (pb.device == 0 || device != pb.device || !header) return;
  // Blocks that come back while a failed refill's box is up are not refilled: one box, then
  // the stop.
  if (pb.bytesToQueue > 0 && !pb.refilling) {
    pb.refilling = TRUE;
    const BOOL refilled = RefillPlayBlock(window, device, header);
    pb.refilling = FALSE;
    if (refilled) {
      pb.bytesToQueue -= NextBlockLength(pb.bytesToQueue);
      return;
    }
    pb.bytesToQueue = 0;
    pb.aborted = TRUE;
    SendMessage(MainOr(window), WM_COMMAND, CMD_STOP, 0);
    if (pb.device == device) RetireHeader(window, device, header);
    return;
  }
  RetireHeader(window, device, header);
}

void SetOlePlayEndCall(void (*call)(int document)) { g_olePlayEnd = call; }

BOOL IsWavePlaying() { return playback().device != 0; }

}  // namespace wavedeck
