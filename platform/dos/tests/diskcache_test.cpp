/*
 * Tests the emulated disk cache in its two kinds: a device opened by name and driven through
 * int21CacheDevice's open, status read, command write and close, and an interface reached through
 * int2f with AX set to kDiskCacheMultiplex. Each test installs one kind, or none, with
 * installDiskCache, then checks the answered registers, the shared diskCache() flags and the
 * "diskcache" entries in the event log. The fixture resets the machine before each test and shuts
 * it down after, so an install made by one test is not seen by the next.
 */
#include "platform/dos/diskcache.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

namespace px::dos {
namespace {

class DiskCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineConfig config;
    config.directory = std::filesystem::temp_directory_path();
    machine().reset(config);
  }
  void TearDown() override { machine().shutdown(); }

  // Sets only AX, BX and CX; the other registers keep their DosRegs defaults unless a helper sets
  // them after.
  static DosRegs call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
    DosRegs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    return r;
  }

  // Opens the device; 0 when it cannot.
  static std::uint16_t openDevice(std::string_view name = "SMARTAAR") {
    // A refused open sets carry, and 0 is then the answer, so the tests use 0 as "no handle".
    DosRegs r = call(0x3D00);
    int21CacheDevice(r, name, {});
    return r.carry ? 0 : r.ax;
  }

  static std::uint8_t statusByte(std::uint16_t handle) {
    std::array<std::uint8_t, kDiskCacheStatusBytes> status{};
    // Prefilled with 0xEE so a byte the device never writes cannot pass for a real 0 or 1.
    status.fill(0xEE);
    // CX asks for the whole status block; AX must answer that same count.
    DosRegs r = call(0x4402, handle, kDiskCacheStatusBytes);
    int21CacheDevice(r, {}, status);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, kDiskCacheStatusBytes);
    return status[kDiskCacheStatusCachingByte];
  }

  static DosRegs writeCommand(std::uint16_t handle, std::uint8_t command) {
    std::array<std::uint8_t, 1> byte{command};
    // One command byte with CX 1; the registers come back so callers can check carry.
    DosRegs r = call(0x4403, handle, 1);
    int21CacheDevice(r, {}, byte);
    return r;
  }

  // BX picks the subfunction, BP the drive (0 is A:) and DL the command; only the low byte of DX
  // is set. With no multiplex cache installed, AX comes back still holding kDiskCacheMultiplex.
  static DosRegs multiplex(std::uint16_t bx, std::uint16_t bp = 0, std::uint8_t dl = 0) {
    DosRegs r = call(kDiskCacheMultiplex, bx);
    r.bp = bp;
    r.dx = dl;
    int2f(r);
    return r;
  }

  static std::vector<std::string> commands() {
    std::vector<std::string> out;
    // Each entry becomes "interface command", in log order.
    for (const auto& e : eventLog().ofKind("diskcache")) out.push_back(e["interface"] + " " + e["command"]);
    return out;
  }
};

TEST_F(DiskCacheTest, WithoutACacheNothingAnswersAndNothingIsLogged) {
  EXPECT_EQ(openDevice(), 0);
  DosRegs r = multiplex(0);
  EXPECT_EQ(r.ax, kDiskCacheMultiplex);  // unchanged: nobody is installed
  r = multiplex(3, 2, kDiskCacheWriteOff);
  EXPECT_EQ(r.ax, kDiskCacheMultiplex);
  EXPECT_EQ(eventLog().count("diskcache"), 0u);
}

