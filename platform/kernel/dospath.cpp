#include "platform/kernel/dospath.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/aliasrecord.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/folderwatch.h"
#include "platform/kernel/hoststamp.h"
#include "platform/kernel/shortnames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace px {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPath = 127;

// Where a folder is: its entry in the open folder of its parent's listing, when that is at
// hand (the host then looks up one name rather than the whole path), else its path alone.
struct FolderPlace {
  int parent = -1;
  const std::string* name = nullptr;
};

// The stamp of a folder, for a listing (its size is left out: it changes with nothing the
// listing shows), with the folder's whole status in `st`.
std::optional<HostStamp> signatureOf(const std::string& dir, FolderPlace place, struct stat& st) {
  const int asked = place.parent >= 0 ? ::fstatat(place.parent, place.name->c_str(), &st, 0) : ::stat(dir.c_str(), &st);
  if (asked != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  HostStamp stamp = hostStampFrom(st);
  stamp.size = 0;
  return stamp;
}

std::optional<HostStamp> signatureOf(const std::string& dir, FolderPlace place = {}) {
  struct stat st {};
  return signatureOf(dir, place, st);
}

// An open descriptor of a host folder, closed with its owner.
class FolderDescriptor {
 public:
  FolderDescriptor() = default;
  explicit FolderDescriptor(int fd) : fd_(fd) {}
  FolderDescriptor(FolderDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FolderDescriptor& operator=(FolderDescriptor&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FolderDescriptor(const FolderDescriptor&) = delete;
  FolderDescriptor& operator=(const FolderDescriptor&) = delete;
  ~FolderDescriptor() { close(); }

  int get() const { return fd_; }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// One directory as DOS sees it, its entries sorted by DOS name. Lookups by name search
// the sorted entries, so a listing costs its entries and nothing more. The folder stays open
// while its listing is kept: the status of its entries is read relative to it. A watched
// listing is kept until a change to its folder is reported; any other only while the folder's
// stamp (device, inode, times) is unchanged. Either way the descriptor names the folder the
// path names.
struct Listing {
  HostStamp signature;
  bool racy = false;
  int watch = -1;                 // the folder's watch, -1: checked by its stamp
  unsigned stampChecks = 0;       // the uses checked by the stamp since it was read
  EntryStatus self;               // the folder's own status, as asked in statusGeneration
  std::uint64_t selfAskedIn = 0;  // (watched) or in the host call selfCheckedIn (checked by stamp)
  std::uint64_t selfCheckedIn = 0;
  FolderDescriptor folder;
  std::vector<DirEntry> entries;
  // Entries the file calls made since the listing was last handed out whole, by DOS name (no
  // entry of `entries` holds one of their names): put into `entries` in order when it is next
  // handed out, so a folder that grows by one file at a time is not moved up once per file.
  std::map<std::string, DirEntry> added;
  // The DOS name of each entry by its host name, made when first asked for and kept in step
  // with the changes put into `entries` (empty and not made: `byHostNameMade` false).
  mutable std::unordered_map<std::string, std::string> byHostName;
  mutable bool byHostNameMade = false;
  std::list<std::string>::iterator lastUse;  // its place in PathState::recentlyUsed
};

// The uses of a listing checked by its folder's stamp that the folder is watched at: a scan
// uses each folder it passes through twice (one listing for both its passes), a path's
// folders are used at every call.
constexpr unsigned kStampChecksBeforeWatch = 2;

// The listings kept: the most recently used ones, enough for every folder on the longest
// path (127 characters hold at most 63 levels) twice over. A scan of a large tree keeps the
// folders it is in, not every folder it has been through.
constexpr std::size_t kKeptListings = 128;

struct CurrentDirectories {
  bool ready = false;
  char drive = 'C';
  std::array<std::string, 26> directory;  // per drive: "" for the root, else "WINDOWS\SYSTEM"
};

struct PathState {
  std::unordered_map<std::string, Listing> listings;
  std::list<std::string> recentlyUsed;  // listing keys, the most recent first
  Listing* mostRecent = nullptr;        // the listing of recentlyUsed.front(), when known
  // The aliases of directories that have any, kept across re-reads and evictions, and the
  // folders whose record in the machine folder has been read.
  std::unordered_map<std::string, std::map<std::string, std::string>> aliases;
  std::unordered_set<std::string> recordRead;
  AliasRecords records{machine().config().directory};
  CurrentDirectories machineWide{true, 'C', {}};
  std::uint64_t scans = 0;
  FolderWatch watch;
  bool watching = true;  // false: every listing is checked by its folder's stamp
  std::unordered_map<int, std::vector<std::string>> watched;  // watch -> the listings it keeps
  // Counts the changes reported: a status kept before the last one is asked again.
  std::uint64_t statusGeneration = 1;
  // Counts the calls that take in the host's changes and the changes the file calls make: the
  // status of a folder checked by its stamp is good for the rest of the call that asked it.
  std::uint64_t hostCall = 1;

  // The watches end first and the folders close before the notifier does: the host frees
  // what a watch holds a while after it ends, and closing a notifier that still has watches
  // waits for that.
  ~PathState() {
    for (const auto& [id, keys] : watched) watch.unwatch(id);
    mostRecent = nullptr;
    listings.clear();
  }
  PathState() = default;
  PathState(const PathState&) = delete;
  PathState& operator=(const PathState&) = delete;
};

PathState& pathState() { return machine().state<PathState>(); }

CurrentDirectories& currentDirectories() {
  Task* task = scheduler().currentTask();
  if (task == nullptr) return pathState().machineWide;
  auto& dirs = task->data<CurrentDirectories>();
  if (!dirs.ready) dirs = pathState().machineWide;
  return dirs;
}

int driveSlotOf(char letter) { return std::toupper(static_cast<unsigned char>(letter)) - 'A'; }

EntryStatus statusOf(const struct stat& st) {
  return EntryStatus{static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime),
                     S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0};
}

// Whether an entry of the open folder is listed, whether it is a directory, and whether it is
// a link (whose target no watch of the folder follows).
bool readEntry(int folder, const char* name, unsigned char type, bool& isDirectory, bool& isLink) {
  isLink = type == DT_LNK || type == DT_UNKNOWN;
  if (type == DT_UNKNOWN || type == DT_LNK) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      // Links to files are followed; directory links are not (no loops in scans).
      if (::fstatat(folder, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
  }
  isDirectory = type == DT_DIR;
  return type == DT_DIR || type == DT_REG;
}

// Whether an entry's status is kept while its folder's watch reports no change. A folder's
// watch tells of changes to its files but not of what is made or deleted inside a folder in
// it (which moves that folder's time), and a link's target is watched by nothing: the status
// of a folder or a link is asked each time.
bool keepsStatusOf(bool watched, bool isDirectory, bool isLink) { return watched && !isDirectory && !isLink; }

// The open folder's files and directories, read in large blocks, as entries without their DOS
// names (in the order the host gives them).
void readEntries(int folder, std::vector<DirEntry>& entries) {
  alignas(dirent64) std::array<char, 32 * 1024> block;
  for (;;) {
    const ssize_t got = ::getdents64(folder, block.data(), block.size());
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(block.data() + at);
      at += e->d_reclen;
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      bool isDirectory = false;
      bool isLink = false;
      if (!readEntry(folder, e->d_name, e->d_type, isDirectory, isLink)) continue;
      DirEntry& entry = entries.emplace_back();
      entry.hostName.assign(e->d_name, std::strlen(e->d_name));
      entry.hidden = entry.hostName.front() == '.';
      entry.isDirectory = isDirectory;
      entry.isLink = isLink;
    }
  }
}

// Gives the entries their DOS names and FCB forms and sorts them by DOS name, when every host
// name is its own DOS name (shortnames::ownShortName) and no two are equal but for case: what
// shortnames::assignShortNames makes of such a folder, in one pass over each name. False, with
// the entries in their order, when any needs more.
bool takeOwnNames(std::vector<DirEntry>& entries) {
  std::vector<shortnames::OrderKey> keys(entries.size());
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!shortnames::ownShortName(entries[i].hostName, entries[i].dosName, entries[i].fcb)) return false;
    keys[i] = shortnames::orderKey(entries[i].dosName);
    order[i] = i;
  }
  // An 8.3 name has at most 12 bytes and no NUL: its order key tells it from any other.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (std::size_t k = 1; k < order.size(); ++k)
    if (keys[order[k - 1]] == keys[order[k]]) return false;
  std::vector<DirEntry> sorted;
  sorted.reserve(entries.size());
  for (const std::size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
  return true;
}

// Gives the entries their DOS names as shortnames::assignShortNames makes them (`previous`: the
// aliases the folder had) and sorts them by DOS name; `memory` receives the aliases handed out.
void assignNames(std::vector<DirEntry>& entries, const std::map<std::string, std::string>& previous,
                 std::map<std::string, std::string>& memory) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const DirEntry& entry : entries) names.push_back(entry.hostName);
  std::vector<std::size_t> order;  // the names in DOS name order
  std::vector<std::string> dosNames = shortnames::assignShortNames(names, previous, &order);
  std::vector<DirEntry> sorted;
  sorted.reserve(entries.size());
  for (const std::size_t i : order) {
    DirEntry& entry = sorted.emplace_back(std::move(entries[i]));
    // A name that is its host name upper-cased needs no alias to be remembered.
    if (!shortnames::isUpperOf(dosNames[i], entry.hostName)) memory[entry.hostName] = dosNames[i];
    entry.dosName = std::move(dosNames[i]);
    entry.fcb = shortnames::toFcb(entry.dosName);
  }
  entries = std::move(sorted);
}

