// Windows' profile (ini file) functions on the virtual drives.
//
// Reading: sections and keys without regard to case, blanks around keys and values trimmed,
// ';' comment lines, the first of duplicate sections or keys wins, one pair of double quotes
// around a value removed, a present key with an empty value gives "" (not the default). A
// NULL key lists the section's keys (a NULL section the section names), each NUL-terminated,
// then a final NUL; the count excludes the final NUL, and a list that does not fit is cut to
// n-2 characters followed by two NULs. A single value copies at most n-1 characters. A file
// name without drive or directory means the Windows directory.
//
// Writing: the file (not its directory) and the section are made when missing; an existing
// key's line is replaced in place keeping its spelling, a new key goes at the end of its
// section; every other line stays; CR LF lines. A NULL key deletes the section, a NULL value
// deletes the key. The new text is written to a temporary file that then replaces the old one,
// so a full disk or a failing write (kernel.file.create / write / rename) leaves the old file
// as it was and the call returns FALSE.
//
// Parsed files are cached; the cache entry is dropped on a write or when the host file
// changes.
#pragma once

#include "platform/core/types.h"

#include <cstdint>

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR fileName);
// Missing key: the default as a 16-bit value. Otherwise optional blanks, an optional '-' and
// the decimal digits that follow (none: 0), truncated to 16 bits: "-1" gives 0xFFFF.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The same on WIN.INI.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace px {

// How many times a profile file was read from the host (for cache checks).
std::uint64_t profileFileReads();
// Drops every cached profile file.
void flushProfileCache();

}  // namespace px
