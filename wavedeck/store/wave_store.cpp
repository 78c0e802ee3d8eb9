#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

BOOL InitWaveStore() { return 0; }
void FreeWaveStore() {}
UINT CreateWaveBuffer(const PCMWAVEFORMAT&, DWORD, BOOL) { return 0; }
BOOL FreeWaveBuffer(UINT) { return 0; }
UINT DuplicateWaveBuffer(UINT) { return 0; }
BOOL OpenWaveBuffer(UINT) { return 0; }
BOOL CloseWaveBuffer(UINT) { return 0; }
BOOL ReadFrames(UINT, DWORD, void*) { return 0; }
BOOL ReadFramesAt(UINT, DWORD, DWORD, void*) { return 0; }
BOOL AppendFrames(UINT, DWORD, const void*) { return 0; }
BOOL WriteFramesAt(UINT, DWORD, DWORD, const void*) { return 0; }
BOOL SeekFrames(UINT, DWORD) { return 0; }
BOOL CopyFrames(UINT, DWORD, UINT, DWORD, DWORD) { return 0; }
BOOL SetWaveLength(UINT, DWORD) { return 0; }
DWORD TempDriveFreeSpace() { return 0; }
BOOL DetachInPlaceReaders(LPCSTR) { return 0; }
WaveBuffer* WaveBufferAt(UINT) { return nullptr; }
DWORD WaveBufferFrames(UINT) { return 0; }
PCMWAVEFORMAT WaveBufferFormat(UINT) { return {}; }
StorageKind WaveBufferStorage(UINT) { return StorageKind::Free; }
std::uint64_t FrameBytes(const PCMWAVEFORMAT& format, DWORD frames) {
  return static_cast<std::uint64_t>(frames) * format.wf.nBlockAlign;
}
UINT WaveStoreCapacity() { return 0; }
UINT WaveBuffersInUse() { return 0; }
UINT LoadWaveFile(HWND, LPCSTR) { return 0; }
BOOL SaveWaveFile(LPCSTR, UINT, BOOL) { return 0; }

}  // namespace wavedeck