// The aliases `dir` had: those of this run, else those its record in the machine folder keeps
// (read once a run).
const std::map<std::string, std::string>& rememberedAliases(const std::string& key, const std::string& dir) {
  PathState& s = pathState();
  auto it = s.aliases.find(key);
  if (it == s.aliases.end() && s.recordRead.insert(key).second) {
    auto recorded = s.records.read(dir);
    if (!recorded.empty()) it = s.aliases.emplace(key, std::move(recorded)).first;
  }
  static const std::map<std::string, std::string> kNone;
  return it == s.aliases.end() ? kNone : it->second;
}

// Keeps `memory` as the aliases of `dir`, in this run and, when they changed, in its record.
void rememberAliases(const std::string& key, const std::string& dir, std::map<std::string, std::string> memory) {
  PathState& s = pathState();
  auto it = s.aliases.find(key);
  const bool had = it != s.aliases.end();
  if (had ? it->second == memory : memory.empty()) return;
  s.records.write(dir, memory);
  if (memory.empty()) {
    s.aliases.erase(it);
  } else if (had) {
    it->second = std::move(memory);
  } else {
    s.aliases.emplace(key, std::move(memory));
  }
}

// Reads the open folder into a listing of `dir`, watching it when the host can and its stamp
// cannot tell a change made within the host clock's tick after it (it changed just now).
Listing scan(const std::string& dir, FolderDescriptor folder, const HostStamp& signature) {
  PathState& s = pathState();
  Listing listing;
  listing.signature = signature;
  listing.racy = isRacy(signature);
  listing.folder = std::move(folder);
  ++s.scans;

  std::vector<DirEntry>& entries = listing.entries;
  if (listing.folder.get() >= 0) {
    // Watched before it is read: a change made while it is read is reported.
    listing.watch = s.watching && listing.racy ? s.watch.watch(listing.folder.get()) : -1;
    entries.reserve(64);
    readEntries(listing.folder.get(), entries);
  }
  const std::string& key = dir;
  const std::map<std::string, std::string>& previous = rememberedAliases(key, dir);
  std::map<std::string, std::string> memory;
  if (!takeOwnNames(entries)) assignNames(entries, previous, memory);
  for (DirEntry& entry : entries) entry.keepsStatus = keepsStatusOf(listing.watch >= 0, entry.isDirectory, entry.isLink);
  rememberAliases(key, dir, std::move(memory));
  return listing;
}

