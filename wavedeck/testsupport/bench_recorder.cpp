/*
 * Runs the recorder on a freshly reset emulated machine for benchmarks, in a folder it creates or
 * is given. It offers helpers to run code in the recorder's task, to add a document filled with a
 * byte pattern and to read peak memory. The destructor shuts the machine down and deletes the
 * folder only if it created it.
 */
#include "wavedeck/testsupport/bench_recorder.h"

#include "platform/core/scheduler.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/user/scripting.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace wavedeck::bench {

namespace fs = std::filesystem;

// The folder goes under the directory named by the environment variable, or under the temp
// directory when that is unset or empty. A random number follows the prefix so separate runs get
// separate folders.
BenchRecorder::BenchRecorder(const std::string& prefix, const char* variable, std::uint64_t memoryCapBytes) {
  const char* parent = std::getenv(variable);
  folder_ = fs::path(parent && *parent ? parent : fs::temp_directory_path().string()) /
            (prefix + std::to_string(std::random_device{}()));
  fs::create_directories(folder_);
  start(memoryCapBytes);
}

BenchRecorder::BenchRecorder(const fs::path& folder) : folder_(folder), ownsFolder_(false) {
  start(px::MachineConfig{}.memoryCapBytes);
}

void BenchRecorder::start(std::uint64_t memoryCapBytes) {
  px::MachineConfig config;
  config.directory = folder_;
  config.memoryCapBytes = memoryCapBytes;
  px::machine().reset(config);
  px::setupMachineDrives();
  px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
  registerRecorderModule();
  px::installModuleFiles();
  px::startProgram("WAVEDECK");
  px::scheduler().runUntilIdle();
  // Keeps the last task named WAVEDECK that has not ended; if there is none, task_ is not assigned
  // here.
  for (px::Task* t : px::scheduler().tasks())
    if (t->name == "WAVEDECK" && t->state != px::Task::State::Ended) task_ = t;
}

BenchRecorder::~BenchRecorder() {
  px::machine().shutdown();
  if (!ownsFolder_) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void BenchRecorder::inRecorder(const std::function<void()>& body) {
  px::scheduler().sendTo(task_, [&] {
    body();
    return LRESULT{0};
  });
  px::scheduler().runUntilIdle();
}

// Creates the document first so currentDocument() is the new one. It fills a new buffer with a 1
// MiB repeating pattern in whole frames (262144 frames per append when frames are 4 bytes), then
// frees the document's buffer and puts the filled one in its place.
void AddPatternDocument(const PCMWAVEFORMAT& format, DWORD frames) {
  NewWaveDocument(format);
  const UINT buffer = CreateWaveBuffer(format, frames, TRUE);
  std::vector<std::uint8_t> piece(1 << 20);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  OpenWaveBuffer(buffer);
  for (DWORD left = frames; left > 0;) {
    const DWORD n = std::min<DWORD>(left, static_cast<DWORD>(piece.size() / format.wf.nBlockAlign));
    AppendFrames(buffer, n, piece.data());
    left -= n;
  }
  CloseWaveBuffer(buffer);
  Document* doc = currentDocument();
  FreeWaveBuffer(doc->buffer);
  doc->buffer = static_cast<WORD>(buffer);
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss counts kilobytes on Linux, so dividing by 1024 gives megabytes.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace wavedeck::bench
