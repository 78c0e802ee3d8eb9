#include "platform/kernel/hoststamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

namespace px {

namespace {

constexpr std::int64_t kRacyWindow_ns = 50'000'000;

std::int64_t nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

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

bool isRacy(const HostStamp& stamp) {
  const auto now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  return stamp.mtime_ns >= now_ns - kRacyWindow_ns;
}

}  // namespace px
