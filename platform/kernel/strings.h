// Win16 string services: lstr* functions, ANSI case mapping and character classes (code page
// 1252), OEM <-> ANSI conversion (code page 437), and wsprintf.
//
// Null pointers are refused quietly (NULL or 0 results), never dereferenced.
//
// Ordering (lstrcmp, lstrcmpi): the primary key is the code page 1252 lower-case byte value,
// character by character, a shorter string before its extensions. lstrcmp breaks a primary
// tie at the first character that differs, lower case before upper case; lstrcmpi has no
// tie-break. Both answer -1, 0 or 1.
//
// wsprintf / wvsprintf: conversions %d %i %u %x %X %c %s %%, each integer one with an
// optional 'l' (or 'h'); flags '-' (left-align), '0' (pad with zeros), '#' (0x prefix for
// hex); a width; a precision (minimum digits for integers, maximum characters for %s). How
// the arguments are taken:
//   %d %i %u %x %X   an int (what C++ promotes short, WORD and int to), truncated to 16 bits:
//                    %d and %i read it as signed 16-bit, %u %x %X as unsigned 16-bit, as a
//                    Win16 program passing a 16-bit int would print it;
//   %ld %li %lu %lx %lX   a 32-bit value: pass LONG or DWORD (not a 64-bit C++ long);
//   %c               an int, its low byte; %s a const char* (NULL prints "(null)").
// An unknown conversion prints its character ("%q" gives "q"). The output, terminating NUL
// included, is at most 1024 bytes (1023 characters); the result is the number of characters
// written, NUL excluded.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/codepages.h"

#include <cstdarg>

constexpr int kWsprintfMaxBytes = 1024;

int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, va_list arguments);

LPSTR lstrcpy(LPSTR destination, LPCSTR source);
// Copies at most max_chars-1 characters and always terminates (when max_chars > 0).
LPSTR lstrcpyn(LPSTR destination, LPCSTR source, int max_chars);
LPSTR lstrcat(LPSTR destination, LPCSTR source);
int lstrlen(LPCSTR text);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);

// A string converted in place (the pointer is returned), or, when the pointer's high word is
// zero, the single character in its low byte, converted and returned the same way.
LPSTR AnsiUpper(LPSTR textOrCharacter);
LPSTR AnsiLower(LPSTR textOrCharacter);
// Converts `length` bytes in place (a length of 0 converts nothing); returns the length.
UINT AnsiUpperBuff(LPSTR buffer, UINT length);
UINT AnsiLowerBuff(LPSTR buffer, UINT length);
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);

BOOL IsCharAlpha(char c);
BOOL IsCharAlphaNumeric(char c);
BOOL IsCharUpper(char c);
BOOL IsCharLower(char c);

// Conversions may run in place (source == destination).
void OemToAnsi(LPCSTR oem, LPSTR ansi);
void AnsiToOem(LPCSTR ansi, LPSTR oem);
void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length);
void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length);
