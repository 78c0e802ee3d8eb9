// The machine's disk cache: a SMARTDrive-like write-behind cache that a program can find and
// switch through either of its two control interfaces.
//
// - The character device "SMARTAAR" (older caches): INT 21h 3D00h opens it, 4402h reads its
//   44-byte status block (byte 2 non-zero = caching on), 4403h writes a one-byte command
//   (2 disables caching, 3 enables it), 3Eh closes it. It switches the cache as a whole.
// - The multiplex interrupt (newer caches): INT 2Fh AX = 4A10h, BX = 0 answers AX = BABEh when
//   installed; BX = 3 with BP = drive (0 = A) and DL = 0 (get), 3 (write caching on) or
//   4 (write caching off) answers DL = the drive's status (bit 6 set = write caching off).
//
// The machine has one cache in one of three configurations (none, device, multiplex); every
// command reaching it is logged `diskcache` (interface, command, drive, state).
//
// Kept in this header so that Windows programs, which reach MS-DOS through the kernel, can
// call it without the DOS session library.
#pragma once

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/dos/session.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace px::dos {

enum class DiskCacheKind { None, Device, Multiplex };

inline constexpr std::string_view kDiskCacheDeviceName = "SMARTAAR";
inline constexpr std::size_t kDiskCacheStatusBytes = 44;
inline constexpr std::size_t kDiskCacheStatusCachingByte = 2;
inline constexpr std::uint8_t kDiskCacheDisable = 2;
inline constexpr std::uint8_t kDiskCacheEnable = 3;
inline constexpr std::uint16_t kDiskCacheMultiplex = 0x4A10;
inline constexpr std::uint16_t kDiskCacheSignature = 0xBABE;
inline constexpr std::uint8_t kDiskCacheGetDrive = 0;
inline constexpr std::uint8_t kDiskCacheWriteOn = 3;
inline constexpr std::uint8_t kDiskCacheWriteOff = 4;
inline constexpr std::uint8_t kDiskCacheNoWriteBit = 0x40;
inline constexpr int kDiskCacheDrives = 26;

// DOS error codes the cache's calls answer with carry set.
inline constexpr std::uint16_t kDosInvalidFunction = 1;
inline constexpr std::uint16_t kDosFileNotFound = 2;
inline constexpr std::uint16_t kDosInvalidHandle = 6;

struct DiskCache {
  DiskCacheKind kind = DiskCacheKind::None;
  bool cachingOn = true;                        // device: the whole cache
  std::array<bool, kDiskCacheDrives> writeOn{};  // multiplex: write caching per drive
  std::uint16_t openHandle = 0;                 // device: the handle while open (0: closed)
  std::uint16_t nextHandle = 5;                 // the first handle after the standard five
  DiskCache() { writeOn.fill(true); }
};

// The current machine's cache.
inline DiskCache& diskCache() { return machine().state<DiskCache>(); }

// Installs the cache in a configuration with caching (and every drive's write caching) on or
// off. DiskCacheKind::None removes it.
inline void installDiskCache(DiskCacheKind kind, bool on = true) {
  DiskCache& cache = diskCache();
  cache = DiskCache{};
  cache.kind = kind;
  cache.cachingOn = on;
  cache.writeOn.fill(on);
}

namespace diskcache_detail {

inline void log(std::string_view interfaceName, std::string_view command, int drive, bool state) {
  eventLog().add("diskcache", {{"interface", std::string(interfaceName)},
                               {"command", std::string(command)},
                               {"drive", drive},
                               {"state", state ? "on" : "off"}});
}

inline void fail(DosRegs& regs, std::uint16_t code) {
  regs.ax = code;
  regs.carry = true;
}

inline bool isDeviceName(std::string_view name) {
  // "SMARTAAR" with or without a path or trailing blanks, in any case.
  const std::size_t slash = name.find_last_of("\\:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() != kDiskCacheDeviceName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != kDiskCacheDeviceName[i]) return false;
  return true;
}

inline void open(DosRegs& regs, std::string_view name) {
  DiskCache& cache = diskCache();
  if (cache.kind != DiskCacheKind::Device || !isDeviceName(name)) return fail(regs, kDosFileNotFound);
  cache.openHandle = cache.nextHandle++;
  regs.ax = cache.openHandle;
  regs.carry = false;
  log("device", "open", -1, cache.cachingOn);
}

inline void close(DosRegs& regs) {
  DiskCache& cache = diskCache();
  if (cache.openHandle == 0 || regs.bx != cache.openHandle) return fail(regs, kDosInvalidHandle);
  cache.openHandle = 0;
  regs.carry = false;
  log("device", "close", -1, cache.cachingOn);
}

inline void ioctlRead(DosRegs& regs, std::span<std::uint8_t> buffer) {
  DiskCache& cache = diskCache();
  if (cache.openHandle == 0 || regs.bx != cache.openHandle) return fail(regs, kDosInvalidHandle);
  std::array<std::uint8_t, kDiskCacheStatusBytes> status{};
  status[kDiskCacheStatusCachingByte] = cache.cachingOn ? 1 : 0;
  const std::size_t n = std::min<std::size_t>({regs.cx, buffer.size(), status.size()});
  std::copy_n(status.begin(), n, buffer.begin());
  regs.ax = static_cast<std::uint16_t>(n);
  regs.carry = false;
  log("device", "status", -1, cache.cachingOn);
}

inline void ioctlWrite(DosRegs& regs, std::span<const std::uint8_t> buffer) {
  DiskCache& cache = diskCache();
  if (cache.openHandle == 0 || regs.bx != cache.openHandle) return fail(regs, kDosInvalidHandle);
  if (regs.cx < 1 || buffer.empty()) return fail(regs, kDosInvalidFunction);
  const std::uint8_t command = buffer[0];
  if (command == kDiskCacheDisable) cache.cachingOn = false;
  else if (command == kDiskCacheEnable) cache.cachingOn = true;
  else return fail(regs, kDosInvalidFunction);
  regs.ax = 1;
  regs.carry = false;
  log("device", command == kDiskCacheDisable ? "disable" : "enable", -1, cache.cachingOn);
}

}  // namespace diskcache_detail

// INT 21h as a program issues it for the cache's character device: 3Dh open (the name that
// DS:DX points at is `name`), 3Eh close (BX), 4402h IOCTL read of CX bytes into `buffer`,
// 4403h IOCTL write of CX bytes from `buffer`. Carry with AX = the DOS error on failure (file
// not found when no device cache is installed, invalid handle for a handle it did not give).
inline void int21CacheDevice(DosRegs& regs, std::string_view name, std::span<std::uint8_t> buffer) {
  using namespace diskcache_detail;
  switch (regs.ah()) {
    case 0x3D:
      return open(regs, name);
    case 0x3E:
      return close(regs);
    case 0x44:
      if (regs.al() == 0x02) return ioctlRead(regs, buffer);
      if (regs.al() == 0x03) return ioctlWrite(regs, buffer);
      return fail(regs, kDosInvalidFunction);
    default:
      return fail(regs, kDosInvalidFunction);
  }
}

// INT 2Fh. AX = 4A10h reaches the multiplex cache when installed; every other call (and the
// cache's calls when none answers) leaves the registers as they were.
inline void int2f(DosRegs& regs) {
  using namespace diskcache_detail;
  DiskCache& cache = diskCache();
  if (regs.ax != kDiskCacheMultiplex || cache.kind != DiskCacheKind::Multiplex) return;
  if (regs.bx == 0) {
    regs.ax = kDiskCacheSignature;
    log("multiplex", "installed", -1, true);
    return;
  }
  if (regs.bx != 3 || regs.bp >= kDiskCacheDrives) return;
  const int drive = regs.bp;
  const std::uint8_t function = static_cast<std::uint8_t>(regs.dx & 0xFF);
  if (function == kDiskCacheWriteOn) cache.writeOn[drive] = true;
  else if (function == kDiskCacheWriteOff) cache.writeOn[drive] = false;
  else if (function != kDiskCacheGetDrive) return;
  const std::uint8_t status = cache.writeOn[drive] ? 0 : kDiskCacheNoWriteBit;
  regs.dx = static_cast<std::uint16_t>((regs.dx & 0xFF00) | status);
  regs.ax = kDiskCacheSignature;
  const char* command = function == kDiskCacheWriteOn ? "write-on" : function == kDiskCacheWriteOff ? "write-off" : "get";
  log("multiplex", command, drive, cache.writeOn[drive]);
}

}  // namespace px::dos
