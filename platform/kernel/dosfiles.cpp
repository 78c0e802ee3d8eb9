// The C runtime's directory-entry calls: access, mkdir, rmdir, remove, rename, find-first /
// find-next, file attributes, getenv.
#include "platform/kernel/dosfiles.h"

#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/shortnames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace px::dos {

namespace fs = std::filesystem;

namespace {

int failWith(int dosError) {
  errno = errnoForDosError(dosError);
  return -1;
}

int result(int dosError) { return dosError == 0 ? 0 : failWith(dosError); }

// A host time and its DOS date and time.
struct ConvertedTime {
  std::time_t when = 0;
  WORD date = 0;
  WORD time = 0;
  bool valid = false;
};

struct FindState {
  std::vector<std::string> directories;              // search directory ids: host paths
  std::unordered_map<std::string, std::uint32_t> idOf;
  std::map<std::string, std::string> environment;    // what getenv handed out
  std::function<void(std::uint64_t)> observer;       // setFindObserver
  std::uint64_t handedOut = 0;
  ConvertedTime lastTime;                            // the last date and time converted
  shortnames::FcbPattern lastPattern;                // the pattern of the last search
};

FindState& findState() { return machine().state<FindState>(); }

std::uint32_t directoryId(const std::string& dir) {
  auto& s = findState();
  if (const auto known = s.idOf.find(dir); known != s.idOf.end()) return known->second;
  const auto id = static_cast<std::uint32_t>(s.directories.size());
  s.idOf.emplace(dir, id);
  s.directories.push_back(dir);
  return id;
}

// The search state kept in find_t.reserved: bytes 0-17 the search, 18-20 where in the
// listing the entry handed out last stood (a hint: find-next checks it against the name).
constexpr char kMagic = 'P';
constexpr std::uint32_t kNoPosition = 0xFFFFFF;
struct SearchKey {
  std::uint8_t attributes = 0;
  std::uint32_t directory = 0;
  std::array<char, 11> pattern{};
  bool root = false;
};

void store(const SearchKey& key, find_t& f) {
  f.reserved[0] = kMagic;
  f.reserved[1] = static_cast<char>(key.attributes);
  for (int i = 0; i < 4; ++i) f.reserved[2 + i] = static_cast<char>((key.directory >> (8 * i)) & 0xFF);
  std::memcpy(f.reserved + 6, key.pattern.data(), key.pattern.size());
  f.reserved[17] = key.root ? 1 : 0;
}

std::optional<SearchKey> load(const FindState& s, const find_t& f) {
  if (f.reserved[0] != kMagic) return std::nullopt;
  SearchKey key;
  key.attributes = static_cast<std::uint8_t>(f.reserved[1]);
  for (int i = 0; i < 4; ++i) key.directory |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(f.reserved[2 + i])) << (8 * i);
  std::memcpy(key.pattern.data(), f.reserved + 6, key.pattern.size());
  key.root = f.reserved[17] != 0;
  if (key.directory >= s.directories.size()) return std::nullopt;
  return key;
}

void storePosition(std::size_t position, find_t& f) {
  const auto kept = static_cast<std::uint32_t>(std::min<std::size_t>(position, kNoPosition));
  for (int i = 0; i < 3; ++i) f.reserved[18 + i] = static_cast<char>((kept >> (8 * i)) & 0xFF);
}

std::uint32_t loadPosition(const find_t& f) {
  std::uint32_t position = 0;
  for (int i = 0; i < 3; ++i) position |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(f.reserved[18 + i])) << (8 * i);
  return position;
}

