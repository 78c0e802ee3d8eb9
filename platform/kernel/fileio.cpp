/*
 * Maps DOS file handles to host descriptors in a per-machine table and carries out open, create,
 * read, write, seek, truncate, delete, rename and directory calls on already resolved DosPath
 * values. Failures go through fail, which stores the DOS error in the machine-wide lastError
 * before the call returns -1, false or the code. Writes and truncation consult the drive's
 * free-space cap and write budget and lower them as files grow; deletion, shrinking and
 * replacement give space back through releaseSpace. Calls that add or remove directory entries
 * surround the host change with noteEntryChanging and then noteEntryAdded or noteEntryRemoved.
 */
#include "platform/kernel/fileio.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace px::fileio {

namespace {

// Handles run from 5 to 254, so at most 250 files can be open per machine.
constexpr HFILE kFirstHandle = 5;   // 0-4: standard input, output, error, aux, printer
constexpr HFILE kLastHandle = 254;

// An open file. `position` is the file's DOS position: reads and writes go to the host at that
// offset (pread, pwrite), so the host descriptor's own offset is never used and a seek asks
// the host nothing (one asked for the end asks the size).
struct OpenedFile {
  int fd = -1;
  // Kept so that each write can find the drive's cap and budget again.
  char drive = 0;
  Access access = Access::Read;
  std::string dosPath;
  off_t position = 0;
};

struct FileState {
  std::map<HFILE, OpenedFile> files;
  int lastError = 0;
  bool logging = false;

