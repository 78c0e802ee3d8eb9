#include "platform/kernel/folderwatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace px {

namespace {

// What a folder's watch is told: entries made, deleted, moved in or out, written or changed
// in their times or mode, and the end of the folder itself.
constexpr std::uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The most one reported change takes: its record and the longest name with its end.
constexpr std::size_t kLongestChange = sizeof(inotify_event) + NAME_MAX + 1;

FolderChange::Kind kindOf(std::uint32_t mask) {
  if (mask & IN_Q_OVERFLOW) return FolderChange::Kind::Overflow;
  if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) return FolderChange::Kind::FolderGone;
  if (mask & (IN_CREATE | IN_MOVED_TO)) return FolderChange::Kind::EntryAdded;
  if (mask & (IN_DELETE | IN_MOVED_FROM)) return FolderChange::Kind::EntryRemoved;
  return FolderChange::Kind::EntryChanged;
}

}  // namespace

FolderWatch::FolderWatch() : notifier_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
  if (notifier_ >= 0) ::close(notifier_);
}

int FolderWatch::watch(int folder) {
  if (notifier_ < 0 || folder < 0) return -1;
  // The descriptor's entry in /proc names the open folder itself, not whatever its path
  // names by now.
  std::array<char, 40> self{};
  std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", folder);
  const int id = ::inotify_add_watch(notifier_, self.data(), kWatchedChanges);
  return id >= 0 ? id : -1;
}

void FolderWatch::unwatch(int id) {
  if (notifier_ >= 0 && id >= 0) ::inotify_rm_watch(notifier_, id);
}

void FolderWatch::collect(const std::function<void(const FolderChange&)>& onChange) {
  if (notifier_ < 0) return;
  alignas(inotify_event) std::array<char, 16 * 1024> block;
  for (bool more = true; more;) {
    const ssize_t got = ::read(notifier_, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // EAGAIN: nothing more has happened
    // The host hands out every change it holds that fits: a block with room left for the
    // longest change held them all.
    more = static_cast<std::size_t>(got) > block.size() - kLongestChange;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(block.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      FolderChange change;
      change.kind = kindOf(e->mask);
      change.watch = e->wd;
      change.name = e->len > 0 ? std::string_view(e->name, ::strnlen(e->name, e->len)) : std::string_view{};
      change.isDirectory = (e->mask & IN_ISDIR) != 0;
      onChange(change);
    }
  }
}

}  // namespace px
