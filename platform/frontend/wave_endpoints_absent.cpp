// A build without MMSYSTEM has no wave devices: the input file is checked, and the person running
// is told that nothing will play into or record from them.
#include "platform/frontend/session.h"
#include "platform/frontend/wave_endpoints.h"
#include "platform/hw/wavfile.h"

namespace px::frontend {

std::string connectWaveOutFile(const std::filesystem::path& file) {
  return "--wave-out: this build has no wave devices yet; nothing will play into " + file.string();
}

std::string connectWaveInFile(const std::filesystem::path& file) {
  try {
    hw::WavFileSource check(file);
  } catch (const std::exception& e) {
    throw SessionError("--wave-in " + file.string() + ": " + e.what());
  }
  return "--wave-in: this build has no wave devices yet; nothing will record from " + file.string();
}

std::string connectHostAudioOut() { return ""; }

std::string connectHostAudioIn() { return ""; }

}  // namespace px::frontend