// DOS date and time of a host time: local time, clamped to 1980-01-01 .. 2107-12-31 23:59:58.
// The files of one folder mostly share their times, so the last one is remembered.
void dosDateTime(ConvertedTime& last, std::time_t when, WORD& date, WORD& time) {
  if (last.valid && last.when == when) {
    date = last.date;
    time = last.time;
    return;
  }
  std::tm tm{};
  localtime_r(&when, &tm);
  if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
  if (tm.tm_year > 207) tm = std::tm{58, 59, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
  date = static_cast<WORD>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  time = static_cast<WORD>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  last = ConvertedTime{when, date, time, true};
}

unsigned attributesOf(const std::string& host, bool isDirectory, bool hidden) {
  unsigned attributes = isDirectory ? _A_SUBDIR : _A_ARCH;
  if (hidden) attributes |= _A_HIDDEN;
  if (!isDirectory && fileio::isReadOnlyFile(host)) attributes |= _A_RDONLY;
  return attributes;
}

// Where a find-next resumes: after the name it handed out last.
struct ResumePoint {
  int rank;                     // 0 ".", 1 "..", 2 an entry
  std::string_view name;        // in the find record: used before the record is filled again
};

// The search's pattern made ready for matching (the same search asks again and again).
const shortnames::FcbPattern& patternOf(FindState& s, const SearchKey& key) {
  if (!s.lastPattern.is(key.pattern)) s.lastPattern = shortnames::FcbPattern(key.pattern);
  return s.lastPattern;
}

bool wanted(const SearchKey& key, const shortnames::FcbPattern& pattern, const std::array<char, 11>& name,
            unsigned attributes) {
  if ((attributes & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~key.attributes) != 0) return false;
  return pattern.matches(name);
}

void fill(FindState& s, find_t& f, const EntryStatus* st, std::string_view dosName, unsigned attributes) {
  if (st != nullptr && st->readOnly) attributes |= _A_RDONLY;
  f.attrib = static_cast<char>(attributes);
  f.size = (attributes & _A_SUBDIR) || st == nullptr ? 0 : static_cast<DWORD>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st->size), 0xFFFFFFFFu));
  dosDateTime(s.lastTime, st != nullptr ? static_cast<std::time_t>(st->mtime) : 0, f.wr_date, f.wr_time);
  const std::size_t length = std::min(dosName.size(), sizeof f.name - 1);
  std::memcpy(f.name, dosName.data(), length);
  f.name[length] = '\0';
}

// The host path of the folder holding `dir` (a folder below a drive's folder), as
// std::filesystem::path::parent_path gives it.
std::string parentOf(const std::string& dir) {
  const std::size_t slash = dir.rfind('/');
  return slash == std::string::npos ? std::string() : dir.substr(0, slash == 0 ? 1 : slash);
}

// What the host says of the folder listed (rank 0, ".") or of its parent (rank 1, ".."): as
// the folder's watched listing took it, else asked through the listing's open folder when
// there is one, else by path.
bool dotStatus(int rank, int folder, const std::string& dir, EntryStatus& st) {
  const std::string which = rank == 0 ? dir : parentOf(dir);
  if (keptFolderStatus(which, st)) return true;
  if (folder >= 0) return hostEntryStatus(folder, dir, rank == 0 ? "" : "..", st);
  return hostEntryStatus(-1, which, "", st);
}

// "." (rank 0) and ".." (rank 1) of a subdirectory: handed out first when asked for.
unsigned findDots(FindState& s, const SearchKey& key, find_t& f, int folder, const std::string& dir,
                  const ResumePoint* after) {
  static const std::array<char, 11> kDotNames[2] = {shortnames::toFcb("."), shortnames::toFcb("..")};
  for (int rank = after == nullptr ? 0 : after->rank + 1; rank < 2; ++rank) {
    if (!wanted(key, patternOf(s, key), kDotNames[rank], _A_SUBDIR)) continue;
    EntryStatus st;
    const bool known = dotStatus(rank, folder, dir, st);
    fill(s, f, known ? &st : nullptr, rank == 0 ? "." : "..", _A_SUBDIR);
    return 0;
  }
  return doserr::kNoMoreFiles;
}

// Where the entries after `after` begin: after the position the find record remembers when
// the name there is still the one handed out, else found by binary search (the entries are
// sorted by DOS name).
std::vector<DirEntry>::const_iterator resumeAt(const std::vector<DirEntry>& entries, const ResumePoint& after,
                                               std::uint32_t position) {
  if (position < entries.size() && entries[position].dosName.size() == after.name.size() &&
      std::memcmp(entries[position].dosName.data(), after.name.data(), after.name.size()) == 0)
    return entries.begin() + position + 1;
  return std::upper_bound(entries.begin(), entries.end(), after.name,
                          [](std::string_view name, const DirEntry& e) { return name < e.dosName; });
}

