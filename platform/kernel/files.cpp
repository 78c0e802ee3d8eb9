/*
 * Implements the Win16 file calls on the virtual drives. OpenFile resolves a name, searching the
 * directory list only for plain names, and fills the OFSTRUCT through describe. It then checks the
 * matching failure point and opens, creates or deletes through fileio. The _l* and _h* calls share
 * readCall and writeCall, which check the handle and count before any failure point or transfer.
 * GetTempFileName keeps a per-machine counter seeded from the clock and tries names until one can
 * be created. Failures go through fileio::fail, which is the source lastFileError reads.
 */
#include "platform/kernel/files.h"

#include "platform/core/clock.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/fileio.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace px {

namespace {

// A function-local static rather than machine state, so the hook outlives machine resets. An empty
// function means there is no module directory.
std::function<std::string()>& moduleDirectoryHook() {
  static std::function<std::string()> hook;
  return hook;
}

// Per-machine state for GetTempFileName, reached through machine().state. seeded records whether
// next has been drawn from the clock yet.
struct TempNameState {
  bool seeded = false;
  UINT next = 0;
};

// A drive colon or either slash makes the name a path, which OpenFile resolves as given instead of
// searching.
bool isPlainName(std::string_view name) { return name.find_first_of(":\\/") == std::string_view::npos; }

// Adds a backslash only when dir lacks one: "C:\" plus "A.TXT" gives "C:\A.TXT", and "C:\DOS"
// gives "C:\DOS\A.TXT". An empty dir yields the bare name.
std::string joinDos(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir.back() == '\\' ? dir + std::string(name) : dir + "\\" + std::string(name);
}

std::vector<std::string> searchDirectories() {
  std::vector<std::string> dirs{currentDirectory(), windowsDirectory(), systemDirectory(), moduleDirectory()};
  const std::string path = machineEnv("PATH").value_or("");
  std::size_t start = 0;
  // The <= keeps the segment after the last ';', even an empty one. "A;;B" yields "A", "", "B",
  // and an unset PATH yields one empty entry; searchFile skips the empty ones.
  while (start <= path.size()) {
    const auto end = std::min(path.find(';', start), path.size());
    dirs.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

// The file a plain name finds along the search order, or the name in the current directory.
DosPath searchFile(std::string_view name) {
  // A directory whose joined name fails to resolve, or names nothing or a folder, just passes the
  // search on to the next directory.
  for (const std::string& dir : searchDirectories()) {
    if (dir.empty()) continue;
    DosPath p = resolveDosPath(joinDos(dir, name));
    if (p.error == 0 && p.exists && !p.isDirectory) return p;
  }
  // Resolving the bare name lets the caller see its error or its absence relative to the current
  // directory.
  return resolveDosPath(name);
}

fileio::Access accessOf(UINT style) {
  // Only the low two bits choose the access, so sharing flags are ignored. The value 3 falls to
  // ReadWrite, like OF_READWRITE.
  switch (style & 3) {
    case OF_READ: return fileio::Access::Read;
    case OF_WRITE: return fileio::Access::Write;
    default: return fileio::Access::ReadWrite;
  }
}

void describe(OFSTRUCT& info, const DosPath& path) {
  // snprintf cuts the path to what fits the structure, always ending with a NUL.
  std::snprintf(info.szPathName, sizeof info.szPathName, "%s", path.dosPath.c_str());
  // A path with no drive letter (drive 0) never counts as fixed.
  info.fFixedDisk = path.drive != 0 && GetDriveType(path.drive - 'A') == DRIVE_FIXED ? 1 : 0;
}

// Records the error both as the last file error and in nErrCode, so each OpenFile failure path can
// return this directly.
HFILE failOpenFile(OFSTRUCT& info, int error) {
  fileio::fail(error);
  info.nErrCode = static_cast<WORD>(error);
  return HFILE_ERROR;
}

long readCall(HFILE file, void* buffer, long bytes) {
  // A negative count is reported as an invalid handle, the same as a closed one.
  if (!fileio::isOpen(file) || bytes < 0) {
    fileio::fail(doserr::kInvalidHandle);
    return HFILE_ERROR;
  }
  // The failure point is checked before reading, so nothing is read when a rule fires.
  if (fileio::injected("kernel.file.read", static_cast<std::uint64_t>(bytes), doserr::kAccessDenied)) return HFILE_ERROR;
  const long n = fileio::read(file, buffer, static_cast<std::size_t>(bytes));
  fileio::logHandleCall("read", file, n);
  return n < 0 ? HFILE_ERROR : n;
}

long writeCall(HFILE file, const void* data, long bytes) {
  if (!fileio::isOpen(file) || bytes < 0) {
    fileio::fail(doserr::kInvalidHandle);
    return HFILE_ERROR;
  }
  // An answer here means a rule fired and already decided the outcome, including any part written;
  // its count or -1 is passed back as is.
  if (auto failed = fileio::injectedWrite(file, data, static_cast<std::size_t>(bytes))) {
    return *failed < 0 ? HFILE_ERROR : *failed;
  }
  fileio::logHandleCall("write", file, bytes);
  // A zero-byte write truncates the file at the current position instead of writing nothing,
  // answering 0 on success.
  if (bytes == 0) return fileio::truncateAtPosition(file) ? 0 : HFILE_ERROR;
  const long n = fileio::write(file, data, static_cast<std::size_t>(bytes));
  return n < 0 ? HFILE_ERROR : n;
}

}  // namespace

std::size_t openFileCount() { return fileio::openCount(); }
int lastFileError() { return fileio::lastError(); }
void setModuleDirectoryHook(std::function<std::string()> hook) { moduleDirectoryHook() = std::move(hook); }
std::string moduleDirectory() { return moduleDirectoryHook() ? moduleDirectoryHook()() : std::string{}; }

void setFileLogging(bool on) { fileio::setLogging(on); }

}  // namespace px

using namespace px;

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style) {
  OFSTRUCT scratch;
  OFSTRUCT& of = info ? *info : scratch;
  // With OF_REOPEN, the name comes from the structure's szPathName and fileName is ignored. A null
  // fileName counts as an empty name.
  const std::string name = (style & OF_REOPEN) ? std::string(of.szPathName) : std::string(fileName ? fileName : "");
  of.cBytes = sizeof(OFSTRUCT);
  of.nErrCode = 0;
  // Creating or parsing never searches, so OF_CREATE on "A.TXT" makes the file in the current
  // directory even if one exists on PATH.
  const bool search = isPlainName(name) && (style & (OF_CREATE | OF_PARSE)) == 0;
  const DosPath path = search ? searchFile(name) : resolveDosPath(name);
  // The structure is filled before the error check, so szPathName holds the resolved path even on
  // failure.
  describe(of, path);
  if (path.error != 0) return failOpenFile(of, path.error);
  if (style & OF_PARSE) return 0;

  if (style & OF_DELETE) {
    if (int error = fileio::injected("kernel.file.delete", 0, doserr::kAccessDenied)) return failOpenFile(of, error);
    if (int error = fileio::removeFile(path)) return failOpenFile(of, error);
    fileio::logCall("delete", path.dosPath, 0);
    return 1;
  }
  fileio::Opened opened;
  if (style & OF_CREATE) {
    if (int error = fileio::injected("kernel.file.create", 0, doserr::kAccessDenied)) return failOpenFile(of, error);
    opened = fileio::create(path);
  } else {
    if (int error = fileio::injected("kernel.file.open", 0, doserr::kAccessDenied)) return failOpenFile(of, error);
    opened = fileio::openExisting(path, accessOf(style));
  }
  if (opened.handle == HFILE_ERROR) return failOpenFile(of, opened.error);
  fileio::logCall((style & OF_CREATE) ? "create" : "open", path.dosPath, 0);
  // OF_EXIST closes the handle but still returns its number, which then names no open file.
  if (style & OF_EXIST) fileio::close(opened.handle);
  return opened.handle;
}

