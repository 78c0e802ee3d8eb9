// DOS paths on the virtual drives: resolution of "C:\WINDOWS\WIN.INI"-style paths to host
// paths, the 8.3 view of host directories, and the current drive and directories.
//
// Resolution: '\' (or '/') separators, a drive letter or the current drive, the drive's
// current directory for relative paths, "." and "..", every component matched without regard
// to case against the directory's 8.3 names (a host name that is a valid 8.3 name once
// upper-cased is seen as is, any other through a "NAME~n.EXT" alias). Typed components are
// cut to 8.3 as DOS does. A path over 127 characters fails as "path not found".
//
// Directory listings of the most recently used directories are cached per host directory.
// A listing is first checked by its folder's stamp (device, inode, times) at each use and
// re-read when the stamp changed. Where the host reports folder changes (folderwatch.h), a
// folder used again and again, one changed just before it was read, and one the file calls
// are about to write into are watched: their listings are used without asking the host
// anything until a change to the folder is reported; changes made through the file calls are
// put into them as they are made, any other change drops them (or, for a change of an entry's
// content, only the status kept of the entries). A folder a scan only passes through is not
// worth a watch: adding and removing one costs the host more than a few stamp checks. The cache drops the least recently used
// listings; a directory's aliases outlive its listing and are kept in the machine folder
// (aliasrecord.h), so a file keeps its alias from run to run.
//
// Current directories: a current drive and one current directory per drive, kept per task
// (inherited from the starting task through inheritDirectories); with no task running (the
// test or front end driving), one machine-wide set. Default: C:\.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace px {

class Task;

// DOS error codes the file layer reports.
namespace doserr {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidDrive = 15;
constexpr int kCurrentDirectory = 16;
constexpr int kNotSameDevice = 17;
constexpr int kNoMoreFiles = 18;
constexpr int kNotReady = 21;
constexpr int kSeekError = 25;
constexpr int kFileExists = 80;
}  // namespace doserr

// The errno value the C runtime gives for a DOS error code.
int errnoForDosError(int dosError);

struct DosPath {
  int error = 0;                 // 0, or doserr::kPathNotFound / kInvalidDrive / kNotReady
  char drive = 0;                // 'A'..'Z'
  std::string dosPath;           // canonical: "C:\WINDOWS\WIN.INI", "C:\" for a root
  std::string host;              // host path of the existing entry, or of the name a create makes
  std::string hostDirectory;     // host path of the folder holding the last component
  std::string name;              // the last component's 8.3 name ("" for a root)
  bool exists = false;
  bool isDirectory = false;
  bool isRoot = false;
  bool validName = true;         // false: the last component cannot name a file (wildcards...)

  // The last part of `host`: the entry's name in its host folder (for a root, the drive's
  // folder's own name), as std::filesystem::path::filename gives it.
  std::string hostName() const { return host.substr(host.rfind('/') + 1); }
};

DosPath resolveDosPath(std::string_view path);

// The DOS path of a host path below a drive's folder; nullopt when it is on no drive or a
// directory on the way does not exist. A missing last component is given in its 8.3 form.
std::optional<std::string> hostToDosPath(const std::filesystem::path& host);

// What the host says of a file or folder, as far as a DOS listing shows it.
struct EntryStatus {
  std::int64_t size = 0;
  std::int64_t mtime = 0;        // seconds since 1970
  bool readOnly = false;         // a regular file without its owner's write permission
};

struct DirEntry {
  std::string hostName;
  std::string dosName;           // upper-case 8.3 name or alias
  bool isDirectory = false;
  bool hidden = false;           // host names starting with '.'
  bool isLink = false;           // a link to a file (its target is watched by nothing)
  std::array<char, 11> fcb{};    // dosName in FCB form ("NAME    EXT"), for wildcard matching
  // The status kept of the entry (entryStatus): kept only for a file (not a link) of a
  // watched listing, good while no change was reported since it was asked (0: not asked).
  bool keepsStatus = false;
  mutable std::uint64_t statusAskedIn = 0;
  mutable EntryStatus status;
};

