/*
 * Implements the Win16 string calls on top of the px code page functions: copying, length and
 * ordering of NUL-terminated bytes, ANSI case mapping, character classes, and OEM/ANSI conversion.
 * Each public call checks its pointers, then passes the bytes to one of a few helpers in the
 * unnamed namespace. The helper takes the px mapping function as its per-byte step, so upper and
 * lower case, or OEM and ANSI, share one loop. No helper keeps state between calls.
 */
#include "platform/kernel/strings.h"

#include <cstdint>
#include <cstring>

namespace {

using px::cp1252Lower;
using px::cp1252Upper;

unsigned char byteAt(LPCSTR text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// -1, 0 or 1 by the lower-case byte values; `tieBreak` then looks at the first difference.
int compareStrings(LPCSTR a, LPCSTR b, bool tieBreak) {
  // Null sorts before any string and equals only another null.
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  // SIZE_MAX marks that no raw byte has differed yet; only the first raw difference is kept, for
  // the tie-break.
  std::size_t firstDifference = SIZE_MAX;
  for (std::size_t i = 0;; ++i) {
    const unsigned char ca = byteAt(a, i);
    const unsigned char cb = byteAt(b, i);
    const unsigned char la = cp1252Lower(ca);
    const unsigned char lb = cp1252Lower(cb);
    // Example: "abc" against "ABD" matches lower-cased at indexes 0 and 1, then 'c' < 'd' gives -1
    // without looking at case.
    if (la != lb) return la < lb ? -1 : 1;
    if (ca != cb && firstDifference == SIZE_MAX) firstDifference = i;
    if (ca == 0) break;
  }
  // Example: "abc" against "aBc" never differs once lower-cased, and firstDifference is 1. lstrcmp
  // answers -1 because a's 'b' is lower case, and lstrcmpi answers 0.
  if (!tieBreak || firstDifference == SIZE_MAX) return 0;
  // Same letters, different case: the lower-case one sorts first.
  return px::cp1252IsLower(byteAt(a, firstDifference)) ? -1 : 1;
}

// A pointer whose bits above the low 16 are all zero is taken as a character value, not an
// address.
bool isSingleCharacter(LPCSTR pointer) { return (reinterpret_cast<std::uintptr_t>(pointer) >> 16) == 0; }

template <typename Map>
LPSTR mapCase(LPSTR textOrCharacter, Map map) {
  if (isSingleCharacter(textOrCharacter)) {
    const auto c = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(textOrCharacter) & 0xFF);
    // The mapped low byte goes back in the pointer's place, so AnsiUpper given the value of 'a'
    // returns the value of 'A'.
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(map(c)));
  }
  // Otherwise the string is rewritten in place up to its terminator, and the same pointer is
  // returned.
  for (char* p = textOrCharacter; *p != 0; ++p) *p = static_cast<char>(map(static_cast<unsigned char>(*p)));
  return textOrCharacter;
}

template <typename Map>
UINT mapBuffer(LPSTR buffer, UINT length, Map map) {
  if (buffer == nullptr) return 0;
  // Runs over exactly length bytes, NUL bytes included, and adds no terminator.
  for (UINT i = 0; i < length; ++i) buffer[i] = static_cast<char>(map(static_cast<unsigned char>(buffer[i])));
  return length;
}

template <typename Map>
void convertString(LPCSTR source, LPSTR destination, Map map) {
  if (source == nullptr || destination == nullptr) return;
  std::size_t i = 0;
  // Each byte is read before the same index is written, which lets source and destination be one
  // buffer.
  for (; source[i] != 0; ++i) destination[i] = static_cast<char>(map(byteAt(source, i)));
  // The terminator is written too, so destination needs the source's length plus one byte.
  destination[i] = 0;
}

template <typename Map>
void convertBuffer(LPCSTR source, LPSTR destination, UINT length, Map map) {
  if (source == nullptr || destination == nullptr) return;
  // Unlike convertString, exactly length bytes and no terminator.
  for (UINT i = 0; i < length; ++i) destination[i] = static_cast<char>(map(byteAt(source, i)));
}

}  // namespace

LPSTR lstrcpy(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  // memmove, with the terminator counted in, lets the two ranges overlap.
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

LPSTR lstrcpyn(LPSTR destination, LPCSTR source, int max_chars) {
  if (destination == nullptr || source == nullptr) return nullptr;
  if (max_chars <= 0) return destination;
  // Example: max_chars 4 with "Recorder" copies 3 bytes, "Rec", then puts the NUL at index 3;
  // max_chars 1 leaves only the NUL.
  const std::size_t length = strnlen(source, static_cast<std::size_t>(max_chars - 1));
  std::memmove(destination, source, length);
  destination[length] = 0;
  return destination;
}

LPSTR lstrcat(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  // The source, terminator included, is written over destination's own terminator.
  std::memmove(destination + std::strlen(destination), source, std::strlen(source) + 1);
  return destination;
}

int lstrlen(LPCSTR text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }

int lstrcmp(LPCSTR a, LPCSTR b) { return compareStrings(a, b, true); }
int lstrcmpi(LPCSTR a, LPCSTR b) { return compareStrings(a, b, false); }

LPSTR AnsiUpper(LPSTR textOrCharacter) { return mapCase(textOrCharacter, cp1252Upper); }
LPSTR AnsiLower(LPSTR textOrCharacter) { return mapCase(textOrCharacter, cp1252Lower); }
UINT AnsiUpperBuff(LPSTR buffer, UINT length) { return mapBuffer(buffer, length, cp1252Upper); }
UINT AnsiLowerBuff(LPSTR buffer, UINT length) { return mapBuffer(buffer, length, cp1252Lower); }

LPSTR AnsiNext(LPCSTR current) {
  if (current == nullptr) return nullptr;
  // Each character is one byte; at the terminator the pointer stays where it is.
  return const_cast<LPSTR>(*current == 0 ? current : current + 1);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
  if (start == nullptr || current == nullptr) return nullptr;
  // Never steps back past start.
  return const_cast<LPSTR>(current > start ? current - 1 : start);
}

BOOL IsCharAlpha(char c) { return px::cp1252IsAlpha(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
// Digits are only ASCII '0' to '9'; letters come from the code page 1252 test.
BOOL IsCharAlphaNumeric(char c) { return (IsCharAlpha(c) || (c >= '0' && c <= '9')) ? TRUE : FALSE; }
BOOL IsCharUpper(char c) { return px::cp1252IsUpper(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharLower(char c) { return px::cp1252IsLower(static_cast<unsigned char>(c)) ? TRUE : FALSE; }

void OemToAnsi(LPCSTR oem, LPSTR ansi) { convertString(oem, ansi, px::oemToAnsi); }
void AnsiToOem(LPCSTR ansi, LPSTR oem) { convertString(ansi, oem, px::ansiToOem); }
void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length) { convertBuffer(oem, ansi, length, px::oemToAnsi); }
void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length) { convertBuffer(ansi, oem, length, px::ansiToOem); }
