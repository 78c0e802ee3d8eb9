#include "platform/frontend/alsa_quiet.h"

#include <string>

namespace px::frontend {

namespace {

// The run-time name of ALSA's library, as SDL loads it.
constexpr const char* kAlsaFile = "libasound.so.2";

void keepAlsaErrorsQuiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QuietAlsa::QuietAlsa() {
  std::string why;  // a host without ALSA has nothing to quieten
  library_ = SharedLibrary::open(kAlsaFile, why);
  if (!library_ || !library_->take(setHandler_, "snd_lib_error_set_handler", why)) return;
  setHandler_(&keepAlsaErrorsQuiet);
}

QuietAlsa::~QuietAlsa() {
  if (setHandler_) setHandler_(nullptr);
}

}  // namespace px::frontend