TEST_F(DiskCacheTest, TheDeviceReportsAndSwitchesTheWholeCache) {
  installDiskCache(DiskCacheKind::Device, true);
  // Lower case is accepted: the name is matched without regard to case.
  const std::uint16_t h = openDevice("smartaar");
  ASSERT_NE(h, 0);
  EXPECT_EQ(statusByte(h), 1);
  EXPECT_FALSE(writeCommand(h, kDiskCacheDisable).carry);
  EXPECT_FALSE(diskCache().cachingOn);
  EXPECT_EQ(statusByte(h), 0);
  EXPECT_FALSE(writeCommand(h, kDiskCacheEnable).carry);
  EXPECT_TRUE(diskCache().cachingOn);
  EXPECT_TRUE(writeCommand(h, 7).carry);  // not a command of the device

  // After this close, the status read on the same handle is refused with kDosInvalidHandle.
  DosRegs close = call(0x3E00, h);
  int21CacheDevice(close, {}, {});
  EXPECT_FALSE(close.carry);
  // A closed handle is refused.
  std::array<std::uint8_t, kDiskCacheStatusBytes> status{};
  DosRegs r = call(0x4402, h, kDiskCacheStatusBytes);
  int21CacheDevice(r, {}, status);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kDosInvalidHandle);

  // Six entries: neither the refused command 7 nor the read on the closed handle is logged.
  EXPECT_EQ(commands(), (std::vector<std::string>{"device open", "device status", "device disable", "device status",
                                                  "device enable", "device close"}));
  // The multiplex interface is not there with a device cache.
  EXPECT_EQ(multiplex(0).ax, kDiskCacheMultiplex);
}

TEST_F(DiskCacheTest, OtherNamesAreNotTheDevice) {
  installDiskCache(DiskCacheKind::Device, true);
  EXPECT_EQ(openDevice("SMARTDRV"), 0);
  // A path in front of the name still opens the device; SMARTDRV does not.
  EXPECT_NE(openDevice("C:\\DEV\\SMARTAAR"), 0);
}

TEST_F(DiskCacheTest, TheMultiplexCacheKeepsAWriteFlagPerDrive) {
  installDiskCache(DiskCacheKind::Multiplex, true);
  EXPECT_EQ(multiplex(0).ax, kDiskCacheSignature);
  EXPECT_EQ(kDiskCacheSignature, 47806);

  // BP 3 is D:; DL answers the no-write bit, and only writeOn[3] changes while C: (index 2) stays
  // on.
  DosRegs off = multiplex(3, 3, kDiskCacheWriteOff);  // D:
  EXPECT_EQ(off.dx & 0xFF, kDiskCacheNoWriteBit);
  EXPECT_FALSE(diskCache().writeOn[3]);
  EXPECT_TRUE(diskCache().writeOn[2]);
  EXPECT_EQ(multiplex(3, 2, kDiskCacheGetDrive).dx & 0xFF, 0);
  EXPECT_EQ(multiplex(3, 3, kDiskCacheGetDrive).dx & 0xFF, kDiskCacheNoWriteBit);
  multiplex(3, 3, kDiskCacheWriteOn);
  EXPECT_TRUE(diskCache().writeOn[3]);

  const auto entries = eventLog().ofKind("diskcache");
  // Five entries: the query at BX 0 is entries[0], then write-off, two get-drive calls and
  // write-on.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[1]["command"], "write-off");
  EXPECT_EQ(entries[1].number("drive"), 3);
  EXPECT_EQ(entries[1]["state"], "off");
  EXPECT_EQ(entries[4]["command"], "write-on");
  EXPECT_EQ(entries[4]["state"], "on");
  // The device is not there with a multiplex cache.
  EXPECT_EQ(openDevice(), 0);
}

TEST_F(DiskCacheTest, ACacheInstalledOffStartsOffEverywhere) {
  installDiskCache(DiskCacheKind::Multiplex, false);
  // Installed off, even drive A: (BP 0) reports the no-write bit; the device installed next
  // likewise reports caching as 0.
  EXPECT_EQ(multiplex(3, 0, kDiskCacheGetDrive).dx & 0xFF, kDiskCacheNoWriteBit);
  installDiskCache(DiskCacheKind::Device, false);
  const std::uint16_t h = openDevice();
  EXPECT_EQ(statusByte(h), 0);
}

}  // namespace
}  // namespace px::dos
