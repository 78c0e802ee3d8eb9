// The outside COMMON library: services the recorder and the CD player import by ordinal.
// One state for the whole process (a Win16 library's data segment). Boxes are real modal
// message boxes built from the caller's own string table, logged `common.box`, `common.mci`
// and `common.internal`. Failure points: common.register, common.tempfile.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <string>
#include <string_view>

// Ordinals as the callers import them.
constexpr WORD kOrdGetDriveFreeBytes = 10;
constexpr WORD kOrdGetWorkingDirectory = 12;
constexpr WORD kOrdPrepareDialog = 20;
constexpr WORD kOrdCopyHugeBlock = 21;
constexpr WORD kOrdFillPattern = 22;
constexpr WORD kOrdRegisterCommonClient = 91;
constexpr WORD kOrdUnregisterCommonClient = 92;
constexpr WORD kOrdCreateSizedTempFile = 97;
constexpr WORD kOrdShowMessageById = 511;
constexpr WORD kOrdShowMciError = 515;
constexpr WORD kOrdShowInternalError = 516;
constexpr WORD kOrdGetPathParts = 525;

// Internal failures ShowInternalError reports.
constexpr UINT kCommonStringLoadFailed = 512;
constexpr UINT kCommonLocalMemoryFailed = 513;

// Counts the client and keeps its path (may be null); 0 when it cannot (start-up stops).
int RegisterCommonClient(HINSTANCE instance, WORD reserved1, WORD reserved2, LPCSTR path);
int UnregisterCommonClient(HINSTANCE instance);
// A box with the caller's caption (string `captionId`) and texts (`textId`, then `text2Id`
// when non-zero), their %s filled from the trailing far strings in order. Returns the button.
int ShowMessageById(HINSTANCE instance, HWND owner, UINT captionId, UINT area, UINT place, UINT detail, UINT textId,
                    UINT text2Id, UINT reserved, UINT style, ...);
int ShowMciError(HINSTANCE instance, HWND owner, UINT captionId, UINT area, UINT place, UINT detail, DWORD mciError);
int ShowInternalError(HINSTANCE instance, HWND owner, UINT captionId, UINT code, UINT area, UINT place, UINT detail,
                      UINT reserved);
// Title = the name with its extension; directory = the rest, with its trailing backslash.
int GetPathParts(LPCSTR path, LPSTR title, LPSTR directory);
// Centres the dialog over its owner (or the screen). Returns TRUE.
BOOL PrepareDialog(HWND dialog, int how);
// The current drive's current directory: "C:\" at the root, else without a trailing backslash.
int GetWorkingDirectory(LPSTR buffer);
// A file of exactly `size_bytes` in C:\TEMP; its path (under 128 characters) in `path`.
// 0 and no file when the drive has no room or the call fails.
int CreateSizedTempFile(HINSTANCE instance, LPSTR path, DWORD size_bytes);
// Free bytes of drive `drive` (1 = A), at most 0x7FFFFFFE; -1 for a drive that is not there.
LONG GetDriveFreeBytes(int drive);
void CopyHugeBlock(void* destination, const void* source, WORD bytes);
void FillPattern(void* destination, const void* pattern, int patternBytes, DWORD count);

namespace px::common {

inline constexpr std::string_view kModuleName = "COMMON";
inline constexpr std::string_view kFileName = "COMMON.DLL";

// Registers the library module (exports by ordinal, its file in the Windows system
// directory). Idempotent; the machine's module files are installed as for every module.
void registerCommonLibrary();

// What the library keeps (tests and diagnostics).
int clientCount();
std::string clientPath(HINSTANCE instance);

}  // namespace px::common
