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
#pragma once

#include "platform/dos/session.h"

#include <array>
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
DiskCache& diskCache();

// Installs the cache in a configuration with caching (and every drive's write caching) on or
// off. DiskCacheKind::None removes it.
void installDiskCache(DiskCacheKind kind, bool on = true);

// INT 21h as a program issues it for the cache's character device: 3Dh open (the name that
// DS:DX points at is `name`), 3Eh close (BX), 4402h IOCTL read of CX bytes into `buffer`,
// 4403h IOCTL write of CX bytes from `buffer`. Carry with AX = the DOS error on failure (file
// not found when no device cache is installed, invalid handle for a handle it did not give).
void int21CacheDevice(DosRegs& regs, std::string_view name, std::span<std::uint8_t> buffer);

// INT 2Fh. AX = 4A10h reaches the multiplex cache when installed; every other call (and the
// cache's calls when none answers) leaves the registers as they were.
void int2f(DosRegs& regs);

}  // namespace px::dos
