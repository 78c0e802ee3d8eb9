// The wave devices of MMSYSTEM play into and record from the session's WAV files.
#include "platform/frontend/sdl_audio.h"
#include "platform/frontend/session.h"
#include "platform/frontend/wave_endpoints.h"
#include "platform/hw/wavfile.h"
#include "platform/mmsystem/wave.h"

#include <memory>

namespace px::frontend {

// Any exception while constructing the sink is rethrown as SessionError naming the option and the
// path, which stops the session. Success returns no warning.
std::string connectWaveOutFile(const std::filesystem::path& file) {
  try {
    mm::setWaveOutSink(std::make_unique<hw::WavFileSink>(file));
  } catch (const std::exception& e) {
    throw SessionError("--wave-out " + file.string() + ": " + e.what());
  }
  return "";
}

std::string connectWaveInFile(const std::filesystem::path& file) {
  try {
    mm::setWaveInSource(std::make_unique<hw::WavFileSource>(file));
  } catch (const std::exception& e) {
    throw SessionError("--wave-in " + file.string() + ": " + e.what());
  }
  return "";
}

// Unlike the file connections, a failure here is not thrown: the exception's text comes back as a
// warning and the session carries on.
std::string connectHostAudioIn() {
  try {
    mm::setWaveInSource(std::make_unique<SdlCaptureSource>());
  } catch (const std::exception& e) {
    return std::string(e.what()) + "; wave input is silent";
  }
  return "";
}

// As with input, a failure to build the host sink becomes a returned warning instead of an
// exception.
std::string connectHostAudioOut() {
  try {
    mm::setWaveOutSink(std::make_unique<SdlAudioSink>());
  } catch (const std::exception& e) {
    return std::string(e.what()) + "; wave output is silent";
  }
  return "";
}

}  // namespace px::frontend
