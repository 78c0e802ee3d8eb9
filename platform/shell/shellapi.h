// The registration database: one tree of keys under HKEY_CLASSES_ROOT, each key holding a
// default string value, as Windows 3.1 keeps it.
//
// Keys are named without regard to case and keep the case they were made with; a path
// "a\b\c" walks down from the key given. Subkeys enumerate in the order they were made.
// Every change is written at once to REG.DAT in the Windows directory (a readable text file,
// written through a temporary file and a rename, so it is never half-written). A REG.DAT that
// cannot be read makes every call answer ERROR_BADDB and is never overwritten.
//
// Failure points: "shell.reg" counts every call but RegCloseKey, and "shell.reg.<call>"
// (e.g. "shell.reg.RegSetValue") counts the calls of one kind. A failed call answers the
// armed rule's code, or by default ERROR_CANTOPEN (RegOpenKey), ERROR_CANTREAD
// (RegQueryValue, RegEnumKey) or ERROR_CANTWRITE (RegCreateKey, RegSetValue, RegDeleteKey).
// Every call is logged `registry` (call, key, value, result).
#pragma once

#include "platform/core/types.h"

using HKEY = DWORD;

constexpr HKEY HKEY_CLASSES_ROOT = 1;
constexpr DWORD REG_SZ = 1;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_BADDB = 1;
constexpr LONG ERROR_BADKEY = 2;
constexpr LONG ERROR_CANTOPEN = 3;
constexpr LONG ERROR_CANTREAD = 4;
constexpr LONG ERROR_CANTWRITE = 5;
constexpr LONG ERROR_OUTOFMEMORY = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 7;
constexpr LONG ERROR_ACCESS_DENIED = 8;

// Opens an existing key (a NULL or empty subkey opens `key` itself again).
LONG RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result);
// Opens a key, making it and every missing key on the way.
LONG RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result);
// HKEY_CLASSES_ROOT needs no closing (and closing it does nothing).
LONG RegCloseKey(HKEY key);
// Copies the key's value (or the subkey's) with its NUL, at most *sizeBytes bytes (cut and
// NUL-terminated when the buffer is short); *sizeBytes becomes the bytes copied, NUL counted.
// A key without a value answers "".
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* sizeBytes);
// Sets the value of the key or of the subkey (made when missing). Only REG_SZ; the string is
// taken up to its NUL (the length given is not needed).
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD sizeBytes);
// Deletes the subkey with everything below it. The root cannot be deleted.
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// The name of the index-th subkey (from 0); ERROR_BADKEY past the last.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD sizeBytes);
