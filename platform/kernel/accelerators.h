// Accelerator tables: the Win16 binary form and the loaded tables TranslateAccelerator reads.
//
// Binary form: 5-byte entries, u8 flags, u16 key (a virtual key with FVIRTKEY, else a
// character), u16 command id; the last entry has 0x80 in its flags.
#pragma once

#include "platform/core/types.h"

#include <optional>
#include <span>
#include <vector>

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

namespace px {

struct AcceleratorEntry {
  BYTE flags = 0;   // FVIRTKEY | FSHIFT | FCONTROL | FALT | FNOINVERT
  WORD key = 0;
  WORD command = 0;
  bool operator==(const AcceleratorEntry&) const = default;
};

std::vector<BYTE> buildAcceleratorTable(const std::vector<AcceleratorEntry>& entries);
// Entries up to the one marked last; nullopt when the bytes end inside an entry or before it.
std::optional<std::vector<AcceleratorEntry>> parseAcceleratorTable(std::span<const BYTE> bytes);

// The entries of a table LoadAccelerators gave (nullptr for any other handle).
const std::vector<AcceleratorEntry>* acceleratorEntries(HACCEL table);

}  // namespace px

// Loaded once per module and name: a second load gives the same handle. Failure point
// "user.resource".
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