// Unlike OpenFile, this resolves the path as given without searching and reports no error
// structure.
HFILE _lopen(LPCSTR path, int mode) {
  if (fileio::injected("kernel.file.open", 0, doserr::kAccessDenied)) return HFILE_ERROR;
  const DosPath p = resolveDosPath(path ? path : "");
  const fileio::Opened opened = fileio::openExisting(p, accessOf(static_cast<UINT>(mode)));
  if (opened.handle != HFILE_ERROR) fileio::logCall("open", p.dosPath, 0);
  return opened.handle;
}

HFILE _lcreat(LPCSTR path, int attributes) {
  if (fileio::injected("kernel.file.create", 0, doserr::kAccessDenied)) return HFILE_ERROR;
  const DosPath p = resolveDosPath(path ? path : "");
  const fileio::Opened opened = fileio::create(p, static_cast<unsigned>(attributes));
  if (opened.handle != HFILE_ERROR) fileio::logCall("create", p.dosPath, 0);
  return opened.handle;
}

UINT _lread(HFILE file, void* buffer, UINT bytes) { return static_cast<UINT>(readCall(file, buffer, bytes)); }

UINT _lwrite(HFILE file, const void* data, UINT bytes) { return static_cast<UINT>(writeCall(file, data, bytes)); }