void forget(std::unordered_map<std::string, Listing>::iterator it) {
  PathState& s = pathState();
  if (const int watch = it->second.watch; watch >= 0) {
    auto keys = s.watched.find(watch);
    if (keys != s.watched.end()) {
      std::erase(keys->second, it->first);
      if (keys->second.empty()) {
        s.watch.unwatch(watch);
        s.watched.erase(keys);
      }
    }
  }
  if (s.mostRecent == &it->second) s.mostRecent = nullptr;
  s.recentlyUsed.erase(it->second.lastUse);
  s.listings.erase(it);
}

// Watches the kept listing `key` through `watch`, added to its folder after the listing was
// read and before its stamp (and the folder's status `st`) was found unchanged: no change since
// the read was missed, so the listing, the folder's status and the status of its files are
// good until a change is reported.
void adoptWatch(const std::string& key, Listing& listing, int watch, const struct stat& st) {
  PathState& s = pathState();
  listing.watch = watch;
  listing.self = statusOf(st);
  listing.selfAskedIn = s.statusGeneration;
  s.watched[watch].push_back(key);
  for (DirEntry& entry : listing.entries) entry.keepsStatus = keepsStatusOf(true, entry.isDirectory, entry.isLink);
  for (auto& [name, entry] : listing.added) entry.keepsStatus = keepsStatusOf(true, entry.isDirectory, entry.isLink);
}

// A watch added for a listing that is not taken after all (its folder changed), ended unless
// another listing of the same folder holds it.
void dropUnadoptedWatch(int watch) {
  PathState& s = pathState();
  if (watch >= 0 && !s.watched.contains(watch)) s.watch.unwatch(watch);
}

void markUsed(Listing& listing) {
  PathState& s = pathState();
  s.recentlyUsed.splice(s.recentlyUsed.begin(), s.recentlyUsed, listing.lastUse);
  s.mostRecent = &listing;
}

