/*
 * Keeps the machine's single DiskCache and answers both of its control paths. installDiskCache
 * resets it and sets its configuration. int21CacheDevice sends INT 21h open, close and IOCTL read
 * or write to the device handlers, which act only while the kind is Device, and the handle calls
 * also need the handle it gave. int2f serves the multiplex query and per-drive write switching
 * only while the kind is Multiplex. Each command that succeeds adds a diskcache entry to the event
 * log; failures add none.
 */
#include "platform/dos/diskcache.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"

#include <algorithm>
#include <cctype>

namespace px::dos {

DiskCache& diskCache() { return machine().state<DiskCache>(); }

void installDiskCache(DiskCacheKind kind, bool on) {
  DiskCache& cache = diskCache();
  // Resetting to a fresh DiskCache also forgets any open device handle and restarts handle
  // numbering at 5, so a reinstall keeps nothing from the previous configuration.
  cache = DiskCache{};
  cache.kind = kind;
  cache.cachingOn = on;
  cache.writeOn.fill(on);
}

namespace {

void log(std::string_view interfaceName, std::string_view command, int drive, bool state) {
  eventLog().add("diskcache", {{"interface", std::string(interfaceName)},
                               {"command", std::string(command)},
                               {"drive", drive},
                               {"state", state ? "on" : "off"}});
}

void fail(DosRegs& regs, std::uint16_t code) {
  regs.ax = code;
  regs.carry = true;
}

bool isDeviceName(std::string_view name) {
  // "SMARTAAR" with or without a path or trailing blanks, in any case.
  const std::size_t slash = name.find_last_of("\\:");
  // Only the part after the last backslash or colon is compared, so "C:\DEV\smartaar  " matches.
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() != kDiskCacheDeviceName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != kDiskCacheDeviceName[i]) return false;
  return true;
}

void open(DosRegs& regs, std::string_view name) {
  DiskCache& cache = diskCache();
  if (cache.kind != DiskCacheKind::Device || !isDeviceName(name)) return fail(regs, kDosFileNotFound);
  // Each open takes a new number, but openHandle holds only one, so only the most recent handle is
  // accepted by the later calls.
  cache.openHandle = cache.nextHandle++;
  regs.ax = cache.openHandle;
  regs.carry = false;
  log("device", "open", -1, cache.cachingOn);
}

void close(DosRegs& regs) {
  DiskCache& cache = diskCache();
  if (cache.openHandle == 0 || regs.bx != cache.openHandle) return fail(regs, kDosInvalidHandle);
  cache.openHandle = 0;
  regs.carry = false;
  log("device", "close", -1, cache.cachingOn);
}

void ioctlRead(DosRegs& regs, std::span<std::uint8_t> buffer) {
  DiskCache& cache = diskCache();
  if (cache.openHandle == 0 || regs.bx != cache.openHandle) return fail(regs, kDosInvalidHandle);
  std::array<std::uint8_t, kDiskCacheStatusBytes> status{};
  status[kDiskCacheStatusCachingByte] = cache.cachingOn ? 1 : 0;
  // The copy is clipped to CX, to the buffer and to the 44-byte block, and AX reports the count;
  // for example, CX = 10 copies 10 bytes with the caching flag at index 2.
  const std::size_t n = std::min<std::size_t>({regs.cx, buffer.size(), status.size()});
  std::copy_n(status.begin(), n, buffer.begin());
  regs.ax = static_cast<std::uint16_t>(n);
  regs.carry = false;
  log("device", "status", -1, cache.cachingOn);
}

void ioctlWrite(DosRegs& regs, std::span<const std::uint8_t> buffer) {
  DiskCache& cache = diskCache();
  if (cache.openHandle == 0 || regs.bx != cache.openHandle) return fail(regs, kDosInvalidHandle);
  // Only the first byte is read as the command; a longer write still answers AX = 1.
  if (regs.cx < 1 || buffer.empty()) return fail(regs, kDosInvalidFunction);
  const std::uint8_t command = buffer[0];
  if (command == kDiskCacheDisable) cache.cachingOn = false;
  else if (command == kDiskCacheEnable) cache.cachingOn = true;
  else return fail(regs, kDosInvalidFunction);
  regs.ax = 1;
  regs.carry = false;
  log("device", command == kDiskCacheDisable ? "disable" : "enable", -1, cache.cachingOn);
}

}  // namespace

void int21CacheDevice(DosRegs& regs, std::string_view name, std::span<std::uint8_t> buffer) {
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

void int2f(DosRegs& regs) {
  DiskCache& cache = diskCache();
  if (regs.ax != kDiskCacheMultiplex || cache.kind != DiskCacheKind::Multiplex) return;
  if (regs.bx == 0) {
    regs.ax = kDiskCacheSignature;
    log("multiplex", "installed", -1, true);
    return;
  }
  // Only BX = 3 with a drive below 26 goes on; any other BX returns with the registers untouched.
  if (regs.bx != 3 || regs.bp >= kDiskCacheDrives) return;
  const int drive = regs.bp;
  const std::uint8_t function = static_cast<std::uint8_t>(regs.dx & 0xFF);
  if (function == kDiskCacheWriteOn) cache.writeOn[drive] = true;
  else if (function == kDiskCacheWriteOff) cache.writeOn[drive] = false;
  else if (function != kDiskCacheGetDrive) return;
  // The low byte of DX becomes 0 or 40h while DH is kept, and AX gets the signature as well.
  const std::uint8_t status = cache.writeOn[drive] ? 0 : kDiskCacheNoWriteBit;
  regs.dx = static_cast<std::uint16_t>((regs.dx & 0xFF00) | status);
  regs.ax = kDiskCacheSignature;
  const char* command = function == kDiskCacheWriteOn ? "write-on" : function == kDiskCacheWriteOff ? "write-off" : "get";
  log("multiplex", command, drive, cache.writeOn[drive]);
}

}  // namespace px::dos
