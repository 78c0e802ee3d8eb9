// Any bytes through the ADPCM file reader, as the libFuzzer entry and the corpus test both run
// them: the bytes become C:\FUZZ.WAV on the current machine; a file that loads must be an
// 8-bit PCM buffer of the file's channels whose every frame reads, it is saved as ADPCM to
// C:\FUZZOUT.WAV and loaded again, and the two buffers must agree in format and length.
#pragma once

#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/fuzz/wave_reader_exercise.h"
#include "wavedeck/store/wave_store.h"

#include <cstdint>

namespace wavedeck::fuzzing {

// The machine the ADPCM reader is fuzzed on: a small memory, so large buffers live on the disk,
// and a small disk, so the buffer a huge "fact" count asks for is refused at once instead of
// being filled with silence, encoded and read back (seconds an input). Counts a little past the
// data still load and are filled.
constexpr std::uint64_t kAdpcmFuzzMemoryBytes = 1u << 20;
constexpr DWORD kAdpcmFuzzDiskBytes = 3u << 20;

inline bool isDecodedFormat(const PCMWAVEFORMAT& format) {
  return format.wf.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 8 &&
         (format.wf.nChannels == 1 || format.wf.nChannels == 2) && format.wf.nBlockAlign == format.wf.nChannels &&
         format.wf.nAvgBytesPerSec == format.wf.nSamplesPerSec * format.wf.nChannels;
}

// The checks of one input, inside the task.
inline bool exerciseAdpcmLoaded() {
  const UINT loaded = LoadAdpcmFile("C:\\FUZZ.WAV");
  if (loaded == 0) return WaveBuffersInUse() == 0;
  const PCMWAVEFORMAT format = WaveBufferFormat(loaded);
  if (!isDecodedFormat(format)) return false;
  const DWORD frames = WaveBufferFrames(loaded);
  if (allFrames(loaded).size() != FrameBytes(format, frames)) return false;
  if (!SaveAdpcmFile("C:\\FUZZOUT.WAV", loaded)) return true;  // refused with a box
  // Read back with the decoded buffer freed, as exerciseLoaded does.
  FreeWaveBuffer(loaded);
  const UINT again = LoadAdpcmFile("C:\\FUZZOUT.WAV");
  if (again == 0) return false;
  return sameFormat(WaveBufferFormat(again), format) && WaveBufferFrames(again) == frames;
}

// Runs one input through the ADPCM file reader. False when it broke one of the checks.
inline bool exerciseAdpcmReader(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size) {
  return exerciseInStore(machineDir, data, size, exerciseAdpcmLoaded);
}

}  // namespace wavedeck::fuzzing
