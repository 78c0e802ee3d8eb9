// The whole copy step on a synthetic medium: InstallArchiveSection over plain copies, an ARJ
// archive and an SZDD-compressed archive staged into the Windows directory and extracted from
// there, with a progress routine that counts its calls. Run by copy_step_speed.sh, which
// builds the medium with arj and mscompress and times cp, arj x and msexpand beside it.
#include "install/engine/install_engine.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: copy_step_speed MEDIUM_DIR MACHINE_DIR\n");
    return 2;
  }
  px::MachineConfig config;
  config.directory = argv[2];
  px::machine().reset(config);
  px::setupMachineDrives();
  px::mapDrive('E', argv[1], DRIVE_FIXED);

  install::profile::ProfileReader reader;
  install::engine::InstallEngine engine(reader, "E:\\INSTALL.INI", "E:\\");
  const install::script::ScriptFile script{reader, "E:\\INSTALL.INI"};
  install::script::LoadInstallOptions(script, engine.options);
  engine.disks = install::script::LoadDiskTable(script, "E:\\").value_or(std::vector<install::script::DiskRecord>{});
  long progress_calls = 0;
  DWORD last_percent = 0;
  install::engine::EngineRoutines routines;
  routines.progress = [&](DWORD percent) {
    ++progress_calls;
    last_percent = percent;
    return 0;
  };
  const install::script::LineFilter filter{0x4000, 0x0001, 0x0100};  // English, the one package, the board
  const double megabytes = engine.SumInstallSize(filter, false) / (1024.0 * 1024.0);
  const auto start = std::chrono::steady_clock::now();
  const int result = engine.InstallArchiveSection(filter, routines);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("copy step: %.0f ms for %.1f MB (%.0f MB/s), result %d, %ld progress calls, last %lu %%\n",
              seconds * 1000, megabytes, megabytes / seconds, result, progress_calls,
              static_cast<unsigned long>(last_percent));
  px::machine().shutdown();
  return result;
}
