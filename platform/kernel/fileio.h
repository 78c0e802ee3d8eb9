// DOS-level file primitives on the virtual drives, shared by the Win16 file calls, the C
// runtime streams, the profile writer and INT 21h: DOS file handles (5 and up), opening and
// creating by resolved path, reads, writes that honour the drive's free-space cap and
// write-fail-after-N budget (a write that does not fit writes what fits and reports the short
// count, as DOS does), truncation, deletion and renaming with DOS rules.
//
// These primitives check no failure point: the API calls above them do, once per call.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/dospath.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace px::fileio {

enum class Access { Read = 0, Write = 1, ReadWrite = 2 };

struct Opened {
  HFILE handle = HFILE_ERROR;
  int error = 0;                   // DOS error code when handle is HFILE_ERROR
};

// Opens an existing regular file.
Opened openExisting(const DosPath& path, Access access);
// Creates a file, or truncates an existing one (unless `exclusive`, which then fails with
// doserr::kFileExists); open for reading and writing. Attribute bit 0 makes it read-only
// (the handle stays writable).
Opened create(const DosPath& path, unsigned attributes = 0, bool exclusive = false);

// Bytes read (0 at the end), or -1 with lastError() set.
long read(HFILE handle, void* buffer, std::size_t bytes);
// Bytes written: fewer than asked when the drive is full or its write budget is spent;
// -1 with lastError() set when the handle cannot be written.
long write(HFILE handle, const void* data, std::size_t bytes);
// Sets the file's size to the current position (DOS write of 0 bytes). False on failure.
bool truncateAtPosition(HFILE handle);
// New position, or -1 (origin 0 start, 1 current, 2 end). A position past `largest` (what
// the caller's result can carry) is refused with doserr::kSeekError and the file stays where
// it was.
long seek(HFILE handle, long offset, int origin, long largest = std::numeric_limits<long>::max());
bool close(HFILE handle);
bool isOpen(HFILE handle);
std::string dosPathOf(HFILE handle);

// 0 or a DOS error. Regular files only; read-only files and drives refuse.
int removeFile(const DosPath& path);
// DOS rename: fails with kAccessDenied when the target exists, kNotSameDevice across drives.
// With `replace`, an existing target file is replaced in one step.
int renameEntry(const DosPath& from, const DosPath& to, bool replace);
// 0 or a DOS error: kAccessDenied when it exists or the drive refuses, kPathNotFound when
// the parent is missing.
int makeDirectory(const DosPath& path);
int removeDirectory(const DosPath& path);

// True when a host file is read-only (no write permission for its owner).
bool isReadOnlyFile(const std::filesystem::path& host);
// 0 when the path's drive allows writing, else a DOS error.
int writableDrive(char letter);

// Open handles, for leak checks.
std::size_t openCount();

// The DOS error code of the last failing file call (machine-wide).
int& lastError();
// Records a failure: sets lastError() and returns `error`.
int fail(int error);

// Asks the failure point; on failure returns the DOS error to report (the armed rule's code,
// else `fallback`), else 0.
int injected(std::string_view point, std::uint64_t size, int fallback);

// The write failure points, asked once per write call of `bytes`: kernel.file.write fails the
// call with nothing written; kernel.file.write.part (asked only when there are bytes to land:
// a write of 0 bytes sets the file's size) lets the first half of the bytes land (at the file
// position, as write() puts them) and then fails it, as a disk that fills in the middle of a
// write does. On a failure, what the call answers: the bytes that landed, or -1
// with lastError() set to the armed rule's code when it has one. nullopt: the write goes on.
std::optional<long> injectedWrite(HFILE handle, const void* data, std::size_t bytes);

void setLogging(bool on);
bool logging();

// Writes a `file` log entry when file logging is on.
void logCall(std::string_view call, std::string_view path, std::int64_t size);
// The same for a call on an open file, named by its DOS path (looked up only when logging is on).
void logHandleCall(std::string_view call, HFILE handle, std::int64_t size);

}  // namespace px::fileio