// The entries of a host directory, sorted by DOS name ("." and ".." not included); directory
// symlinks and special files are left out. nullptr when the folder cannot be read. The
// result stays valid until the next call into the path layer. With `revalidate` false, a
// cached listing is used without asking the host whether the folder changed (a find-next
// walks the snapshot its find-first took; changes through the file calls still show).
// `folder`, when given, receives a descriptor of the listed folder (-1 when there is none)
// for reading its entries relative to it; it is valid as long as the result.
const std::vector<DirEntry>* listDirectory(const std::string& hostDirectory, bool revalidate = true,
                                           int* folder = nullptr);

// The same for a directory that resolveDosPath found in this very call (an existing
// directory): the folder is asked for by its name in its parent's listing, which that
// resolution has just checked, rather than by its whole path, and the host's changes are
// those that resolution took in.
const std::vector<DirEntry>* listResolvedDirectory(const DosPath& directory, int* folder);

// The status of an entry of a listing listDirectory or listResolvedDirectory gave (`folder`
// and `hostDirectory` as they gave them): asked of the host once while the listing is watched
// and no change was reported since, else every time. False when the host cannot say.
bool entryStatus(const DirEntry& entry, int folder, const std::string& hostDirectory, EntryStatus& status);
// The status of a folder itself as its watched listing took it, while no change was reported
// since, or as the check of its listing's stamp took it in this very call (a find-next goes on
// from its find-first); false when there is none such.
bool keptFolderStatus(const std::string& hostDirectory, EntryStatus& status);
// The same of a host file or folder, asked now; `entry` "" names the folder itself.
bool hostEntryStatus(int folder, const std::string& path, const char* entry, EntryStatus& status);

// The file calls tell the cache what they are about to change in a folder, then what they
// changed: a kept listing of it is watched before the change (or dropped when its folder's
// stamp shows a change the listing does not hold), and a watched listing takes the change as
// it stands; any other listing of it is dropped. `hostName` is the entry's name in
// `hostDirectory`.
void noteEntryChanging(const std::string& hostDirectory);
void noteEntryAdded(const std::string& hostDirectory, const std::string& hostName, bool isDirectory);
void noteEntryRemoved(const std::string& hostDirectory, const std::string& hostName, bool isDirectory);

// Forget the cached listing of one directory / of every directory.
void invalidateDirectory(const std::filesystem::path& hostDirectory);
void invalidateDirectoryCache();
// How many times a directory was read from the host (for cache checks).
std::uint64_t directoryScans();
// Whether listings are watched where the host reports folder changes (the default), or each
// checked by its folder's stamp as where it does not (for tests of that way). Drops every
// kept listing.
void watchHostFolders(bool on);

// --- Current drive and directories (of the current task, or machine-wide) ---
char currentDriveLetter();
bool setCurrentDrive(char letter);                 // false when the drive is not mapped
// "C:\" or "C:\WINDOWS\SYSTEM" for a drive letter (0 = the current drive); "" when unmapped.
std::string currentDirectory(char letter = 0);
// Changes the current directory of the path's drive (not the current drive): 0 or a DOS error.
int changeDirectory(std::string_view path);
// Gives `to` the current drive and directories of `from` (the module loader calls it when a
// task starts another).
void inheritDirectories(Task& from, Task& to);

// Win16 style copy into a caller's buffer: the text and its length, or, when `size` is too
// small, nothing copied and the size needed (with the NUL).
UINT copyDirectoryTo(const std::string& text, LPSTR buffer, UINT size);

}  // namespace px

// The C runtime's directory calls on the virtual drives (named as the C runtime does, in
// px::dos so they do not clash with the host's). Drive numbers: 1 = A.
namespace px::dos {

int _getdrive();
int _chdrive(int drive);                           // 0, or -1 when the drive does not exist
char* getcwd(char* buffer, int size);              // buffer nullptr: malloc'd (free it)
char* _getdcwd(int drive, char* buffer, int size); // drive 0 = current
int chdir(const char* path);                       // 0, or -1 with errno ENOENT

}  // namespace px::dos

// Platform extension: true when both DOS paths name the same host file (device and inode).
BOOL pxSameFile(LPCSTR pathA, LPCSTR pathB);
