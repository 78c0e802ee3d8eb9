// One engine job on the virtual drives as a whole process, for engine_speed.sh to time beside
// the peers: ARJ extraction through the file slots (method N's archive E:\MN.ARJ into
// C:\OUT.TXT), CopyFileWithProgress in its 256-byte chunks (C:\COPY.TXT) or an LZ stage copy
// of E:\DATA.TX_ (C:\LZ.TXT). Drive E: is FIXTURE_DIR, drive C: is MACHINE_DIR/C.
//   engine_speed FIXTURE_DIR MACHINE_DIR arj0..arj4 | copy | lz
#include "install/engine/install_engine.h"
#include "install/engine/lz_copy.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int runJob(install::engine::InstallEngine& engine, const std::string& job, DWORD step) {
  long progress_calls = 0;
  engine.StartProgress([&progress_calls](DWORD) { ++progress_calls; return 0; }, step);
  if (job.size() == 4 && job.starts_with("arj") && job[3] >= '0' && job[3] <= '4')
    return engine.ExtractArchive(std::string("E:\\M") + job[3] + ".ARJ", "DATA.TXT", "C:\\OUT.TXT");
  if (job == "copy") return engine.CopyFileWithProgress("E:\\DATA.TXT", "C:\\COPY.TXT");
  if (job == "lz") return install::engine::LzCopyFile("E:\\DATA.TX_", "C:\\LZ.TXT") ? 0 : 1;
  std::fprintf(stderr, "engine_speed: no job %s\n", job.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: engine_speed FIXTURE_DIR MACHINE_DIR arj0..arj4|copy|lz\n");
    return 2;
  }
  const std::filesystem::path fixtures = argv[1];
  px::MachineConfig config;
  config.directory = argv[2];
  px::machine().reset(config);
  px::setupMachineDrives();
  px::mapDrive('E', fixtures, DRIVE_FIXED);

  install::profile::ProfileReader reader;
  install::engine::InstallEngine engine(reader, "E:\\INSTALL.INI", "E:\\");
  const auto step = static_cast<DWORD>(std::filesystem::file_size(fixtures / "DATA.TXT") / 100);
  const int result = runJob(engine, argv[3], step);
  px::machine().shutdown();
  if (result != 0) std::fprintf(stderr, "engine_speed: %s gave %d\n", argv[3], result);
  return result == 0 ? 0 : 1;
}
