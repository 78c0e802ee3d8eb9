// The C runtime's file calls on the virtual drives, in namespace px::dos under the C
// runtime's names (so they never clash with the host's): streams, access, mkdir, rmdir,
// remove/unlink, rename, _dos_findfirst/_dos_findnext, file attributes and getenv. Errors
// set the host's errno as the DOS C runtime would (ENOENT, EACCES, EEXIST, EXDEV...).
//
// Streams: modes "r", "w", "a" with optional "+" and "b" (binary) or "t"/nothing (text: CR LF
// becomes "\n" on reading and a ^Z byte ends the reading; "\n" becomes CR LF on writing).
// "w" with "x" makes the file only where no entry of its name exists (NULL with EEXIST, and
// the entry untouched, where one does; no failure point is asked then).
// Writes go straight to the file (no write buffer), so a write that does not fit on the drive
// reports its short count at once. Failure points, once per call: kernel.file.open / create
// (fopen: NULL), kernel.file.read (fread, fgetc, fgets: nothing read, error set),
// kernel.file.write (fwrite, fputc, fputs, fprintf: nothing written, error set),
// kernel.file.write.part (the first half of the file's bytes land, error set),
// kernel.file.delete (remove, unlink), kernel.file.rename (rename).
#pragma once

#include "platform/core/types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace px::dos {

struct Stream;

Stream* fopen(const char* path, const char* mode);
int fclose(Stream* stream);                 // 0, or EOF when the stream is not open
std::size_t fread(void* buffer, std::size_t size, std::size_t count, Stream* stream);
std::size_t fwrite(const void* data, std::size_t size, std::size_t count, Stream* stream);
int fgetc(Stream* stream);
int getc(Stream* stream);
char* fgets(char* buffer, int size, Stream* stream);
int fputc(int c, Stream* stream);
int putc(int c, Stream* stream);
int fputs(const char* text, Stream* stream);
int fprintf(Stream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(Stream* stream, const char* format, va_list args);
int fseek(Stream* stream, long offset, int origin);
long ftell(Stream* stream);
void rewind(Stream* stream);
int feof(Stream* stream);
int ferror(Stream* stream);
void clearerr(Stream* stream);
int fflush(Stream* stream);
HFILE fileno(Stream* stream);               // the DOS handle underneath

// 0 or -1. Mode 0 existence, 2 write, 4 read, 6 both; a read-only file or drive refuses 2.
int access(const char* path, int mode);
// 0 or -1: EACCES when it exists or the drive refuses, ENOENT when the parent is missing.
int mkdir(const char* path);
// 0 or -1: ENOENT when missing, EACCES when not empty or the current directory.
int rmdir(const char* path);
// Regular files only, never directories: 0 or -1 (ENOENT, EACCES).
int remove(const char* path);
int unlink(const char* path);
// Files and directories on one drive: 0 or -1; EACCES when the target exists, EXDEV across
// drives, ENOENT when the source is missing.
int rename(const char* from, const char* to);

// DOS attributes.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = 0x01;
constexpr unsigned _A_HIDDEN = 0x02;
constexpr unsigned _A_SYSTEM = 0x04;
constexpr unsigned _A_VOLID = 0x08;
constexpr unsigned _A_SUBDIR = 0x10;
constexpr unsigned _A_ARCH = 0x20;

struct find_t {
  char reserved[21] = {};     // the search's own state
  char attrib = 0;
  WORD wr_time = 0;           // bits 11-15 hour, 5-10 minute, 0-4 seconds / 2
  WORD wr_date = 0;           // bits 9-15 year - 1980, 5-8 month, 0-4 day
  DWORD size = 0;             // clamped to 0xFFFFFFFF
  char name[13] = {};         // 8.3 name
};

// Entries sorted by 8.3 name ("." and ".." first in a subdirectory); normal, read-only and
// archive entries always, hidden (host names starting with '.'), system and directory entries
// only when `attributes` asks for them. Dates from the host time, local, clamped to
// 1980-2107. 0, or the DOS error: 18 no (more) matching entry, 3 path not found, 21 not ready.
unsigned _dos_findfirst(const char* path, unsigned attributes, find_t* result);
unsigned _dos_findnext(find_t* result);

// For tests: `observer` runs after every entry a find call hands out on this machine, with the
// number handed out since it was set (an empty function: none). A test presses a key after N
// entries with it, as a person would while a long scan runs.
void setFindObserver(std::function<void(std::uint64_t entriesHandedOut)> observer);

// 0 or the DOS error (2, 3).
unsigned _dos_getfileattr(const char* path, unsigned* attributes);
// Only _A_RDONLY is kept (as the host file's write permission); the other bits are accepted.
unsigned _dos_setfileattr(const char* path, unsigned attributes);

// The machine's environment (px::machineEnv): nullptr when not set. The pointer stays
// valid until the variable changes.
const char* getenv(const char* name);

}  // namespace px::dos
