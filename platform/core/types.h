// Win16 data types as the suite's programs see them.
//
// Handles are non-zero 16-bit values; WPARAM carries 16 bits; LPARAM is wide enough for a
// native pointer and uses Win16 packing (MAKELONG / LOWORD / HIWORD) on its low 32 bits.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint16_t;
using BOOL = int;
using WPARAM = std::uint16_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using HFILE = int;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

using HANDLE = std::uint16_t;
using HWND = HANDLE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HTASK = HANDLE;
using HMENU = HANDLE;
using HACCEL = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HBITMAP = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HFONT = HANDLE;
using HRGN = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HRSRC = HANDLE;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr HFILE HFILE_ERROR = -1;

constexpr WORD LOWORD(std::intptr_t v) { return static_cast<WORD>(static_cast<std::uintptr_t>(v) & 0xFFFF); }
constexpr WORD HIWORD(std::intptr_t v) { return static_cast<WORD>((static_cast<std::uintptr_t>(v) >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>(v >> 8); }
constexpr LPARAM MAKELONG(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16)));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
constexpr WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | (high << 8)); }

// Resource names: an integer id travels in place of a string pointer, as in Win16.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }
inline WORD RESOURCE_ID(LPCSTR name) { return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)); }

struct POINT {
  int x = 0;
  int y = 0;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct SIZE {
  int cx = 0;
  int cy = 0;
};
