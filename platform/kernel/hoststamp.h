// What the host says about a file or folder, to tell whether a cached copy of it is still
// good: identity, size and times.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace px {

struct HostStamp {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  bool isDirectory = false;
  bool operator==(const HostStamp&) const = default;
};

std::optional<HostStamp> hostStamp(const std::filesystem::path& path);
// The same of entry `name` of the open folder `folder`.
std::optional<HostStamp> hostStampAt(int folder, const char* name);
// The same of what the host said of a file or folder.
HostStamp hostStampFrom(const struct stat& status);

// Host file times come from a coarse clock: a change made within a short window after the
// stamp's modification time could leave the time as it was. A cache entry taken from such a
// stamp is read again at its next use.
bool isRacy(const HostStamp& stamp);

}  // namespace px
