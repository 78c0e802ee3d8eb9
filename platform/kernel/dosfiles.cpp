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
  std::vector<fs::path> directories;                 // search directory ids
  std::unordered_map<std::string, std::uint32_t> idOf;
  std::map<std::string, std::string> environment;    // what getenv handed out
  std::function<void(std::uint64_t)> observer;       // setFindObserver
  std::uint64_t handedOut = 0;
  ConvertedTime lastTime;                            // the last date and time converted
};

FindState& findState() { return machine().state<FindState>(); }

std::uint32_t directoryId(const fs::path& dir) {
  auto& s = findState();
  auto [it, added] = s.idOf.emplace(dir.string(), static_cast<std::uint32_t>(s.directories.size()));
  if (added) s.directories.push_back(dir);
  return it->second;
}

// The search state kept in find_t.reserved.
constexpr char kMagic = 'P';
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

std::optional<SearchKey> load(const find_t& f) {
  if (f.reserved[0] != kMagic) return std::nullopt;
  SearchKey key;
  key.attributes = static_cast<std::uint8_t>(f.reserved[1]);
  for (int i = 0; i < 4; ++i) key.directory |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(f.reserved[2 + i])) << (8 * i);
  std::memcpy(key.pattern.data(), f.reserved + 6, key.pattern.size());
  key.root = f.reserved[17] != 0;
  if (key.directory >= findState().directories.size()) return std::nullopt;
  return key;
}

// DOS date and time of a host time: local time, clamped to 1980-01-01 .. 2107-12-31 23:59:58.
// The files of one folder mostly share their times, so the last one is remembered.
void dosDateTime(std::time_t when, WORD& date, WORD& time) {
  ConvertedTime& last = findState().lastTime;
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

unsigned attributesOf(const fs::path& host, bool isDirectory, bool hidden) {
  unsigned attributes = isDirectory ? _A_SUBDIR : _A_ARCH;
  if (hidden) attributes |= _A_HIDDEN;
  if (!isDirectory && fileio::isReadOnlyFile(host)) attributes |= _A_RDONLY;
  return attributes;
}

// Where a find-next resumes: after the name it handed out last.
struct ResumePoint {
  int rank;                     // 0 ".", 1 "..", 2 an entry
  std::string name;
};

bool wanted(const SearchKey& key, std::string_view dosName, unsigned attributes) {
  if ((attributes & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~key.attributes) != 0) return false;
  const auto name = shortnames::toFcb(dosName);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (key.pattern[i] != '?' && key.pattern[i] != name[i]) return false;
  }
  return true;
}

// What the host says of an entry now: by its name in the listed folder, or by its path when
// the folder is not open. Never kept: a listing read again reports what the file is now.
bool hostStatus(int folder, const fs::path& dir, const std::string& hostName, struct stat& st) {
  if (folder >= 0) return ::fstatat(folder, hostName.c_str(), &st, 0) == 0;
  return ::stat((dir / hostName).c_str(), &st) == 0;
}

void fill(find_t& f, const struct stat* st, std::string_view dosName, unsigned attributes) {
  if (st != nullptr && S_ISREG(st->st_mode) && (st->st_mode & S_IWUSR) == 0) attributes |= _A_RDONLY;
  f.attrib = static_cast<char>(attributes);
  f.size = (attributes & _A_SUBDIR) || st == nullptr ? 0 : static_cast<DWORD>(std::min<std::uint64_t>(st->st_size, 0xFFFFFFFFu));
  dosDateTime(st != nullptr ? st->st_mtime : 0, f.wr_date, f.wr_time);
  const std::size_t length = std::min(dosName.size(), sizeof f.name - 1);
  std::memcpy(f.name, dosName.data(), length);
  f.name[length] = '\0';
}

// "." (rank 0) and ".." (rank 1) of a subdirectory: handed out first when asked for.
unsigned findDots(const SearchKey& key, find_t& f, const fs::path& dir, const ResumePoint* after) {
  for (int rank = after == nullptr ? 0 : after->rank + 1; rank < 2; ++rank) {
    const std::string_view name = rank == 0 ? "." : "..";
    if (!wanted(key, name, _A_SUBDIR)) continue;
    struct stat st {};
    const bool known = ::stat((rank == 0 ? dir : dir.parent_path()).c_str(), &st) == 0;
    fill(f, known ? &st : nullptr, name, _A_SUBDIR);
    return 0;
  }
  return doserr::kNoMoreFiles;
}

// The next wanted entry after `after` (nullptr: from the start). Entries are sorted by DOS
// name, so the search resumes by binary search; only the entry handed out is read from the
// host.
unsigned findFrom(const SearchKey& key, find_t& f, const ResumePoint* after) {
  const fs::path& dir = findState().directories[key.directory];
  int folder = -1;
  const std::vector<DirEntry>* entries = listDirectory(dir, after == nullptr, &folder);
  if (entries == nullptr) return doserr::kNoMoreFiles;
  if (!key.root && (after == nullptr || after->rank < 2) && findDots(key, f, dir, after) == 0) return 0;
  auto it = entries->begin();
  if (after != nullptr && after->rank == 2) {
    it = std::upper_bound(entries->begin(), entries->end(), after->name,
                          [](const std::string& name, const DirEntry& e) { return name < e.dosName; });
  }
  for (; it != entries->end(); ++it) {
    const unsigned attributes = (it->isDirectory ? _A_SUBDIR : _A_ARCH) | (it->hidden ? _A_HIDDEN : 0u);
    if (!wanted(key, it->dosName, attributes)) continue;
    struct stat st {};
    const bool known = hostStatus(folder, dir, it->hostName, st);
    fill(f, known ? &st : nullptr, it->dosName, attributes);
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
  if (error == 0) fileio::logCall("rename", source.dosPath + " " + target.dosPath, 0);
  return result(error);
}

namespace {

// Tells the test's observer that a find call handed out an entry.
unsigned observed(unsigned error) {
  FindState& s = findState();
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
  return observed(findFrom(key, *f, nullptr));
}

unsigned _dos_findnext(find_t* f) {
  if (f == nullptr) return doserr::kNoMoreFiles;
  const auto key = load(*f);
  if (!key) return doserr::kNoMoreFiles;
  const std::string last(f->name, strnlen(f->name, sizeof f->name));
  const ResumePoint after{last == "." ? 0 : last == ".." ? 1 : 2, last};
  return observed(findFrom(*key, *f, &after));
}

unsigned _dos_getfileattr(const char* path, unsigned* attributes) {
  const DosPath p = resolveDosPath(path ? path : "");
  if (p.error != 0) return static_cast<unsigned>(p.error);
  if (!p.exists) return doserr::kFileNotFound;
  const bool hidden = !p.isRoot && p.host.filename().string().front() == '.';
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
