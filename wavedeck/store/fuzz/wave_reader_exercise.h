// Any bytes through the wave file reader, as the libFuzzer entry and the corpus test both run
// them: the bytes become C:\FUZZ.WAV on the current machine; a file that loads has all its
// frames read, is copied into memory, saved as C:\FUZZOUT.WAV and loaded again, and the two
// must agree in format, length and every byte.
#pragma once

#include "platform/core/scheduler.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace wavedeck::fuzzing {

inline std::vector<BYTE> allFrames(UINT index) {
  const WaveBuffer* record = WaveBufferAt(index);
  if (record == nullptr) return {};
  std::vector<BYTE> bytes(static_cast<std::size_t>(FrameBytes(record->fmt, record->frames)));
  const DWORD frames = record->frames;
  if (!OpenWaveBuffer(index)) return {};
  ReadFramesAt(index, 0, frames, bytes.data());
  CloseWaveBuffer(index);
  return bytes;
}

inline bool sameFormat(const PCMWAVEFORMAT& a, const PCMWAVEFORMAT& b) {
  return a.wf.wFormatTag == b.wf.wFormatTag && a.wf.nChannels == b.wf.nChannels &&
         a.wf.nSamplesPerSec == b.wf.nSamplesPerSec && a.wf.nAvgBytesPerSec == b.wf.nAvgBytesPerSec &&
         a.wf.nBlockAlign == b.wf.nBlockAlign && a.wBitsPerSample == b.wBitsPerSample;
}

// The checks of one input, inside the task.
// The saved file is read back once the buffers it came from are freed: it needs the room the
// buffer it was saved from had, and a disk too small for both at once is no fault.
inline bool exerciseLoaded() {
  const UINT loaded = LoadWaveFile(0, "C:\\FUZZ.WAV");
  if (loaded == 0) return WaveBuffersInUse() == 0;
  const PCMWAVEFORMAT format = WaveBufferFormat(loaded);
  const DWORD length = WaveBufferFrames(loaded);
  const std::vector<BYTE> frames = allFrames(loaded);
  if (frames.size() != FrameBytes(format, length)) return false;
  if (const UINT copy = DuplicateWaveBuffer(loaded); copy != 0) {
    if (allFrames(copy) != frames) return false;
    FreeWaveBuffer(copy);
  }
  if (!SaveWaveFile("C:\\FUZZOUT.WAV", loaded, FALSE)) return true;  // refused with a box
  FreeWaveBuffer(loaded);
  const UINT again = LoadWaveFile(0, "C:\\FUZZOUT.WAV");
  if (again == 0) return false;
  return sameFormat(WaveBufferFormat(again), format) && WaveBufferFrames(again) == length &&
         allFrames(again) == frames;
}

// Runs `checks` in a task with a store of its own. Their verdict.
inline bool runInStore(const std::function<bool()>& checks) {
  bool consistent = false;
  px::scheduler().createTask("fuzz", [&consistent, &checks] {
    if (!InitWaveStore()) return 0;
    consistent = checks();
    FreeWaveStore();
    return 0;
  });
  px::scheduler().runUntilIdle();
  return consistent;
}

// One task on the current machine that runs input after input, each input's checks with a
// store of their own (InitWaveStore before, FreeWaveStore after), as runInStore does; a fuzz
// entry keeps it for the whole run instead of starting a task per input.
class StoreTask {
 public:
  StoreTask() {
    px::scheduler().createTask("fuzz", [this] {
      for (;;) {
        px::scheduler().block([this] { return checks_ != nullptr; });
        consistent_ = false;
        if (InitWaveStore()) {
          consistent_ = checks_();
          FreeWaveStore();
        }
        checks_ = nullptr;
      }
      return 0;
    });
    px::scheduler().runUntilIdle();
  }
  StoreTask(const StoreTask&) = delete;
  StoreTask& operator=(const StoreTask&) = delete;

  // The verdict of `checks`, run in the task.
  bool run(bool (*checks)()) {
    checks_ = checks;
    px::scheduler().runUntilIdle();
    return checks_ == nullptr && consistent_;
  }

 private:
  bool (*checks_)() = nullptr;
  bool consistent_ = false;
};

// Each input starts from the same disk: the last input's saved file is gone.
inline void writeInput(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size) {
  std::error_code ignored;
  std::filesystem::remove(machineDir / "C" / "FUZZOUT.WAV", ignored);
  std::ofstream out(machineDir / "C" / "FUZZ.WAV", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Writes one input as C:\FUZZ.WAV on the current machine (its drives under `machineDir`) and
// runs `checks` in a task with a store of its own. Their verdict.
inline bool exerciseInStore(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size,
                            bool (*checks)()) {
  writeInput(machineDir, data, size);
  return runInStore(checks);
}

// Runs one input through the wave file reader. False when the reader and the writer disagree.
inline bool exerciseWaveReader(const std::filesystem::path& machineDir, const std::uint8_t* data, std::size_t size) {
  return exerciseInStore(machineDir, data, size, exerciseLoaded);
}

}  // namespace wavedeck::fuzzing
