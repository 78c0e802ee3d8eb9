// Write caching of the disk cache, switched off while a wave streams from or to a file. The
// older cache is reached through its character device and switches as a whole; the newer one
// through the multiplex interrupt, per drive. Switching off remembers what was found, and
// switching back on restores exactly that: a cache that was off stays off.
#include "wavedeck/transport/diskcache.h"

#include "wavedeck/per_copy.h"

#include "platform/dos/diskcache.h"
#include "platform/kernel/dospath.h"

#include <array>
#include <cctype>
#include <optional>

namespace wavedeck {

namespace {

constexpr int kMultiplexAnswer = 0x400;

// What the device or the drive was found in when caching was switched off.
struct FoundStates {
  std::optional<bool> device;
  std::array<std::optional<bool>, px::dos::kDiskCacheDrives> drives{};
};

FoundStates& found() { return perCopy<FoundStates>(); }

// 0-based drive of a path: its letter before a colon, else the current drive.
int DriveOfPath(LPCSTR path) {
  if (path && path[0] != '\0' && path[1] == ':') return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
  return std::toupper(static_cast<unsigned char>(px::currentDriveLetter())) - 'A';
}

px::dos::DosRegs Registers(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
  px::dos::DosRegs regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  return regs;
}

// The device interface: answers the handle it was opened with, 0 when there is no device.
int SwitchThroughDevice(bool on) {
  px::dos::DosRegs open = Registers(0x3D00);
  px::dos::int21CacheDevice(open, px::dos::kDiskCacheDeviceName, {});
  if (open.carry) return 0;
  const std::uint16_t handle = open.ax;

  std::array<std::uint8_t, px::dos::kDiskCacheStatusBytes> status{};
  px::dos::DosRegs read = Registers(0x4402, handle, static_cast<std::uint16_t>(status.size()));
  px::dos::int21CacheDevice(read, {}, status);
  const bool cachingOn = !read.carry && status[px::dos::kDiskCacheStatusCachingByte] != 0;

  std::optional<bool>& remembered = found().device;
  bool wanted = on;
  if (!on) remembered = cachingOn;
  else if (remembered) wanted = *remembered, remembered.reset();

  if (!read.carry && wanted != cachingOn) {
    std::array<std::uint8_t, 1> command{wanted ? px::dos::kDiskCacheEnable : px::dos::kDiskCacheDisable};
    px::dos::DosRegs write = Registers(0x4403, handle, 1);
    px::dos::int21CacheDevice(write, {}, command);
  }
  px::dos::DosRegs close = Registers(0x3E00, handle);
  px::dos::int21CacheDevice(close, {}, {});
  return handle;
}

// The multiplex interface: 400h when the cache answered, 0 when none is installed.
int SwitchThroughMultiplex(int drive, bool on) {
  px::dos::DosRegs check = Registers(px::dos::kDiskCacheMultiplex, 0);
  px::dos::int2f(check);
  if (check.ax != px::dos::kDiskCacheSignature) return 0;
  if (drive < 0 || drive >= px::dos::kDiskCacheDrives) return kMultiplexAnswer;

  std::optional<bool>& remembered = found().drives[static_cast<std::size_t>(drive)];
  bool wanted = on;
  if (!on) {
    px::dos::DosRegs get = Registers(px::dos::kDiskCacheMultiplex, 3);
    get.bp = static_cast<std::uint16_t>(drive);
    get.dx = px::dos::kDiskCacheGetDrive;
    px::dos::int2f(get);
    remembered = (get.dx & px::dos::kDiskCacheNoWriteBit) == 0;
  } else if (remembered) {
    wanted = *remembered;
    remembered.reset();
    if (!wanted) return kMultiplexAnswer;  // it was off before: leave it off
  }
  px::dos::DosRegs set = Registers(px::dos::kDiskCacheMultiplex, 3);
  set.bp = static_cast<std::uint16_t>(drive);
  set.dx = wanted ? px::dos::kDiskCacheWriteOn : px::dos::kDiskCacheWriteOff;
  px::dos::int2f(set);
  return kMultiplexAnswer;
}

}  // namespace

int SetDiskWriteCache(LPCSTR path, int on) {
  const int drive = DriveOfPath(path);
  if (int handle = SwitchThroughDevice(on != 0)) return handle;
  return SwitchThroughMultiplex(drive, on != 0);
}

}  // namespace wavedeck
