// Register sets: what a V86 or protected-mode client had in its registers when it called a
// driver's API, and what control messages carry (EBX = the VM).
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>

namespace px::vmm {

inline constexpr std::uint32_t kCarryFlag = 0x0001;

// Every field defaults to zero, so an untouched set compares equal to ClientRegs{}.
struct ClientRegs {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
  std::uint16_t ds = 0, es = 0, ss = 0, cs = 0;
  std::uint32_t eip = 0;
  std::uint32_t eflags = 0;
  bool protectedMode = false;

  std::uint16_t ax() const { return static_cast<std::uint16_t>(eax); }
  std::uint16_t bx() const { return static_cast<std::uint16_t>(ebx); }
  std::uint16_t cx() const { return static_cast<std::uint16_t>(ecx); }
  std::uint16_t dx() const { return static_cast<std::uint16_t>(edx); }
  std::uint16_t di() const { return static_cast<std::uint16_t>(edi); }
  std::uint16_t sp() const { return static_cast<std::uint16_t>(esp); }
  // Keeps ESP's upper half, as the setters below do for the other registers.
  void setSp(std::uint16_t v) { esp = (esp & 0xFFFF0000u) | v; }
  std::uint8_t dh() const { return static_cast<std::uint8_t>(edx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(edx); }
  // Keeps the upper 16 bits: setAx(0x1234) on eax 0xABCD0000 gives 0xABCD1234.
  void setAx(std::uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
  void setBx(std::uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
  void setCx(std::uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
  void setDx(std::uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
  // setDhDl(0x12, 0x34) stores DX = 0x1234, leaving EDX's upper half alone.
  void setDhDl(std::uint8_t dh, std::uint8_t dl) { setDx(static_cast<std::uint16_t>((dh << 8) | dl)); }

  bool carry() const { return (eflags & kCarryFlag) != 0; }
  // Changes only the carry bit, bit 0 of eflags, and leaves the other flags as they were.
  void setCarry(bool on) { eflags = on ? (eflags | kCarryFlag) : (eflags & ~kCarryFlag); }

  // Compares every field, protectedMode and the segment registers included.
  bool operator==(const ClientRegs&) const = default;
};

}  // namespace px::vmm