// Keeps `fresh` as the listing of `key`, dropping the least recently used one when the cache
// is full.
Listing& keep(const std::string& key, Listing fresh) {
  PathState& s = pathState();
  if (auto old = s.listings.find(key); old != s.listings.end()) forget(old);
  s.recentlyUsed.push_front(key);
  fresh.lastUse = s.recentlyUsed.begin();
  Listing& kept = s.listings[key] = std::move(fresh);
  if (kept.watch >= 0) s.watched[kept.watch].push_back(key);
  s.mostRecent = &kept;
  while (s.listings.size() > kKeptListings) forget(s.listings.find(s.recentlyUsed.back()));
  return kept;
}

// Drops the listing of `key` and those of every folder below it (their paths may name other
// folders now).
void forgetFrom(const std::string& key) {
  PathState& s = pathState();
  const std::string below = key + "/";
  for (auto it = s.listings.begin(); it != s.listings.end();) {
    auto next = std::next(it);
    if (it->first == key || it->first.starts_with(below)) forget(it);
    it = next;
  }
}

bool byDosName(const DirEntry& a, const DirEntry& b) { return a.dosName < b.dosName; }

// The entry of a listing by its DOS name: in its sorted entries, else among those added since.
const DirEntry* findEntry(const Listing& listing, const std::string& dosName) {
  auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), dosName,
                             [](const DirEntry& e, const std::string& name) { return e.dosName < name; });
  if (it != listing.entries.end() && it->dosName == dosName) return &*it;
  if (listing.added.empty()) return nullptr;
  const auto added = listing.added.find(dosName);
  return added == listing.added.end() ? nullptr : &added->second;
}

// The entry of a listing by its host name, through the listing's index of host names (made
// at the first search, so a listing that is only walked never pays for it).
const DirEntry* findHostEntry(const Listing& listing, const std::string& hostName) {
  if (!listing.byHostNameMade) {
    listing.byHostName.reserve(listing.entries.size() + listing.added.size());
    for (const DirEntry& e : listing.entries) listing.byHostName.emplace(e.hostName, e.dosName);
    for (const auto& [name, e] : listing.added) listing.byHostName.emplace(e.hostName, e.dosName);
    listing.byHostNameMade = true;
  }
  const auto it = listing.byHostName.find(hostName);
  if (it == listing.byHostName.end()) return nullptr;
  const DirEntry* entry = findEntry(listing, it->second);
  return entry != nullptr && entry->hostName == hostName ? entry : nullptr;
}

// Puts an entry into a listing, among those added since it was last handed out whole, and
// into its index.
void insertEntry(Listing& listing, DirEntry entry) {
  if (listing.byHostNameMade) listing.byHostName.emplace(entry.hostName, entry.dosName);
  std::string name = entry.dosName;
  listing.added.emplace(std::move(name), std::move(entry));
}

// Takes an entry out of a listing and its index.
void eraseEntry(Listing& listing, const DirEntry& entry) {
  if (listing.byHostNameMade) listing.byHostName.erase(entry.hostName);
  const std::less<const DirEntry*> before;
  const DirEntry* first = listing.entries.data();
  if (!before(&entry, first) && before(&entry, first + listing.entries.size())) {
    listing.entries.erase(listing.entries.begin() + (&entry - first));
  } else {
    listing.added.erase(entry.dosName);
  }
}

// Puts the entries added since the listing was last handed out whole into its sorted entries.
// Only the entries from the first added one's place on are merged.
std::vector<DirEntry>& entriesInOrder(Listing& listing) {
  if (listing.added.empty()) return listing.entries;
  std::vector<DirEntry>& entries = listing.entries;
  const std::size_t had = entries.size();
  entries.reserve(had + listing.added.size());
  for (auto& [name, entry] : listing.added) entries.push_back(std::move(entry));
  listing.added.clear();
  const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(had);
  std::inplace_merge(std::upper_bound(entries.begin(), middle, *middle, byDosName), middle, entries.end(), byDosName);
  return entries;
}

// A reported change to a listing's folder: one the listing already shows (made through the
// file calls) leaves it; any other drops it, with the listings below a folder entry that
// came or went.
void apply(const std::string& key, const FolderChange& change) {
  PathState& s = pathState();
  auto it = s.listings.find(key);
  if (it == s.listings.end()) return;
  switch (change.kind) {
    case FolderChange::Kind::EntryChanged:
      return;
    case FolderChange::Kind::EntryAdded:
    case FolderChange::Kind::EntryRemoved: {
      const DirEntry* entry = findHostEntry(it->second, std::string(change.name));
      const bool shown = change.kind == FolderChange::Kind::EntryAdded
                             ? entry != nullptr && entry->isDirectory == change.isDirectory
                             : entry == nullptr;
      if (shown) return;
      forget(it);
      if (change.isDirectory) forgetFrom(key + "/" + std::string(change.name));
      return;
    }
    case FolderChange::Kind::FolderGone:
    case FolderChange::Kind::Overflow:
      forgetFrom(key);
      return;
  }
}

