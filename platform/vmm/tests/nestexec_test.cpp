/*
 * Tests nested execution: a test pushes Pascal-order arguments onto the client stack, simulates a
 * far call to an address registered with a host callback, then resumes, which runs that callback
 * while nested. The callback reads its arguments by word index from the stack top and answers in
 * AX and DX. Save_Client_State and Restore_Client_State bracket the call. Resume_Exec needs
 * Begin_Nest_Exec first and registered code at the target.
 */
#include "platform/vmm/nestexec.h"

#include "platform/vmm/tests/vmmtest.h"
#include "platform/vmm/vms.h"

#include <vector>

namespace px::vmm::testing {
namespace {

std::vector<std::uint32_t> g_calls;

// A Pascal callback (DWORD message, WORD param): the message pushed first, high word first.
void callback(VmHandle vm, ClientRegs& client) {
  // Index 0 is the last word pushed (the param), so indices 1 and 2 are the message's low and high
  // words; with pushes 0x0004, 0x0000, 0x0007 this gives message 0x40000 and param 7.
  const std::uint16_t param = clientArgWord(vm, client, 0);
  const std::uint32_t message = clientArgWord(vm, client, 1) | (static_cast<std::uint32_t>(clientArgWord(vm, client, 2)) << 16);
  g_calls.push_back(message);
  g_calls.push_back(param);
  client.setAx(0x1234);
  client.setDx(0x0001);
}

class NestExecTest : public VmmTest {};

TEST_F(NestExecTest, FarCallRunsTheClientFunctionWithItsPascalArguments) {
  g_calls.clear();
  const VmHandle vm = *createDosVm();
  registerClientFunction(0x1000, 0x0020, &callback, 6);
  ClientRegs client;
  client.ss = 0x2000;
  client.setSp(0x0100);
  client.cs = 0x3000;
  client.eip = 0x44;
  const ClientRegs saved = Save_Client_State(client);

  Begin_Nest_Exec(vm);
  ASSERT_TRUE(Simulate_Push(vm, client, 0x0004));  // message high word
  ASSERT_TRUE(Simulate_Push(vm, client, 0x0000));  // message low word
  ASSERT_TRUE(Simulate_Push(vm, client, 0x0007));  // param
  ASSERT_TRUE(Simulate_Far_Call(vm, client, 0x1000, 0x0020));
  ASSERT_TRUE(Resume_Exec(vm, client));
  End_Nest_Exec(vm);

  EXPECT_EQ(g_calls, (std::vector<std::uint32_t>{0x40000, 7}));
  EXPECT_EQ(client.ax(), 0x1234);
  EXPECT_EQ(client.dx(), 0x0001);
  EXPECT_EQ(client.sp(), 0x0100);  // the callee popped its arguments
  EXPECT_EQ(client.cs, 0x3000);
  EXPECT_EQ(client.eip, 0x44u);
  Restore_Client_State(client, saved);
  EXPECT_EQ(client, saved);
}

TEST_F(NestExecTest, ResumeNeedsNestingAndRegisteredCode) {
  const VmHandle vm = *createDosVm();
  ClientRegs client;
  client.ss = 0x2000;
  client.setSp(0x0100);
  ASSERT_TRUE(Simulate_Far_Call(vm, client, 0x1111, 0x0000));
  EXPECT_FALSE(Resume_Exec(vm, client));  // not nested
  Begin_Nest_Exec(vm);
  EXPECT_FALSE(Resume_Exec(vm, client));  // nothing at 1111:0000
  End_Nest_Exec(vm);
  EXPECT_EQ(nestingDepth(vm), 0u);
}

}  // namespace
}  // namespace px::vmm::testing