// The 8.3 name a pattern without wildcards names ("NAME    EXT" -> "NAME.EXT"), when it is a
// valid one: no other name has its FCB form.
std::optional<std::string> exactName(const std::array<char, 11>& pattern) {
  if (std::find(pattern.begin(), pattern.end(), '?') != pattern.end()) return std::nullopt;
  auto field = [&pattern](std::size_t from, std::size_t width) {
    std::string_view text(pattern.data() + from, width);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  };
  std::string name(field(0, 8));
  if (const std::string_view extension = field(8, 3); !extension.empty()) {
    name += '.';
    name += extension;
  }
  if (!shortnames::isValid83(name)) return std::nullopt;
  return name;
}

// Where a find-first of `key` starts in `entries`: for a pattern without wildcards, at the one
// entry that can match it, found by its name (the entries are sorted by DOS name), or at the
// end when none can; else at the start.
std::vector<DirEntry>::const_iterator firstCandidate(const std::vector<DirEntry>& entries, const SearchKey& key) {
  const auto name = exactName(key.pattern);
  if (!name) return entries.begin();
  const auto it = std::lower_bound(entries.begin(), entries.end(), *name,
                                   [](const DirEntry& e, const std::string& n) { return e.dosName < n; });
  return it != entries.end() && it->fcb == key.pattern ? it : entries.end();
}

// The next wanted entry of `entries` after `after` (nullptr: from the start); only the entry
// handed out is read from the host.
unsigned findIn(FindState& s, const std::vector<DirEntry>& entries, int folder, const SearchKey& key, find_t& f,
                const ResumePoint* after) {
  const std::string& dir = s.directories[key.directory];
  if (!key.root && (after == nullptr || after->rank < 2) && findDots(s, key, f, folder, dir, after) == 0) return 0;
  auto it = after == nullptr || after->rank < 2 ? firstCandidate(entries, key) : resumeAt(entries, *after, loadPosition(f));
  const shortnames::FcbPattern& pattern = patternOf(s, key);
  for (; it != entries.end(); ++it) {
    const unsigned attributes = (it->isDirectory ? _A_SUBDIR : _A_ARCH) | (it->hidden ? _A_HIDDEN : 0u);
    if (!wanted(key, pattern, it->fcb, attributes)) continue;
    EntryStatus st;
    const bool known = entryStatus(*it, folder, dir, st);
    fill(s, f, known ? &st : nullptr, it->dosName, attributes);
    storePosition(static_cast<std::size_t>(it - entries.begin()), f);
    return 0;
  }
  return doserr::kNoMoreFiles;
}

// Splits "C:\DIR\*.TXT" into the directory part ("C:\DIR", "C:\", "C:" or "") and the pattern.
std::pair<std::string, std::string> splitPattern(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    const bool keepSlash = slash == 0 || (slash == 2 && path[1] == ':');
    return {std::string(path.substr(0, keepSlash ? slash + 1 : slash)), std::string(path.substr(slash + 1))};
  }
  if (path.size() >= 2 && path[1] == ':') return {std::string(path.substr(0, 2)), std::string(path.substr(2))};
  return {std::string{}, std::string(path)};
}

}  // namespace

int access(const char* path, int mode) {
  const DosPath p = resolveDosPath(path ? path : "");
  if (p.error != 0) return failWith(p.error);
  if (!p.exists) return failWith(doserr::kFileNotFound);
  if ((mode & 2) != 0) {
    if (int error = fileio::writableDrive(p.drive)) return failWith(error);
    if (!p.isDirectory && fileio::isReadOnlyFile(p.host)) return failWith(doserr::kAccessDenied);
  }
  return 0;
}

int mkdir(const char* path) {
  const DosPath p = resolveDosPath(path ? path : "");
  const int error = fileio::makeDirectory(p);
  if (error == 0) fileio::logCall("mkdir", p.dosPath, 0);
  return result(error);
}

int rmdir(const char* path) {
  const DosPath p = resolveDosPath(path ? path : "");
  const int error = fileio::removeDirectory(p);
  if (error == 0) fileio::logCall("rmdir", p.dosPath, 0);
  return result(error);
}

int remove(const char* path) {
  if (int error = fileio::injected("kernel.file.delete", 0, doserr::kAccessDenied)) return failWith(error);
  const DosPath p = resolveDosPath(path ? path : "");
  const int error = fileio::removeFile(p);
  if (error == 0) fileio::logCall("delete", p.dosPath, 0);
  return result(error);
}