// Takes in the changes the host reported since the last call.
void followHostChanges() {
  PathState& s = pathState();
  ++s.hostCall;
  if (s.watched.empty()) return;
  s.watch.collect([&s](const FolderChange& change) {
    if (change.kind == FolderChange::Kind::Overflow) {
      invalidateDirectoryCache();
      return;
    }
    const auto keys = s.watched.find(change.watch);
    if (keys == s.watched.end()) return;  // a watch already ended
    ++s.statusGeneration;
    for (const std::string& key : std::vector<std::string>(keys->second)) apply(key, change);
  });
}

// The folder of `dir` (at `place` when given) opened for reading its entries.
FolderDescriptor openFolder(const std::string& dir, FolderPlace place) {
  constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  return FolderDescriptor(place.parent >= 0 ? ::openat(place.parent, place.name->c_str(), kFolderFlags)
                                            : ::open(dir.c_str(), kFolderFlags));
}

// The listing of the host folder `dir` (named as the listings are keyed: the drive's folder,
// then '/' and a host name for each folder below it).
Listing* listingOf(const std::string& dir, FolderPlace place = {}) {
  auto& listings = pathState().listings;
  const std::string& key = dir;
  auto it = listings.find(key);
  if (it != listings.end() && it->second.watch >= 0) {  // no change reported
    markUsed(it->second);
    return &it->second;
  }
  if (it != listings.end()) {
    Listing& listing = it->second;
    PathState& s = pathState();
    // A folder used again and again is watched (tried once per reading, so a host out of watches
    // is not asked at every use), the watch added before its stamp is asked.
    const bool watchNow = s.watching && listing.folder.get() >= 0 && ++listing.stampChecks == kStampChecksBeforeWatch;
    const int watch = watchNow ? s.watch.watch(listing.folder.get()) : -1;
    struct stat st {};
    const auto signature = signatureOf(dir, place, st);
    if (signature && listing.signature == *signature && !listing.racy) {
      listing.self = statusOf(st);
      listing.selfCheckedIn = s.hostCall;
      if (watch >= 0) adoptWatch(key, listing, watch, st);
      markUsed(listing);
      return &listing;
    }
    dropUnadoptedWatch(watch);
    // The folder changed: a folder below it may be another one now, and a watched listing
    // of the one it was hears nothing of that.
    forgetFrom(key);
    it = listings.end();
    if (!signature) return nullptr;
  }
  FolderDescriptor folder = openFolder(dir, place);
  struct stat st {};
  std::optional<HostStamp> signature;
  if (folder.get() >= 0 && ::fstat(folder.get(), &st) == 0) {
    signature = hostStampFrom(st);
    signature->size = 0;
  } else {
    folder = FolderDescriptor();
    signature = signatureOf(dir, place);  // a folder that cannot be read lists nothing
  }
  if (!signature) {
    if (it != listings.end()) forget(it);
    return nullptr;
  }
  Listing& kept = keep(key, scan(dir, std::move(folder), *signature));
  if (kept.folder.get() >= 0) {
    kept.self = statusOf(st);
    kept.selfAskedIn = pathState().statusGeneration;
    kept.selfCheckedIn = pathState().hostCall;
  }
  return &kept;
}

// Makes `dir` the host path of its entry `name`, as fs::path's `/` makes it.
void appendHostChild(std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += name;
}

// The host path of entry `name` of the folder `dir`.
std::string hostChild(const std::string& dir, const std::string& name) {
  std::string child;
  child.reserve(dir.size() + 1 + name.size());
  child = dir;
  appendHostChild(child, name);
  return child;
}

// Appends the components of `path` (split at '\\' and '/') to `parts`, applying "." and "..";
// false when ".." would climb above the root. The components are views into `path`.
bool appendComponents(std::string_view path, std::vector<std::string_view>& parts) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return true;
}

std::string joinDos(char drive, const std::vector<std::string>& names) {
  std::string path{drive, ':', '\\'};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path += '\\';
    path += names[i];
  }
  return path;
}

}  // namespace

int errnoForDosError(int dosError) {
  switch (dosError) {
    case doserr::kFileNotFound:
    case doserr::kPathNotFound:
    case doserr::kInvalidDrive:
    case doserr::kNoMoreFiles: return ENOENT;
    case doserr::kTooManyOpenFiles: return EMFILE;
    case doserr::kInvalidHandle: return EBADF;
    case doserr::kNotSameDevice: return EXDEV;
    case doserr::kFileExists: return EEXIST;
    default: return EACCES;
  }
}

