// INT 21h's file, drive and directory functions on the machine's drives.
#include "platform/dos/session.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace px::dos {
namespace {

class Int21FilesTest : public px::testing::MachineTest {
 protected:
  // One call: AH (and AL) in `ax`, the other registers as given; answers the registers after.
  DosRegs call(std::uint16_t ax, DosPointers pointers = {}, std::uint16_t bx = 0, std::uint16_t cx = 0,
               std::uint16_t dx = 0) {
    DosRegs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    session_.int21(r, pointers);
    return r;
  }
  static DosPointers name(std::string path, std::string target = {}) {
    DosPointers p;
    p.dsdx = std::move(path);
    p.esdi = std::move(target);
    return p;
  }
  static DosPointers bytes(std::uint8_t* buffer) {
    DosPointers p;
    p.buffer = buffer;
    return p;
  }

  DosSession session_;
};

TEST_F(Int21FilesTest, CreateWriteSeekReadCloseRoundTrip) {
  const DosRegs created = call(0x3C00, name("C:\\TEMP\\ROUND.DAT"));
  ASSERT_FALSE(created.carry);
  const std::uint16_t handle = created.ax;
  std::string text = "hello world";
  const DosRegs written = call(0x4000, bytes(reinterpret_cast<std::uint8_t*>(text.data())), handle,
                               static_cast<std::uint16_t>(text.size()));
  EXPECT_FALSE(written.carry);
  EXPECT_EQ(written.ax, text.size());

  const DosRegs end = call(0x4202, {}, handle, 0, 0);  // to the end: DX:AX is the size
  EXPECT_EQ(end.ax, 11);
  EXPECT_EQ(end.dx, 0);
  EXPECT_EQ(call(0x4200, {}, handle, 0, 6).ax, 6);
  std::uint8_t buffer[16] = {};
  const DosRegs read = call(0x3F00, bytes(buffer), handle, 16);
  EXPECT_EQ(read.ax, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "world");
  EXPECT_FALSE(call(0x3E00, {}, handle).carry);
  EXPECT_EQ(call(0x3E00, {}, handle).ax, 6);  // closed twice: invalid handle

  // A C runtime stream and INT 21h read one file through one handle.
  Stream* stream = fopen("C:\\TEMP\\ROUND.DAT", "rb");
  ASSERT_NE(stream, nullptr);
  std::uint8_t first[5] = {};
  EXPECT_EQ(call(0x3F00, bytes(first), static_cast<std::uint16_t>(fileno(stream)), 5).ax, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 5), "hello");
  fclose(stream);

  // Open for writing, write nothing at 5: the file ends there.
  const std::uint16_t again = call(0x3D01, name("C:\\TEMP\\ROUND.DAT")).ax;
  call(0x4200, {}, again, 0, 5);
  EXPECT_FALSE(call(0x4000, {}, again, 0).carry);
  call(0x3E00, {}, again);
  EXPECT_EQ(std::filesystem::file_size(hostPath("C/TEMP/ROUND.DAT")), 5u);
}

TEST_F(Int21FilesTest, SeeksBeyond32BitsFailAndLeaveThePosition) {
  // A sparse file of 4 GB + 50 MB: its end does not fit DX:AX.
  std::ofstream(hostPath("C/TEMP/HUGE.DAT")) << "";
  std::filesystem::resize_file(hostPath("C/TEMP/HUGE.DAT"), (4ull << 30) + (50ull << 20));
  const std::uint16_t handle = call(0x3D00, name("C:\\TEMP\\HUGE.DAT")).ax;
  EXPECT_EQ(call(0x4200, {}, handle, 0, 7).ax, 7);
  const DosRegs end = call(0x4202, {}, handle, 0, 0);
  EXPECT_TRUE(end.carry);
  EXPECT_EQ(end.ax, 25);  // seek error
  const DosRegs here = call(0x4201, {}, handle, 0, 0);
  EXPECT_FALSE(here.carry);
  EXPECT_EQ(here.ax, 7);
  EXPECT_EQ(here.dx, 0);
  // The last position DX:AX can carry is reached, one past it is not.
  const DosRegs last = call(0x4202, {}, handle, 0xFCDF, 0xFFFF);  // end - (50 MB + 1)
  EXPECT_FALSE(last.carry);
  EXPECT_EQ(last.dx, 0xFFFF);
  EXPECT_EQ(last.ax, 0xFFFF);
  EXPECT_TRUE(call(0x4201, {}, handle, 0, 1).carry);
  call(0x3E00, {}, handle);
}

