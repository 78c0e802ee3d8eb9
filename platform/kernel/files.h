// Win16 file calls on the virtual drives: OpenFile, the _l* and _h* handle calls,
// GetTempFileName, and the platform's atomic replace.
//
// Handles (HFILE) are small integers as DOS gives them (5 and up), not values of the handle
// table; px::openFileCount() counts them (C runtime streams included) for leak checks.
// Failure points: kernel.file.open (OpenFile without OF_CREATE, _lopen), kernel.file.create
// (OF_CREATE, _lcreat, GetTempFileName), kernel.file.read (_lread, _hread: HFILE_ERROR),
// kernel.file.write (_lwrite, _hwrite: nothing written; the count 0, or HFILE_ERROR when the
// armed rule has a code), kernel.file.write.part (the first half of the bytes land, then the
// same answer: the short count, or HFILE_ERROR), kernel.file.delete (OF_DELETE),
// kernel.file.rename (pxReplaceFile). An armed rule's code is the DOS error reported (default 5, access denied).
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <functional>
#include <string>

struct OFSTRUCT {
  BYTE cBytes = 0;           // sizeof(OFSTRUCT)
  BYTE fFixedDisk = 0;       // non-zero: the file is on a fixed disk
  WORD nErrCode = 0;         // DOS error code on failure
  BYTE reserved[4] = {};
  char szPathName[128] = {}; // the full DOS path found
};

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_SHARE_COMPAT = 0x0000;
constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_SHARE_DENY_READ = 0x0030;
constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_DELETE = 0x0200;
constexpr UINT OF_VERIFY = 0x0400;
constexpr UINT OF_CANCEL = 0x0800;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_PROMPT = 0x2000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;

constexpr BYTE TF_FORCEDRIVE = 0x80;

// OF_READ/OF_WRITE/OF_READWRITE open without truncating, OF_CREATE creates or truncates,
// OF_DELETE deletes (returns 1), OF_EXIST tests and closes (returns the handle it used),
// OF_PARSE only fills the structure (returns 0), OF_REOPEN opens szPathName; sharing flags are
// accepted. A name without drive or directory is searched in the current directory, the
// Windows directory, the system directory, the task's module directory, then PATH.
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style);
HFILE _lopen(LPCSTR path, int mode);                        // mode: OF_READ/OF_WRITE/OF_READWRITE
HFILE _lcreat(LPCSTR path, int attributes);
UINT _lread(HFILE file, void* buffer, UINT bytes);          // HFILE_ERROR as UINT on error
UINT _lwrite(HFILE file, const void* data, UINT bytes);     // 0 bytes: truncate here
long _hread(HFILE file, void* buffer, long bytes);
long _hwrite(HFILE file, const void* data, long bytes);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);

// Creates an empty file "~PPPHHHH.TMP" in the TEMP directory (C:\TEMP by default; with
// TF_FORCEDRIVE, the current directory of that drive) and returns its unique number, with the
// DOS path in `buffer` (at least 144 bytes). A non-zero `unique` only builds the name.
// 0 and an empty buffer when no file could be created.
int GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR buffer);

// Platform extension: moves a finished temporary file over the target in one step (the
// target may exist; it must not be read-only; both on one drive). FALSE on failure.
BOOL pxReplaceFile(LPCSTR tempPath, LPCSTR targetPath);

namespace px {

// Open DOS file handles (streams included).
std::size_t openFileCount();
// The DOS error code of the last failing file call.
int lastFileError();
// Where OpenFile and WinExec look after the system directory: the current task's module
// directory as a DOS path ("" when none). Set by the module loader; kept across machines.
void setModuleDirectoryHook(std::function<std::string()> hook);
std::string moduleDirectory();
// `file` log entries (call, path, size) for every open, create, read, write, close, delete
// and rename; off by default.
void setFileLogging(bool on);

}  // namespace px
