#include "platform/kernel/hoststamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace px {

namespace {

std::int64_t nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// Host file times are taken from the kernel's coarse clock, which moves once a tick; a
// change within the tick of a stamp leaves that stamp as it was. Two ticks cover it.
std::int64_t racyWindow_ns() {
  static const std::int64_t window = [] {
    timespec tick{};
    if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) return std::int64_t{50'000'000};
    return std::max<std::int64_t>(2 * nanoseconds(tick), 1'000'000);
  }();
  return window;
}

HostStamp stampOf(const struct stat& st) {
  return HostStamp{st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim),
                   nanoseconds(st.st_ctim), S_ISDIR(st.st_mode)};
}

}  // namespace

std::optional<HostStamp> hostStamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

std::optional<HostStamp> hostStampAt(int folder, const char* name) {
  struct stat st {};
  if (::fstatat(folder, name, &st, 0) != 0) return std::nullopt;
  return stampOf(st);
}

HostStamp hostStampFrom(const struct stat& status) { return stampOf(status); }

bool isRacy(const HostStamp& stamp) {
  const auto now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  return stamp.mtime_ns >= now_ns - racyWindow_ns();
}

}  // namespace px