TEST_F(Int21FilesTest, ErrorsCarryTheirDosCodes) {
  std::ofstream(hostPath("C/TEMP/A.TXT")) << "a";
  std::ofstream(hostPath("C/TEMP/B.TXT")) << "b";
  struct Case {
    const char* what;
    std::uint16_t ax;
    DosPointers pointers;
    std::uint16_t error;
  };
  const Case cases[] = {
      {"open a missing file", 0x3D00, name("C:\\TEMP\\NONE.TXT"), 2},
      {"open in a missing directory", 0x3D00, name("C:\\NODIR\\A.TXT"), 3},
      {"create in a missing directory", 0x3C00, name("C:\\NODIR\\A.TXT"), 3},
      {"delete a directory", 0x4100, name("C:\\TEMP"), 5},
      {"delete a missing file", 0x4100, name("C:\\TEMP\\NONE.TXT"), 2},
      {"rename onto an existing name", 0x5600, name("C:\\TEMP\\A.TXT", "C:\\TEMP\\B.TXT"), 5},
      {"rename a missing file", 0x5600, name("C:\\TEMP\\NONE.TXT", "C:\\TEMP\\C.TXT"), 2},
      {"attributes of a missing file", 0x4300, name("C:\\TEMP\\NONE.TXT"), 2},
      {"an unknown function", 0x9900, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DosRegs r = call(c.ax, c.pointers);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, c.error);
  }
  EXPECT_EQ(call(0x3F00, {}, 99, 1).ax, 6);
  // Nothing was lost by the refused rename; a rename to a free name moves the file.
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/TEMP/B.TXT")));
  EXPECT_FALSE(call(0x5600, name("C:\\TEMP\\A.TXT", "C:\\TEMP\\C.TXT")).carry);
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/TEMP/C.TXT")));
  EXPECT_FALSE(call(0x4100, name("C:\\TEMP\\C.TXT")).carry);
  EXPECT_FALSE(std::filesystem::exists(hostPath("C/TEMP/C.TXT")));
}

TEST_F(Int21FilesTest, AttributesDrivesAndCurrentDirectory) {
  std::ofstream(hostPath("C/TEMP/RO.TXT")) << "x";
  setFileReadOnly("C:\\TEMP\\RO.TXT", true);
  EXPECT_EQ(call(0x4300, name("C:\\TEMP\\RO.TXT")).cx & 0x01, 0x01);
  EXPECT_EQ(call(0x4300, name("C:\\TEMP")).cx & 0x10, 0x10);
  setFileReadOnly("C:\\TEMP\\RO.TXT", false);

  EXPECT_EQ(call(0x1900).ax & 0xFF, 2);              // C:
  EXPECT_EQ(call(0x0E00, {}, 0, 0, 3).ax & 0xFF, 26);  // select D:, 26 drive letters
  EXPECT_EQ(call(0x1900).ax & 0xFF, 3);
  call(0x0E00, {}, 0, 0, 2);

  ASSERT_EQ(changeDirectory("C:\\WINDOWS\\SYSTEM"), 0);
  std::uint8_t buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  EXPECT_FALSE(call(0x4700, bytes(buffer), 0, 0, 0).carry);  // DL 0: the current drive
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "WINDOWS\\SYSTEM");
  EXPECT_FALSE(call(0x4700, bytes(buffer), 0, 0, 4).carry);  // DL 4: D:, at its root
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "");
  EXPECT_EQ(call(0x4700, bytes(buffer), 0, 0, 20).ax, 15);  // T: is not there
}

}  // namespace
}  // namespace px::dos