DosPath resolveDosPath(std::string_view path) {
  followHostChanges();
  DosPath r;
  std::string_view rest = path;
  char letter = currentDriveLetter();
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    rest.remove_prefix(2);
  }
  r.drive = letter;
  const Drive* drive = findDrive(letter);
  if (drive == nullptr) {
    r.error = doserr::kInvalidDrive;
    return r;
  }
  if (!drive->media) {
    r.error = doserr::kNotReady;
    return r;
  }
  if (path.size() > kMaxPath || path.find('\0') != std::string_view::npos) {
    r.error = doserr::kPathNotFound;
    return r;
  }
  std::vector<std::string_view> parts;
  parts.reserve(16);
  const bool relative = rest.empty() || (rest.front() != '\\' && rest.front() != '/');
  if ((relative && !appendComponents(currentDirectories().directory[static_cast<std::size_t>(letter - 'A')], parts)) ||
      !appendComponents(rest, parts)) {
    r.error = doserr::kPathNotFound;
    return r;
  }

  std::string host;
  host.reserve(drive->folder.native().size() + path.size() + 16);
  host = drive->folder.native();
  std::string dosPath;  // the canonical path so far
  dosPath.reserve(path.size() + 3);
  dosPath = {letter, ':', '\\'};
  FolderPlace place;  // of `host` in its parent's listing
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto name = shortnames::truncate83(parts[i]);
    const Listing* listing = listingOf(host, place);
    const DirEntry* entry = (name && listing) ? findEntry(*listing, *name) : nullptr;
    if (entry == nullptr || !entry->isDirectory) {
      r.error = doserr::kPathNotFound;
      return r;
    }
    appendHostChild(host, entry->hostName);
    if (i > 0) dosPath += '\\';
    dosPath += entry->dosName;
    place = FolderPlace{listing->folder.get(), &entry->hostName};
  }
  if (parts.empty()) {
    r.isRoot = true;
    r.exists = r.isDirectory = listingOf(host) != nullptr;
    if (!r.exists) r.error = doserr::kPathNotFound;
    r.host = host;
    r.hostDirectory = std::move(host);
    r.dosPath = std::move(dosPath);
    return r;
  }
  const Listing* listing = listingOf(host, place);
  if (listing == nullptr) {
    r.hostDirectory = std::move(host);
    r.error = doserr::kPathNotFound;
    return r;
  }
  const auto name = shortnames::truncate83(parts.back());
  r.validName = name.has_value();
  r.name = name ? *name : shortnames::upper(parts.back());  // upper-cased only when not a short name
  if (const DirEntry* entry = name ? findEntry(*listing, *name) : nullptr) {
    r.exists = true;
    r.isDirectory = entry->isDirectory;
    r.host = hostChild(host, entry->hostName);
  } else {
    r.host = hostChild(host, r.name);
  }
  r.hostDirectory = std::move(host);
  if (parts.size() > 1) dosPath += '\\';
  dosPath += r.name;
  r.dosPath = std::move(dosPath);
  if (r.dosPath.size() > kMaxPath) r.error = doserr::kPathNotFound;
  return r;
}

std::optional<std::string> hostToDosPath(const fs::path& host) {
  followHostChanges();
  const fs::path target = host.lexically_normal();
  for (char letter : mappedDrives()) {
    const Drive* drive = findDrive(letter);
    const fs::path relative = target.lexically_relative(drive->folder.lexically_normal());
    if (relative.empty() || *relative.begin() == "..") continue;
    fs::path dir = drive->folder;
    std::vector<std::string> names;
    std::vector<fs::path> parts(relative.begin(), relative.end());
    if (parts.size() == 1 && parts[0] == ".") parts.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Listing* listing = listingOf(dir.native());
      const DirEntry* entry = listing == nullptr ? nullptr : findHostEntry(*listing, parts[i].string());
      if (entry == nullptr) {
        if (i + 1 < parts.size()) return std::nullopt;
        auto name = shortnames::truncate83(parts[i].string());
        if (!name) return std::nullopt;
        names.push_back(*name);
        break;
      }
      names.push_back(entry->dosName);
      dir /= parts[i];
    }
    return joinDos(letter, names);
  }
  return std::nullopt;
}

const std::vector<DirEntry>* listDirectory(const std::string& hostDirectory, bool revalidate, int* folder) {
  if (revalidate) followHostChanges();
  Listing* listing = nullptr;
  PathState& s = pathState();
  if (!revalidate && s.mostRecent != nullptr && s.recentlyUsed.front() == hostDirectory) {
    listing = s.mostRecent;  // a find-next in the folder of the last search
  } else if (!revalidate) {
    auto it = s.listings.find(hostDirectory);
    if (it != s.listings.end()) {
      markUsed(it->second);
      listing = &it->second;
    }
  }
  if (listing == nullptr) listing = listingOf(hostDirectory);
  if (folder != nullptr) *folder = listing ? listing->folder.get() : -1;
  return listing ? &entriesInOrder(*listing) : nullptr;
}

