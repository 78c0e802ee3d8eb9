// ALSA's library prints its own complaints on stderr ("ALSA lib confmisc.c:855:(parse_card)
// cannot find card '0'", eight of them on a machine without a sound card) while SDL's ALSA
// driver looks for a device. While a QuietAlsa lives, the library keeps them to itself, so the
// front end's one line about the missing device is all a person sees. The library (libasound,
// the one SDL loads) is only looked at, never made to load where it is not installed.
#pragma once

#include "platform/core/shared_library.h"

#include <memory>

namespace px::frontend {

class QuietAlsa {
 public:
  QuietAlsa();
  ~QuietAlsa();
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  // ALSA's error handler type and the call that sets it, as its own header declares them; a
  // null handler puts back the library's own, which prints.
  using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
  using SetErrorHandler = int (*)(ErrorHandler handler);

  std::unique_ptr<SharedLibrary> library_;
  SetErrorHandler setHandler_ = nullptr;
};

}  // namespace px::frontend
