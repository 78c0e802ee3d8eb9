// Engine speed on the virtual drives: ARJ extraction through the file slots per method,
// CopyFileWithProgress in its 256-byte chunks, and an LZ stage copy. Run by engine_speed.sh,
// which prepares the archives with arj and mscompress and times the peers beside it.
#include "install/engine/install_engine.h"
#include "install/engine/lz_copy.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

double secondsOf(const std::function<int()>& work, int& result) {
  const auto start = std::chrono::steady_clock::now();
  result = work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: engine_speed FIXTURE_DIR MACHINE_DIR\n");
    return 2;
  }
  const std::filesystem::path fixtures = argv[1];
  px::MachineConfig config;
  config.directory = argv[2];
  px::machine().reset(config);
  px::setupMachineDrives();
  px::mapDrive('E', fixtures, DRIVE_FIXED);
  const double megabytes = static_cast<double>(std::filesystem::file_size(fixtures / "DATA.TXT")) / (1024.0 * 1024.0);

  install::profile::ProfileReader reader;
  install::engine::InstallEngine engine(reader, "E:\\INSTALL.INI", "E:\\");
  long progress_calls = 0;
  const auto step = static_cast<DWORD>(std::filesystem::file_size(fixtures / "DATA.TXT") / 100);
  int result = 0;
  for (int method = 0; method <= 4; ++method) {
    engine.StartProgress([&progress_calls](DWORD) { ++progress_calls; return 0; }, step);
    progress_calls = 0;
    const std::string archive = "E:\\M" + std::to_string(method) + ".ARJ";
    const double seconds = secondsOf([&] { return engine.ExtractArchive(archive, "DATA.TXT", "C:\\OUT.TXT"); }, result);
    std::printf("ARJ method %d through the slots: %.0f ms, %.0f MB/s, result %d, %ld progress calls\n", method,
                seconds * 1000, megabytes / seconds, result, progress_calls);
  }
  engine.StartProgress([&progress_calls](DWORD) { ++progress_calls; return 0; }, step);
  progress_calls = 0;
  double seconds = secondsOf([&] { return engine.CopyFileWithProgress("E:\\DATA.TXT", "C:\\COPY.TXT"); }, result);
  std::printf("CopyFileWithProgress (256-byte chunks): %.0f ms, %.0f MB/s, result %d, %ld progress calls\n",
              seconds * 1000, megabytes / seconds, result, progress_calls);
  seconds = secondsOf([&] { return install::engine::LzCopyFile("E:\\DATA.TX_", "C:\\LZ.TXT") ? 0 : 1; }, result);
  std::printf("LZ stage copy of the SZDD file: %.0f ms, %.0f MB/s, result %d\n", seconds * 1000, megabytes / seconds,
              result);
  px::machine().shutdown();
  return 0;
}