int unlink(const char* path) { return remove(path); }

int rename(const char* from, const char* to) {
  if (int error = fileio::injected("kernel.file.rename", 0, doserr::kAccessDenied)) return failWith(error);
  const DosPath source = resolveDosPath(from ? from : "");
  const DosPath target = resolveDosPath(to ? to : "");
  const int error = fileio::renameEntry(source, target, false);
  if (error == 0 && fileio::logging()) fileio::logCall("rename", source.dosPath + " " + target.dosPath, 0);
  return result(error);
}

namespace {

// Tells the test's observer that a find call handed out an entry.
unsigned observed(FindState& s, unsigned error) {
  if (error == 0 && s.observer) s.observer(++s.handedOut);
  return error;
}

}  // namespace

unsigned _dos_findfirst(const char* path, unsigned attributes, find_t* f) {
  if (f == nullptr || path == nullptr) return doserr::kPathNotFound;
  *f = find_t{};
  auto [directory, pattern] = splitPattern(path);
  if (pattern.empty()) return static_cast<unsigned>(fileio::fail(doserr::kNoMoreFiles));
  const DosPath dir = resolveDosPath(directory);
  if (dir.error != 0) return static_cast<unsigned>(fileio::fail(dir.error));
  if (!dir.exists || !dir.isDirectory) return static_cast<unsigned>(fileio::fail(doserr::kPathNotFound));
  SearchKey key;
  key.attributes = static_cast<std::uint8_t>(attributes);
  key.directory = directoryId(dir.host);
  key.pattern = shortnames::toFcb(pattern);
  key.root = dir.isRoot;
  store(key, *f);
  if (attributes == _A_VOLID) return doserr::kNoMoreFiles;
  int folder = -1;
  const std::vector<DirEntry>* entries = listResolvedDirectory(dir, &folder);
  FindState& s = findState();
  return observed(s, entries ? findIn(s, *entries, folder, key, *f, nullptr) : doserr::kNoMoreFiles);
}

unsigned _dos_findnext(find_t* f) {
  if (f == nullptr) return doserr::kNoMoreFiles;
  FindState& s = findState();
  const auto key = load(s, *f);
  if (!key) return doserr::kNoMoreFiles;
  const std::string_view last(f->name, strnlen(f->name, sizeof f->name));
  const ResumePoint after{last == "." ? 0 : last == ".." ? 1 : 2, last};
  // A find-next walks the listing its find-first took (changes through the file calls show).
  int folder = -1;
  const std::vector<DirEntry>* entries = listDirectory(s.directories[key->directory], false, &folder);
  return observed(s, entries ? findIn(s, *entries, folder, *key, *f, &after) : doserr::kNoMoreFiles);
}

unsigned _dos_getfileattr(const char* path, unsigned* attributes) {
  const DosPath p = resolveDosPath(path ? path : "");
  if (p.error != 0) return static_cast<unsigned>(p.error);
  if (!p.exists) return doserr::kFileNotFound;
  const bool hidden = !p.isRoot && p.hostName().front() == '.';
  if (attributes != nullptr) *attributes = attributesOf(p.host, p.isDirectory, hidden);
  return 0;
}

unsigned _dos_setfileattr(const char* path, unsigned attributes) {
  const DosPath p = resolveDosPath(path ? path : "");
  if (p.error != 0) return static_cast<unsigned>(p.error);
  if (!p.exists) return doserr::kFileNotFound;
  if (int error = fileio::writableDrive(p.drive)) return static_cast<unsigned>(error);
  if (p.isDirectory) return 0;
  return setFileReadOnly(p.dosPath, (attributes & _A_RDONLY) != 0) ? 0 : doserr::kAccessDenied;
}

void setFindObserver(std::function<void(std::uint64_t)> observer) {
  FindState& s = findState();
  s.observer = std::move(observer);
  s.handedOut = 0;
}

const char* getenv(const char* name) {
  if (name == nullptr) return nullptr;
  const auto value = machineEnv(name);
  if (!value) return nullptr;
  std::string& kept = findState().environment[shortnames::upper(name)];
  if (kept != *value) kept = *value;
  return kept.c_str();
}

}  // namespace px::dos
