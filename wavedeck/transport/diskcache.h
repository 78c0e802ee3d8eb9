// Switching the disk cache's write caching off while a wave streams from or to a file, and
// back to what it was afterwards.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// `on` 0 switches caching off, any other value switches it back. Answers non-zero when a
// cache was found.
int SetDiskWriteCache(LPCSTR path, int on);

}  // namespace wavedeck