  FileState() = default;
  // Copying is deleted because the destructor closes descriptors; a copy would close each one
  // twice.
  FileState(const FileState&) = delete;
  FileState& operator=(const FileState&) = delete;
  ~FileState() {
    // Closes descriptors the program left open when the machine's state is destroyed.
    for (auto& [handle, file] : files) ::close(file.fd);
  }
};

FileState& state() { return machine().state<FileState>(); }

OpenedFile* find(HFILE handle) {
  auto& files = state().files;
  auto it = files.find(handle);
  return it == files.end() ? nullptr : &it->second;
}

std::int64_t hostSize(const std::filesystem::path& host) {
  struct stat st {};
  // A failed stat answers 0, so a missing file gives back no space.
  return ::stat(host.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// Space given back on a drive with a free-space cap (a file deleted, truncated or replaced).
void releaseSpace(char letter, std::int64_t bytes) {
  Drive* drive = findDrive(letter);
  // Only drives with a cap keep count; an empty file (0 bytes) changes nothing.
  if (drive != nullptr && drive->freeBytes && bytes > 0) *drive->freeBytes += static_cast<std::uint64_t>(bytes);
}

// For calls that return a count: records the error and yields -1.
long failed(int error) {
  fail(error);
  return -1;
}

// Takes the lowest free handle from 5 upward, so closed numbers are reused: with 5 and 7 open, the
// next open gets 6. The position starts at 0.
Opened allocate(int fd, const DosPath& path, Access access) {
  auto& files = state().files;
  HFILE handle = kFirstHandle;
  while (handle <= kLastHandle && files.count(handle) != 0) ++handle;
  if (handle > kLastHandle) {
    ::close(fd);
    return {HFILE_ERROR, fail(doserr::kTooManyOpenFiles)};
  }
  files[handle] = OpenedFile{fd, path.drive, access, path.dosPath, 0};
  return {handle, 0};
}

int openFlags(Access access) {
  switch (access) {
    case Access::Read: return O_RDONLY;
    case Access::Write: return O_WRONLY;
    case Access::ReadWrite: return O_RDWR;
  }
  // Reached only by a value outside the three enumerators.
  return O_RDONLY;
}

}  // namespace

int& lastError() { return state().lastError; }

int fail(int error) {
  lastError() = error;
  return error;
}

int injected(std::string_view point, std::uint64_t size, int fallback) {
  // An unarmed point answers 0; an armed rule with code 0 reports `fallback` instead.
  if (!failures().shouldFail(point, size)) return 0;
  const long code = failures().code(point);
  return fail(code != 0 ? static_cast<int>(code) : fallback);
}

std::optional<long> injectedWrite(HFILE handle, const void* data, std::size_t bytes) {
  constexpr std::string_view kNothing = "kernel.file.write";
  constexpr std::string_view kPart = "kernel.file.write.part";
  std::string_view point;
  long landed = 0;
  // The whole-call point is asked first; the part point is asked only when it did not fire.
  if (failures().shouldFail(kNothing, bytes)) {
    point = kNothing;
  } else if (bytes > 0 && failures().shouldFail(kPart, bytes)) {
    point = kPart;
    // The landed half, rounded down, goes through the ordinary write, so the position, cap and
    // budget move as for any write: 7 bytes lands 3.
    landed = write(handle, data, bytes / 2);
    if (landed < 0) return -1;
  } else {
    return std::nullopt;
  }
  const long code = failures().code(point);
  // For kNothing, landed is 0, so a rule without a code makes the call report a write of 0 bytes.
  if (code == 0) return landed;
  fail(static_cast<int>(code));
  return -1;
}

void setLogging(bool on) { state().logging = on; }
bool logging() { return state().logging; }

void logCall(std::string_view call, std::string_view path, std::int64_t size) {
  if (!state().logging) return;
  eventLog().add("file", {{"call", call}, {"path", path}, {"size", static_cast<long long>(size)}});
}

void logHandleCall(std::string_view call, HFILE handle, std::int64_t size) {
  if (!state().logging) return;
  const OpenedFile* file = find(handle);
  // An unknown handle is logged with an empty path.
  logCall(call, file ? std::string_view(file->dosPath) : std::string_view(), size);
}

bool isReadOnlyFile(const std::filesystem::path& host) {
  struct stat st {};
  // Only regular files count, and only the owner write bit is read; a directory or missing path is
  // never read-only here.
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Checked in this order, so a drive that is both read-only and without media reports not ready.
int writableDrive(char letter) {
  const Drive* drive = findDrive(letter);
  if (drive == nullptr) return doserr::kInvalidDrive;
  if (!drive->media) return doserr::kNotReady;
  if (drive->readOnly) return doserr::kAccessDenied;
  return 0;
}

Opened openExisting(const DosPath& path, Access access) {
  if (path.error != 0) return {HFILE_ERROR, fail(path.error)};
  if (!path.exists) return {HFILE_ERROR, fail(doserr::kFileNotFound)};
  if (path.isDirectory) return {HFILE_ERROR, fail(doserr::kAccessDenied)};
  // Only Write and ReadWrite access are checked, so read-only files and drives can still be opened
  // for reading.
  if (access != Access::Read) {
    if (int error = writableDrive(path.drive)) return {HFILE_ERROR, fail(error)};
    if (isReadOnlyFile(path.host)) return {HFILE_ERROR, fail(doserr::kAccessDenied)};
  }
  // Any host refusal is reported as kAccessDenied; O_CLOEXEC keeps the descriptor out of child
  // processes.
  const int fd = ::open(path.host.c_str(), openFlags(access) | O_CLOEXEC);
  if (fd < 0) return {HFILE_ERROR, fail(doserr::kAccessDenied)};
  return allocate(fd, path, access);
}

Opened create(const DosPath& path, unsigned attributes, bool exclusive) {
  if (path.error != 0) return {HFILE_ERROR, fail(path.error)};
  if (!path.validName || path.isRoot) return {HFILE_ERROR, fail(doserr::kPathNotFound)};
  if (path.isDirectory) return {HFILE_ERROR, fail(doserr::kAccessDenied)};
  if (path.exists && exclusive) return {HFILE_ERROR, fail(doserr::kFileExists)};
  if (int error = writableDrive(path.drive)) return {HFILE_ERROR, fail(error)};
  if (path.exists && isReadOnlyFile(path.host)) return {HFILE_ERROR, fail(doserr::kAccessDenied)};
  // The old size is taken before O_TRUNC empties the file, so its bytes can be given back:
  // replacing a 1000-byte file on a capped drive adds 1000 to freeBytes.
  const std::int64_t oldSize = path.exists ? hostSize(path.host) : 0;
  // Only a new file changes the directory; truncating an existing one leaves its entry as it is.
  if (!path.exists) noteEntryChanging(path.hostDirectory);
  const int fd = ::open(path.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | (exclusive ? O_EXCL : 0), 0666);
  // With `exclusive`, O_EXCL catches a file that appeared after the path was resolved, and EEXIST
  // maps to kFileExists.
  if (fd < 0) return {HFILE_ERROR, fail(errno == EEXIST ? doserr::kFileExists : doserr::kAccessDenied)};
  releaseSpace(path.drive, oldSize);
  if (!path.exists) noteEntryAdded(path.hostDirectory, path.hostName(), false);
  if ((attributes & 1) != 0) {
    struct stat st {};
    // fchmod acts on the open descriptor after O_CREAT, so later opens for writing see no owner
    // write bit.
    if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
  }
  // Whatever the attributes, the handle is opened for reading and writing.
  return allocate(fd, path, Access::ReadWrite);
}

long read(HFILE handle, void* buffer, std::size_t bytes) {
  OpenedFile* file = find(handle);
  if (file == nullptr) return failed(doserr::kInvalidHandle);
  if (file->access == Access::Write) return failed(doserr::kAccessDenied);
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // A regular file gives less than asked only at its end: a short count ends the read.
  while (done < bytes) {
    const std::size_t wanted = bytes - done;
    // The offset moves by `done`, so a partial pread continues where it stopped; the stored
    // position changes only after the loop.
    const ssize_t n = ::pread(file->fd, out + done, wanted, file->position + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file->position += static_cast<off_t>(done);  // what was read before the failure is passed
      return failed(doserr::kAccessDenied);
    }
    done += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < wanted) break;
  }
  file->position += static_cast<off_t>(done);
  return static_cast<long>(done);
}

long write(HFILE handle, const void* data, std::size_t bytes) {
  OpenedFile* file = find(handle);
  if (file == nullptr) return failed(doserr::kInvalidHandle);
  if (file->access == Access::Read) return failed(doserr::kAccessDenied);
  Drive* drive = findDrive(file->drive);
  const bool capped = drive != nullptr && drive->freeBytes;
  // Size and position matter only on a drive with a free-space cap; elsewhere a write is
  // one host call.
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  if (capped) {
    struct stat st {};
    if (::fstat(file->fd, &st) != 0) return failed(doserr::kAccessDenied);
    size = static_cast<std::uint64_t>(st.st_size);
    position = static_cast<std::uint64_t>(file->position);
  }

  std::uint64_t allowed = bytes;
  // The budget limits the write whether or not a cap is set.
  if (drive != nullptr && drive->writableBytes) allowed = std::min(allowed, *drive->writableBytes);
  if (capped) {
    // The file may reach `limit` before free space runs out. With size 100, free 50 and position
    // 120, a 40-byte write is cut to 30.
    const std::uint64_t limit = size + *drive->freeBytes;
    allowed = std::min(allowed, limit > position ? limit - position : 0);
  }
  const auto* in = static_cast<const char*>(data);
  std::uint64_t done = 0;
  while (done < allowed) {
    const ssize_t n = ::pwrite(file->fd, in + done, allowed - done, file->position + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // host disk full: a short count, as DOS reports it
    done += static_cast<std::uint64_t>(n);
  }
  file->position += static_cast<off_t>(done);
  // The budget drops by the bytes that landed, not by the bytes asked for.
  if (drive != nullptr && drive->writableBytes) *drive->writableBytes -= done;
  const std::uint64_t end = position + done;
  // Only growth past the old size uses free space: in the example above, 50 bytes (150 - 100);
  // overwriting inside the file costs nothing.
  if (capped && end > size) *drive->freeBytes -= end - size;
  return static_cast<long>(done);
}

bool truncateAtPosition(HFILE handle) {
  OpenedFile* file = find(handle);
  if (file == nullptr) return fail(doserr::kInvalidHandle) == 0;
  if (file->access == Access::Read) return fail(doserr::kAccessDenied) == 0;
  struct stat st {};
  ::fstat(file->fd, &st);
  const auto position = static_cast<std::int64_t>(file->position);
  const auto size = static_cast<std::int64_t>(st.st_size);
  Drive* drive = findDrive(file->drive);
  // Growth happens when the position is past the end after a seek: position 150 on a 100-byte file
  // grows it by 50.
  const std::uint64_t growth = position > size ? static_cast<std::uint64_t>(position - size) : 0;
  // Growing a file takes room as writing would: a drive without it refuses.
  if (growth > 0 && drive != nullptr) {
    if (drive->freeBytes && growth > *drive->freeBytes) return fail(doserr::kAccessDenied) == 0;
    // Growth beyond the remaining budget spends all of it, as a write that ran out would, and
    // fails.
    if (drive->writableBytes && growth > *drive->writableBytes) {
      *drive->writableBytes = 0;
      return fail(doserr::kAccessDenied) == 0;
    }
  }
  if (::ftruncate(file->fd, position) != 0) return fail(doserr::kAccessDenied) == 0;
  // Shrinking gives the cut bytes back to a capped drive.
  if (position < size) releaseSpace(file->drive, size - position);
  // The cap and budget are charged only after ftruncate succeeds.
  if (growth > 0 && drive != nullptr) {
    if (drive->freeBytes) *drive->freeBytes -= growth;
    if (drive->writableBytes) *drive->writableBytes -= growth;
  }
  return true;
}

long seek(HFILE handle, long offset, int origin, long largest) {
  OpenedFile* file = find(handle);
  if (file == nullptr) return failed(doserr::kInvalidHandle);
  if (origin < 0 || origin > 2) return failed(doserr::kInvalidHandle);
  // A refused seek leaves the file where it was; a seek from the end asks the host the size.
  off_t base = 0;
  if (origin == 1) {
    base = file->position;
  } else if (origin == 2) {
    struct stat st {};
    base = ::fstat(file->fd, &st) == 0 ? st.st_size : 0;
  }
  // The target is checked before the position changes: on a 100-byte file, origin 2 with offset
  // -150 gives -50 and is refused.
  if (base + offset < 0 || base + offset > largest) return failed(doserr::kSeekError);
  file->position = base + offset;
  return static_cast<long>(file->position);
}

bool close(HFILE handle) {
  auto& files = state().files;
  auto it = files.find(handle);
  if (it == files.end()) return fail(doserr::kInvalidHandle) == 0;
  ::close(it->second.fd);
  files.erase(it);
  return true;
}

bool isOpen(HFILE handle) { return find(handle) != nullptr; }

std::string dosPathOf(HFILE handle) {
  const OpenedFile* file = find(handle);
  // An unknown handle gives an empty string.
  return file ? file->dosPath : std::string{};
}

std::size_t openCount() { return state().files.size(); }

int removeFile(const DosPath& path) {
  if (path.error != 0) return fail(path.error);
  if (!path.exists) return fail(doserr::kFileNotFound);
  if (path.isDirectory) return fail(doserr::kAccessDenied);
  if (int error = writableDrive(path.drive)) return fail(error);
  if (isReadOnlyFile(path.host)) return fail(doserr::kAccessDenied);
  // The size is read before unlink; space is released only after unlink succeeds.
  const std::int64_t size = hostSize(path.host);
  noteEntryChanging(path.hostDirectory);
  if (::unlink(path.host.c_str()) != 0) return fail(doserr::kAccessDenied);
  releaseSpace(path.drive, size);
  noteEntryRemoved(path.hostDirectory, path.hostName(), false);
  return 0;
}

int renameEntry(const DosPath& from, const DosPath& to, bool replace) {
  if (from.error != 0) return fail(from.error);
  if (to.error != 0) return fail(to.error);
  if (!from.exists || from.isRoot) return fail(doserr::kFileNotFound);
  // Checked before the drive's write rules: a rename across drives fails this way even when both
  // drives are read-only.
  if (from.drive != to.drive) return fail(doserr::kNotSameDevice);
  if (int error = writableDrive(from.drive)) return fail(error);
  if (!to.validName || to.isRoot) return fail(doserr::kPathNotFound);
  std::int64_t replaced = 0;
  if (to.exists) {
    // Replacing works only file over file, and a read-only target refuses.
    if (!replace || to.isDirectory || from.isDirectory || isReadOnlyFile(to.host)) return fail(doserr::kAccessDenied);
    replaced = hostSize(to.host);
  }
  noteEntryChanging(from.hostDirectory);
  // Both directories are noted when they differ, because each loses or gains an entry.
  if (to.hostDirectory != from.hostDirectory) noteEntryChanging(to.hostDirectory);
  if (std::rename(from.host.c_str(), to.host.c_str()) != 0) return fail(doserr::kAccessDenied);
  // Both paths are on the same drive here, so the replaced file's bytes go back to that drive's
  // cap.
  releaseSpace(to.drive, replaced);
  noteEntryRemoved(from.hostDirectory, from.hostName(), from.isDirectory);
  // An existing target keeps its entry name in the listing, so only the source entry is removed.
  if (!to.exists) noteEntryAdded(to.hostDirectory, to.hostName(), from.isDirectory);
  return 0;
}

int makeDirectory(const DosPath& path) {
  if (path.error != 0) return fail(path.error);
  // An existing name is refused before the name check, so an existing directory gives
  // kAccessDenied.
  if (path.exists) return fail(doserr::kAccessDenied);
  if (!path.validName) return fail(doserr::kPathNotFound);
  if (int error = writableDrive(path.drive)) return fail(error);
  noteEntryChanging(path.hostDirectory);
  if (::mkdir(path.host.c_str(), 0777) != 0) return fail(doserr::kAccessDenied);
  noteEntryAdded(path.hostDirectory, path.hostName(), true);
  return 0;
}

int removeDirectory(const DosPath& path) {
  if (path.error != 0) return fail(path.error);
  if (!path.exists || !path.isDirectory) return fail(doserr::kPathNotFound);
  if (path.isRoot) return fail(doserr::kAccessDenied);
  if (int error = writableDrive(path.drive)) return fail(error);
  // The drive's current directory cannot be removed; the test compares the two DOS path strings.
  if (currentDirectory(path.drive) == path.dosPath) return fail(doserr::kCurrentDirectory);
  noteEntryChanging(path.hostDirectory);
  // rmdir refuses a directory that is not empty, which is reported as kAccessDenied.
  if (::rmdir(path.host.c_str()) != 0) return fail(doserr::kAccessDenied);
  noteEntryRemoved(path.hostDirectory, path.hostName(), true);
  return 0;
}

}  // namespace px::fileio