const std::vector<DirEntry>* listResolvedDirectory(const DosPath& directory, int* folder) {
  // The resolution has just taken in the host's changes.
  PathState& s = pathState();
  Listing* listing = nullptr;
  if (!directory.isRoot && s.mostRecent != nullptr && s.recentlyUsed.front() == directory.hostDirectory) {
    const std::string name = directory.hostName();
    listing = listingOf(directory.host, FolderPlace{s.mostRecent->folder.get(), &name});
  } else {
    listing = listingOf(directory.host);
  }
  if (folder != nullptr) *folder = listing ? listing->folder.get() : -1;
  return listing ? &entriesInOrder(*listing) : nullptr;
}

void invalidateDirectory(const fs::path& hostDirectory) {
  auto& listings = pathState().listings;
  if (auto it = listings.find(hostDirectory.native()); it != listings.end()) forget(it);
}

void invalidateDirectoryCache() {
  PathState& s = pathState();
  for (const auto& [watch, keys] : s.watched) s.watch.unwatch(watch);
  s.watched.clear();
  ++s.statusGeneration;
  ++s.hostCall;
  s.mostRecent = nullptr;
  s.listings.clear();
  s.recentlyUsed.clear();
}

std::uint64_t directoryScans() { return pathState().scans; }

void watchHostFolders(bool on) {
  invalidateDirectoryCache();
  pathState().watching = on;
}

namespace {

// A listing's entry that the file calls made: its DOS name is its host name (an 8.3 name
// no other entry holds).
DirEntry madeEntry(const std::string& hostName, bool isDirectory, bool watched) {
  DirEntry entry;
  entry.hostName = hostName;
  entry.dosName = hostName;
  entry.isDirectory = isDirectory;
  entry.hidden = hostName.front() == '.';
  entry.keepsStatus = keepsStatusOf(watched, isDirectory, false);
  entry.fcb = shortnames::toFcb(hostName);
  return entry;
}

}  // namespace

bool hostEntryStatus(int folder, const std::string& path, const char* entry, EntryStatus& status) {
  struct stat st {};
  const bool known = folder >= 0 ? (entry[0] == '\0' ? ::fstat(folder, &st) : ::fstatat(folder, entry, &st, 0)) == 0
                                 : ::stat((entry[0] == '\0' ? path : hostChild(path, entry)).c_str(), &st) == 0;
  if (known) status = statusOf(st);
  return known;
}

bool keptFolderStatus(const std::string& hostDirectory, EntryStatus& status) {
  const PathState& s = pathState();
  const auto it = s.listings.find(hostDirectory);
  if (it == s.listings.end()) return false;
  const Listing& listing = it->second;
  if (listing.watch >= 0 ? listing.selfAskedIn != s.statusGeneration : listing.selfCheckedIn != s.hostCall) return false;
  status = it->second.self;
  return true;
}

bool entryStatus(const DirEntry& entry, int folder, const std::string& hostDirectory, EntryStatus& status) {
  const std::uint64_t now = entry.keepsStatus ? pathState().statusGeneration : 0;
  if (entry.keepsStatus && entry.statusAskedIn == now) {
    status = entry.status;
    return true;
  }
  if (!hostEntryStatus(folder, hostDirectory, entry.hostName.c_str(), status)) return false;
  if (entry.keepsStatus) {
    entry.status = status;
    entry.statusAskedIn = now;
  }
  return true;
}

void noteEntryChanging(const std::string& hostDirectory) {
  PathState& s = pathState();
  ++s.hostCall;
  auto it = s.listings.find(hostDirectory);
  if (it == s.listings.end() || it->second.watch >= 0 || !s.watching) return;
  Listing& listing = it->second;
  const int watch = listing.folder.get() >= 0 ? s.watch.watch(listing.folder.get()) : -1;
  struct stat st {};
  const auto signature = watch >= 0 ? signatureOf(it->first, {}, st) : std::nullopt;
  if (signature && listing.signature == *signature && !listing.racy) {
    adoptWatch(it->first, listing, watch, st);
    return;
  }
  dropUnadoptedWatch(watch);
  forget(it);
}

