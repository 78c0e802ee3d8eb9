// Host folders whose changes the host reports as they happen (Linux inotify): a listing of a
// watched folder stays good until a change to it is reported, so using it asks the host
// nothing. Where the host gives no such reports (no notifier, its limits reached), works()
// is false and every watch() answers -1: callers then check the folder's stamp themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace px {

// One reported change of a watched folder.
struct FolderChange {
  enum class Kind {
    EntryAdded,     // a name appeared (made, or moved in)
    EntryRemoved,   // a name went (deleted, or moved out)
    EntryChanged,   // an entry's content, size, times or mode changed
    FolderGone,     // the folder itself was deleted, moved or unmounted: the watch ended
    Overflow,       // changes were lost: nothing watched can be trusted
  };
  Kind kind = Kind::EntryChanged;
  int watch = -1;               // the watch it came from (-1 with Overflow)
  std::string_view name;        // the entry's host name ("" for the folder itself)
  bool isDirectory = false;     // the entry is a folder
};

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool works() const { return notifier_ >= 0; }
  // Watches the open folder `folder` (the very folder the descriptor names, wherever it
  // is): the watch's id, or -1. Two descriptors of one folder get the same id.
  int watch(int folder);
  void unwatch(int id);
  // Hands every change reported since the last call to `onChange`, in the order they
  // happened. One host call when nothing changed.
  void collect(const std::function<void(const FolderChange&)>& onChange);

 private:
  int notifier_ = -1;
};

}  // namespace px
