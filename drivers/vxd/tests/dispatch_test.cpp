/*
 * Tests vmm::api dispatch for the two test drivers. A call whose group (DH) or function (DL) falls
 * outside a driver's tables returns the caller's registers untouched except for carry being set.
 * Function 0 of every group answers the version in AX, leaves the upper half of EAX alone and
 * clears carry. Any other function's boolean result sets carry on false and clears it on true.
 */
#include "drivers/vxd/apidispatch.h"

#include "drivers/vxd/tests/testdrivers.h"
#include "platform/vmm/vms.h"

namespace vxd::testing {
namespace {

// Distinctive values in several registers, so a change to any of them shows up in the
// whole-register comparison.
ClientRegs someRegisters() {
  ClientRegs r;
  r.eax = 0xAAAA5555;
  r.ebx = 0x1234;
  r.ecx = 0x77;
  r.edi = 0x100;
  r.es = 0x2000;
  return r;
}

struct BadCall {
  const char* device;
  std::uint8_t dh;
  std::uint8_t dl;
};

TEST_F(FrameworkTest, CallsOutsideTheTableFailWithCarryAndChangeNothing) {
  ASSERT_TRUE(loadCard());
  ASSERT_TRUE(loadUart());
  // wavecard's groups hold 4, 4, 2 and 7 functions, so 4.0, 0.4, 2.2 and 3.7 are each one step
  // past a table. msuartio's groups 1 and 2 are empty, and its group 0 has only two entries.
  const std::vector<BadCall> rows{
      {"wavecard", 4, 0}, {"wavecard", 0xFF, 0}, {"wavecard", 0, 4}, {"wavecard", 2, 2}, {"wavecard", 3, 7},
      {"msuartio", 1, 0}, {"msuartio", 2, 0},    {"msuartio", 0, 2}, {"msuartio", 4, 0},
  };
  const VmHandle vm = *vmm::createDosVm();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.device) + " " + std::to_string(row.dh) + "." + std::to_string(row.dl));
    ClientRegs in = someRegisters();
    // DH and DL are put in the registers as well, so the expected copy carries them and only carry
    // may differ.
    in.setDhDl(row.dh, row.dl);
    const ClientRegs out = vmm::api(vm, row.device, row.dh, row.dl, in);
    EXPECT_TRUE(out.carry());
    ClientRegs expected = in;
    expected.setCarry(true);
    EXPECT_EQ(out, expected);
  }
}

TEST_F(FrameworkTest, FunctionZeroOfEveryGroupAnswersTheVersion) {
  ASSERT_TRUE(loadCard());
  ASSERT_TRUE(loadUart());
  const VmHandle sys = vmm::Get_Sys_VM_Handle();
  for (std::uint8_t group = 0; group < 4; ++group) {
    ClientRegs in = someRegisters();
    in.setCarry(true);
    const ClientRegs out = vmm::api(sys, "wavecard", group, 0, in);
    EXPECT_FALSE(out.carry());
    EXPECT_EQ(out.ax(), 0x400);
    // Only AX is written; the 0xAAAA left from someRegisters must survive in the upper half.
    EXPECT_EQ(out.eax >> 16, 0xAAAAu);
  }
  EXPECT_EQ(vmm::api(sys, "msuartio", 3, 0, someRegisters()).ax(), 0x400);
}

TEST_F(FrameworkTest, FunctionResultSetsOrClearsCarry) {
  ASSERT_TRUE(loadCard());
  const VmHandle sys = vmm::Get_Sys_VM_Handle();
  ClientRegs in = someRegisters();
  in.setCarry(true);
  const ClientRegs ok = vmm::api(sys, "wavecard", 0, 1, in);
  EXPECT_FALSE(ok.carry());
  EXPECT_EQ(ok.ax(), 1);
  const ClientRegs refused = vmm::api(sys, "wavecard", 0, 2, someRegisters());
  EXPECT_TRUE(refused.carry());
  EXPECT_EQ(refused.ax(), 2);
  in.protectedMode = true;
  EXPECT_EQ(vmm::api(sys, "wavecard", 0, 1, in).ax(), 1);  // the same entry for both modes
}

}  // namespace
}  // namespace vxd::testing