long _hread(HFILE file, void* buffer, long bytes) { return readCall(file, buffer, bytes); }

long _hwrite(HFILE file, const void* data, long bytes) { return writeCall(file, data, bytes); }

// The new position is a 32-bit value: a seek past 2 GB - 1 fails (the file stays where it
// was) rather than answering a position cut to 32 bits.
LONG _llseek(HFILE file, LONG offset, int origin) {
  // Passing LONG's maximum as the limit makes a seek beyond it fail rather than wrap.
  const long position = fileio::seek(file, offset, origin, std::numeric_limits<LONG>::max());
  return position < 0 ? HFILE_ERROR : static_cast<LONG>(position);
}

HFILE _lclose(HFILE file) {
  // The path is captured before closing, because the handle names nothing afterward. It is looked
  // up only when logging is on.
  const std::string path = fileio::logging() ? fileio::dosPathOf(file) : std::string();
  if (!fileio::close(file)) return HFILE_ERROR;
  fileio::logCall("close", path, 0);
  return 0;
}

int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR buffer) {
  std::string dir;
  if (drive & TF_FORCEDRIVE) {
    // With TF_FORCEDRIVE, the low seven bits of drive are the drive letter.
    dir = currentDirectory(static_cast<char>(drive & 0x7F));
  } else {
    const DosPath temp = resolveDosPath(machineEnv("TEMP").value_or("C:\\TEMP"));
    // TEMP must resolve to an existing folder. Otherwise the root of its drive is used, or C: when
    // it has no drive.
    dir = (temp.error == 0 && temp.exists && temp.isDirectory) ? temp.dosPath : std::string(1, temp.drive ? temp.drive : 'C') + ":\\";
  }
  // Up to three prefix characters follow the tilde. Prefix "ABCD" with number 0x1A2 gives
  // "~ABC01A2.TMP".
  const std::string stem = "~" + std::string(prefix ? prefix : "").substr(0, 3);
  auto nameFor = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(n));
    return joinDos(dir, stem + hex + ".TMP");
  };
  if (buffer != nullptr) buffer[0] = '\0';
  // A given number creates nothing and checks for no existing file. If the name cannot be
  // resolved, it is copied into the buffer unresolved.
  if (unique != 0) {
    const DosPath p = resolveDosPath(nameFor(unique));
    if (buffer != nullptr) std::snprintf(buffer, 144, "%s", p.error == 0 ? p.dosPath.c_str() : nameFor(unique).c_str());
    return unique;
  }
  auto& counter = machine().state<TempNameState>();
  if (!counter.seeded) {
    // The seed uses only the low 16 bits of the clock.
    counter.next = static_cast<UINT>(px::clock().now() & 0xFFFF);
    counter.seeded = true;
  }
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    // 0 is skipped because a return of 0 means failure.
    const UINT n = counter.next == 0 ? 1 : counter.next;
    counter.next = static_cast<UINT>(n + 1);
    const DosPath p = resolveDosPath(nameFor(n));
    if (p.error != 0) return 0;
    // Names already taken are passed over, up to 65535 tries in all.
    if (p.exists) continue;
    if (fileio::injected("kernel.file.create", 0, doserr::kAccessDenied)) return 0;
    const fileio::Opened opened = fileio::create(p, 0, true);
    if (opened.handle == HFILE_ERROR) {
      // A name that appeared between the check and the create is passed over like a taken one.
      if (opened.error == doserr::kFileExists) continue;
      return 0;
    }
    // The file is closed at once and stays empty on disk to reserve the name.
    fileio::close(opened.handle);
    fileio::logCall("create", p.dosPath, 0);
    if (buffer != nullptr) std::snprintf(buffer, 144, "%s", p.dosPath.c_str());
    return n;
  }
  return 0;
}

BOOL pxReplaceFile(LPCSTR tempPath, LPCSTR targetPath) {
  if (tempPath == nullptr || targetPath == nullptr) return FALSE;
  if (fileio::injected("kernel.file.rename", 0, doserr::kAccessDenied)) return FALSE;
  const DosPath from = resolveDosPath(tempPath);
  const DosPath to = resolveDosPath(targetPath);
  // A folder cannot be the source; a missing source is left to renameEntry to report.
  if (from.exists && from.isDirectory) return FALSE;
  if (fileio::renameEntry(from, to, true) != 0) return FALSE;
  // The joined path string is built only when logging is on.
  if (fileio::logging()) fileio::logCall("rename", from.dosPath + " " + to.dosPath, 0);
  return TRUE;
}
