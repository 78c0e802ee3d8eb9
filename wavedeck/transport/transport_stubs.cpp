// Unfinished entry points; each moves to its own file as it is written.
#include "wavedeck/transport/diskcache.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"
#include "wavedeck/transport/transport_commands.h"

namespace wavedeck {

BOOL AllocTransferBlocks(HWND) { return 0; }
void FreeTransferBlocks() {}
WAVEHDR* LockBlockHeader(const TransferBlock&) { return nullptr; }
TransferBlockOwner* LockBlockOwner(const TransferBlock&) { return nullptr; }
char* LockBlockData(const TransferBlock&) { return nullptr; }
void UnlockBlocksOf(const WAVEHDR*) {}
int FindBlockOfHeader(const WAVEHDR*) { return -1; }

BOOL OpenWaveOut(HWND, const PCMWAVEFORMAT&) { return 0; }
BOOL StartPlayback(HWND, WORD, int) { return 0; }
BOOL PlayRange(HWND, WORD) { return 0; }
void OnPlayBlockDone(HWND, HWAVEOUT, WAVEHDR*, int) {}
void OnWaveOutOpen(HWND) {}
void OnWaveOutClose(HWND) {}
void StopPlayback() {}
void StopWavePlayback() {}
void PauseWavePlayback() {}
void ResumeWavePlayback() {}
LONG PlayedFrames() { return 0; }
void StopPlaybackSynchronously() {}
BOOL WriteWaveBlock(HWND, HGLOBAL, HGLOBAL, HGLOBAL, DWORD, char*) { return 0; }
BOOL FillPlayBlock(HWND, HMMIO, HGLOBAL) { return 0; }
BOOL RefillPlayBlock(HWND, HWAVEOUT, WAVEHDR*) { return 0; }
BOOL MmioReadBlock(HMMIO, char*) { return 0; }
std::int64_t PlayLengthBytes(std::int64_t, std::int64_t, std::int64_t) { return 0; }

BOOL StartRecording(HWND) { return 0; }
LRESULT OnWaveInMessage(HWND, UINT, HWAVEIN, WAVEHDR*) { return 1; }
void OnRecordBlockDone(HWND, HWAVEIN, WAVEHDR*) {}
BOOL WriteRecordedBlock(HWND, HMMIO, char*, DWORD) { return 0; }
BOOL MmioWriteBlock(HMMIO, char*, DWORD) { return 0; }
void StopRecordingDevice() {}
void StopRecordingAndWait() {}
void StopRecordingSynchronously() {}

BOOL OpenMidiDocument(HWND, LPCSTR, MidiState&) { return 0; }
BOOL PlayMidiFile(HWND, LPCSTR) { return 0; }
void MidiFastForwardOn() {}
void MidiFastForwardOff() {}
void MidiRewindStep(BOOL) {}
void StopMidi() {}
void PauseMidi() {}
void ResumeMidi() {}
void OnMidiNotify(HWND, WPARAM, MCIDEVICEID) {}
void CloseMidiDevice() {}

int SetDiskWriteCache(LPCSTR, int) { return 0; }

void OnPlayCommand(HWND) {}
void OnStopCommand(HWND) {}
void OnPauseCommand(HWND) {}
void OnRecordCommand(HWND) {}
void OnStopRecordingCommand(HWND) {}

}  // namespace wavedeck
