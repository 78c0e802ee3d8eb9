// What the recorder's benchmarks share: a machine of their own in a scratch folder with the
// recorder started on it and bodies run inside its task, documents of long file buffers
// filled with one byte pattern (the one make_wave.py writes for the sox comparisons), and the
// process's peak resident memory.
#pragma once

#include "platform/core/machine.h"
#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace px {
class Task;
}

namespace wavedeck::bench {

// A machine of its own, made afresh with its drives and modules in a new folder named
// `prefix` and a random number, below the folder the environment variable `variable` names
// (the system's temporary folder when it is unset or empty); the recorder started on it
// headless until it idles, an unscripted dialog or box failing instead of waiting. The machine
// shuts down and its folder goes when this goes.
class BenchRecorder {
 public:
  BenchRecorder(const std::string& prefix, const char* variable,
                std::uint64_t memoryCapBytes = px::MachineConfig{}.memoryCapBytes);
  // The same on the machine already in `folder` (files put there beforehand), which stays
  // when this goes.
  explicit BenchRecorder(const std::filesystem::path& folder);
  ~BenchRecorder();
  BenchRecorder(const BenchRecorder&) = delete;
  BenchRecorder& operator=(const BenchRecorder&) = delete;

  // Runs `body` inside the recorder's task, then the machine until it idles.
  void inRecorder(const std::function<void()>& body);
  // The machine's host folder (C/ is drive C:).
  const std::filesystem::path& folder() const { return folder_; }

 private:
  // Starts the machine in folder_ and the recorder on it.
  void start(std::uint64_t memoryCapBytes);

  std::filesystem::path folder_;
  bool ownsFolder_ = true;
  px::Task* task_ = nullptr;
};

// Inside the recorder: a new current wave document of `format` whose buffer is a temporary
// file of `frames` frames filled with the pattern byte i = i x 7 + i / 512 (modulo 256),
// repeated every MB.
void AddPatternDocument(const PCMWAVEFORMAT& format, DWORD frames);

// The process's peak resident memory in MB.
double PeakRssMb();

}  // namespace wavedeck::bench