void noteEntryAdded(const std::string& hostDirectory, const std::string& hostName, bool isDirectory) {
  PathState& s = pathState();
  ++s.statusGeneration;
  ++s.hostCall;
  auto it = s.listings.find(hostDirectory);
  if (it == s.listings.end()) return;
  Listing& listing = it->second;
  std::string own = shortnames::upper(hostName);
  if (listing.watch < 0 || own != hostName || !shortnames::isValid83(own) || shortnames::hasUtf8Characters(hostName) ||
      findEntry(listing, own) != nullptr || findHostEntry(listing, hostName) != nullptr) {
    forget(it);
    return;
  }
  insertEntry(listing, madeEntry(hostName, isDirectory, true));
}

void noteEntryRemoved(const std::string& hostDirectory, const std::string& hostName, bool isDirectory) {
  PathState& s = pathState();
  ++s.statusGeneration;
  ++s.hostCall;
  const std::string& key = hostDirectory;
  if (isDirectory) forgetFrom(hostChild(hostDirectory, hostName));
  auto it = s.listings.find(key);
  if (it != s.listings.end()) {
    Listing& listing = it->second;
    const DirEntry* entry = listing.watch >= 0 ? findHostEntry(listing, hostName) : nullptr;
    if (entry == nullptr) {
      forget(it);
    } else {
      eraseEntry(listing, *entry);
    }
  }
  // The name's alias is free again.
  if (auto aliases = s.aliases.find(key); aliases != s.aliases.end() && aliases->second.count(hostName) != 0) {
    auto memory = aliases->second;
    memory.erase(hostName);
    rememberAliases(key, hostDirectory, std::move(memory));
  }
}

char currentDriveLetter() { return currentDirectories().drive; }

bool setCurrentDrive(char letter) {
  if (findDrive(letter) == nullptr) return false;
  currentDirectories().drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return true;
}

std::string currentDirectory(char letter) {
  if (letter == 0) letter = currentDriveLetter();
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (findDrive(letter) == nullptr) return {};
  return std::string{letter, ':', '\\'} + currentDirectories().directory[static_cast<std::size_t>(driveSlotOf(letter))];
}

int changeDirectory(std::string_view path) {
  const DosPath p = resolveDosPath(path);
  if (p.error != 0) return p.error;
  if (!p.exists || !p.isDirectory) return doserr::kPathNotFound;
  currentDirectories().directory[static_cast<std::size_t>(p.drive - 'A')] = p.dosPath.substr(3);
  return 0;
}

void inheritDirectories(Task& from, Task& to) {
  auto& source = from.data<CurrentDirectories>();
  if (!source.ready) source = pathState().machineWide;
  to.data<CurrentDirectories>() = source;
}

UINT copyDirectoryTo(const std::string& text, LPSTR buffer, UINT size) {
  const auto needed = static_cast<UINT>(text.size() + 1);
  if (buffer == nullptr || size < needed) return needed;
  std::memcpy(buffer, text.c_str(), needed);
  return static_cast<UINT>(text.size());
}

}  // namespace px

namespace px::dos {

namespace {

char* copyOut(const std::string& text, char* buffer, int size) {
  if (text.empty()) {
    errno = EACCES;
    return nullptr;
  }
  const auto needed = text.size() + 1;
  if (buffer == nullptr) {
    buffer = static_cast<char*>(std::malloc(std::max<std::size_t>(needed, size > 0 ? static_cast<std::size_t>(size) : 0)));
    if (buffer == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (size < 0 || static_cast<std::size_t>(size) < needed) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, text.c_str(), needed);
  return buffer;
}

}  // namespace

int _getdrive() { return currentDriveLetter() - 'A' + 1; }

int _chdrive(int drive) {
  if (drive < 1 || drive > 26) return -1;
  return setCurrentDrive(static_cast<char>('A' + drive - 1)) ? 0 : -1;
}

char* getcwd(char* buffer, int size) { return copyOut(currentDirectory(), buffer, size); }

char* _getdcwd(int drive, char* buffer, int size) {
  if (drive < 0 || drive > 26) {
    errno = EACCES;
    return nullptr;
  }
  return copyOut(currentDirectory(drive == 0 ? 0 : static_cast<char>('A' + drive - 1)), buffer, size);
}

int chdir(const char* path) {
  const int error = path ? changeDirectory(path) : doserr::kPathNotFound;
  if (error == 0) return 0;
  errno = ENOENT;
  return -1;
}

}  // namespace px::dos

BOOL pxSameFile(LPCSTR pathA, LPCSTR pathB) {
  if (pathA == nullptr || pathB == nullptr) return FALSE;
  const px::DosPath a = px::resolveDosPath(pathA);
  const px::DosPath b = px::resolveDosPath(pathB);
  if (a.error != 0 || b.error != 0 || !a.exists || !b.exists) return FALSE;
  struct stat sa {}, sb {};
  if (::stat(a.host.c_str(), &sa) != 0 || ::stat(b.host.c_str(), &sb) != 0) return FALSE;
  return (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) ? TRUE : FALSE;
}
