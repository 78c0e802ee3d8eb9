/*
 * Tests the card driver's VM-facing API by calling it through vmm::api with a group in DH and a
 * function in DL, as the system VM or a DOS VM would. ApiTest starts a card and keeps its device
 * node, the system VM and one DOS VM. A table of rows then drives each function and checks AX, the
 * carry flag and which bytes of the caller's block were written. The callback-pair tests register
 * plain client functions at segment 0x5000. These functions log the four stack arguments the
 * driver passes them into g_calls and answer in DX:AX, so the order of the driver's notifications
 * can be compared.
 */
#include "drivers/wavecard/api.h"

#include "drivers/wavecard/ownership.h"
#include "drivers/wavecard/tests/drivertest.h"
#include "platform/vmm/nestexec.h"

#include <functional>

namespace wavecard::testing {
namespace {

// Segment of the caller's parameter block. putSize writes the block's size into its first four
// bytes, and the row checks read the block back from here.
constexpr std::uint16_t kBlockSeg = 0x2000;

class ApiTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // node_ is the device node that rows pass in EBX, that registerPair pushes, and that the
    // callbacks are expected to receive.
    node_ = startCard();
    sys_ = vmm::Get_Sys_VM_Handle();
    dos_ = *vmm::createDosVm();
  }
  // The VM's memory at seg:off (V86).
  static std::span<std::uint8_t> memory(VmHandle vm, std::uint16_t seg, std::uint16_t off, std::uint32_t n) {
    // A V86 address is segment * 16 + offset from the VM's memory base, so kBlockSeg:0 is base +
    // 0x20000.
    return *vmm::linearBytes(vmm::vmMemoryBase(vm) + seg * 16u + off, n);
  }
  // Fills 256 bytes with 0xEE so that untouchedFrom can spot stray writes, then stores the size
  // little-endian at offset 0. For example, 28 becomes 1C 00 00 00.
  static void putSize(VmHandle vm, std::uint32_t size) {
    auto block = memory(vm, kBlockSeg, 0, 256);
    std::fill(block.begin(), block.end(), std::uint8_t{0xEE});
    for (int i = 0; i < 4; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  // Copies the instance record's first n bytes. The row loop calls this after each API call, so
  // 3.1 rows compare the block with the record as it stands then.
  std::vector<std::uint8_t> record(std::uint32_t n) const {
    const auto bytes = *vmm::linearBytes(instance(), n);
    return {bytes.begin(), bytes.end()};
  }

  vmm::DevNode node_ = 0;
  VmHandle sys_ = 0, dos_ = 0;
};

// One API call: DH/DL select the function, fromDos picks the calling VM, and ax/carry are the
// expected answer.
struct ApiRow {
  const char* name;
  bool fromDos;
  std::uint8_t dh, dl;
  std::uint32_t eax, ebx, ecx, edi;
  std::uint16_t es;
  std::optional<std::uint32_t> blockSize;  // written at ES:0 (the block) before the call
  std::uint16_t ax;
  bool carry;
  // The block afterwards: (offset, bytes) that must read so, and the first untouched offset.
  std::function<void(std::span<const std::uint8_t> block, const std::vector<std::uint8_t>& record, std::uint32_t devNode,
                     std::uint32_t irqHandle)>
      check;
};

// Only offsets below 64 are checked, although memory() reads 256 bytes for the row checks.
void untouchedFrom(std::span<const std::uint8_t> block, std::size_t from) {
  for (std::size_t i = from; i < 64; ++i) ASSERT_EQ(block[i], 0xEE) << "byte " << i << " written";
}

TEST_F(ApiTest, EveryFunctionAnswersItsStatusCarryAndWritesNoMoreThanAsked) {
  const std::uint32_t dev = node_;
  const std::uint16_t noSeg = 0xFFFF;  // 0xFFFF:0xFFF0 lies past the VM's 1 MB
  // The last byte is widened to 32 bits before the shift by 24, so that a byte of 0x80 or above is
  // not shifted into an int's sign bit.
  const auto le32 = [](std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
  };
  // The rows share one driver state and run in order. The DOS VM takes the FM port in "1.2 DOS
  // takes FM" before the 1.3 rows test ownership. The system VM takes the wave device by AutoSel
  // base before the 3.4 copies and the 3.3 release. "3.3 nothing owned" relies on that release
  // having just happened.
  const std::vector<ApiRow> rows{
      {"0.0 version", false, 0, 0, 0, 0, 0, 0, 0, std::nullopt, 0x400, false, nullptr},
      {"0.1 reserved", false, 0, 1, 7, 0, 0, 0, 0, std::nullopt, 0, false, nullptr},
      {"0.3 four bytes", false, 0, 3, 4, 0, 0, 0, kBlockSeg, 0xEEEEEEEE, 1, false,
       [](auto b, auto&, auto, auto) {
         EXPECT_EQ(b[0], 0x00); EXPECT_EQ(b[1], 0x00); EXPECT_EQ(b[2], 0x88); EXPECT_EQ(b[3], 0x03);
         untouchedFrom(b, 4);
       }},
      {"0.3 forty bytes give fifteen", false, 0, 3, 40, 0, 0, 0, kBlockSeg, 0xEEEEEEEE, 1, false,
       [&](auto b, auto&, auto, std::uint32_t irq) {
         EXPECT_EQ(b[4], 0x80); EXPECT_EQ(b[5], 0x03); EXPECT_EQ(b[6], 7);
         EXPECT_EQ(le32(b, 7), 0u);
         EXPECT_EQ(le32(b, 11), irq);
         untouchedFrom(b, 15);
       }},
      {"0.3 nothing wanted", false, 0, 3, 0, 0, 0, 0, kBlockSeg, 0xEEEEEEEE, 1, false, [](auto b, auto&, auto, auto) { untouchedFrom(b, 0); }},
      {"0.3 unmapped buffer", false, 0, 3, 4, 0xFFF0, 0, 0, noSeg, std::nullopt, 0, true, nullptr},
      {"1.1 size 28", false, 1, 1, 1, 0, dev, 0, kBlockSeg, 28, 1, false,
       [&](auto b, auto&, std::uint32_t devNode, auto) {
         EXPECT_EQ(b[4], 1); EXPECT_EQ(b[5], 0); EXPECT_EQ(b[6], 0x88); EXPECT_EQ(b[7], 0x03);
         EXPECT_EQ(b[8], 0xEE);
         EXPECT_EQ(le32(b, 12), devNode);
         untouchedFrom(b, 16);
       }},
      {"1.1 size 8 writes only what fits", false, 1, 1, 1, 0, dev, 0, kBlockSeg, 8, 1, false,
       [](auto b, auto&, auto, auto) { EXPECT_EQ(b[6], 0x88); untouchedFrom(b, 8); }},
      {"1.1 size 0", false, 1, 1, 1, 0, dev, 0, kBlockSeg, 0, 0, true, [](auto b, auto&, auto, auto) { untouchedFrom(b, 4); }},
      {"1.1 size 29", false, 1, 1, 1, 0, dev, 0, kBlockSeg, 29, 0, true, [](auto b, auto&, auto, auto) { untouchedFrom(b, 4); }},
      {"1.1 AX not 1", false, 1, 1, 0, 0, dev, 0, kBlockSeg, 28, 0, true, nullptr},
      {"1.1 unknown device node", false, 1, 1, 1, 0, dev + 1, 0, kBlockSeg, 28, 0, true, nullptr},
      {"1.2 DOS takes FM", true, 1, 2, 0x388, 0, 0, 0, 0, std::nullopt, 0, false, nullptr},
      {"1.2 system VM refused", false, 1, 2, 0x388, 0, 0, 0, 0, std::nullopt, 2, true, nullptr},
      {"1.2 no such OPL3", false, 1, 2, 0x300, 0, 0, 0, 0, std::nullopt, 1, true, nullptr},
      {"1.2 port 0", false, 1, 2, 0, 0, 0, 0, 0, std::nullopt, 1, true, nullptr},
      {"1.3 not the owner", false, 1, 3, 0x388, 0, 0, 0, 0, std::nullopt, 3, true, nullptr},
      {"1.3 the owner", true, 1, 3, 0x388, 0, 0, 0, 0, std::nullopt, 0, false, nullptr},
      {"1.3 no such OPL3", true, 1, 3, 0x300, 0, 0, 0, 0, std::nullopt, 1, true, nullptr},
      {"3.1 size 8", false, 3, 1, 0, 0, 0, 0, kBlockSeg, 8, 1, false,
       [](auto b, const std::vector<std::uint8_t>& rec, auto, auto) {
         for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b[i], rec[i]) << i;
         untouchedFrom(b, 8);
       }},
      {"3.1 whole record by device node", false, 3, 1, 1, 0, dev, 0, kBlockSeg, 184, 1, false,
       [](auto b, const std::vector<std::uint8_t>& rec, auto, auto) {
         for (std::size_t i = 0; i < 184; ++i) EXPECT_EQ(b[i], rec[i]) << i;
       }},
      {"3.1 size 185", false, 3, 1, 0, 0, 0, 0, kBlockSeg, 185, 0, true, [](auto b, auto&, auto, auto) { untouchedFrom(b, 4); }},
      {"3.1 AX 2", false, 3, 1, 2, 0, 0, 0, kBlockSeg, 8, 0, true, nullptr},
      {"3.2 wave by AutoSel base", false, 3, 2, 0x530, 1, 0, 0, 0, std::nullopt, 0, false, nullptr},
      {"3.2 DOS refused", true, 3, 2, 0x534, 1, 0, 0, 0, std::nullopt, 2, true, nullptr},
      {"3.2 no kinds", false, 3, 2, 0x534, 0, 0, 0, 0, std::nullopt, 1, true, nullptr},
      {"3.4 last byte", false, 3, 4, 0, 24575, 1, 0, kBlockSeg, std::nullopt, 1, false, nullptr},
      {"3.4 past the end", false, 3, 4, 0, 24575, 2, 0, kBlockSeg, std::nullopt, 0, true, nullptr},
      {"3.4 offset 0xFFFF", false, 3, 4, 0, 0xFFFF, 2, 0, kBlockSeg, std::nullopt, 0, true, nullptr},
      {"3.4 nothing", false, 3, 4, 0, 0, 0, 0, kBlockSeg, std::nullopt, 0, true, nullptr},
      {"3.4 unmapped source", false, 3, 4, 0, 0, 0x20, 0xFFF0, noSeg, std::nullopt, 0, true, nullptr},
      {"3.4 not the owner", true, 3, 4, 0, 0, 16, 0, kBlockSeg, std::nullopt, 0, true, nullptr},
      {"3.6 BX 0", false, 3, 6, 0, 0, dev, 0, 0, std::nullopt, 0xFFFF, true, nullptr},
      {"3.6 playback", false, 3, 6, 0, 1, dev, 0, 0, std::nullopt, 0x1111, false, nullptr},
      {"3.6 capture", false, 3, 6, 0, 2, dev, 0, 0, std::nullopt, 0x2222, false, nullptr},
      {"3.3 release by AutoSel base from the system VM", false, 3, 3, 0x530, 1, 0, 0, 0, std::nullopt, 0, false, nullptr},
      {"3.3 nothing owned", false, 3, 3, 0x530, 1, 0, 0, 0, std::nullopt, 2, true, nullptr},
      {"group 4", false, 4, 0, 0x1234, 0, 0, 0, 0, std::nullopt, 0x1234, true, nullptr},
      {"function past the group", false, 2, 2, 0x1234, 0, 0, 0, 0, std::nullopt, 0x1234, true, nullptr},
  };
  // A DOS program sets the channels up; 3.6 reads the controller's current counts.
  vmm::programDmaChannel(dos_, 1, {0x10000, 0x1112, 0x58, 0});
  // The 3.6 rows expect 0x1111 for BX 1 and 0x2222 for BX 2. Each is one less than the count
  // programmed here, for channels 1 and 0 respectively.
  vmm::programDmaChannel(dos_, 0, {0x20000, 0x2223, 0x54, 0});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const VmHandle vm = row.fromDos ? dos_ : sys_;
    // Rows without a block size leave the block as the previous row left it. Those rows carry no
    // check.
    if (row.blockSize) putSize(vm, *row.blockSize);
    vmm::ClientRegs regs;
    regs.eax = row.eax;
    regs.ebx = row.ebx;
    regs.ecx = row.ecx;
    regs.edi = row.edi;
    regs.es = row.es;
    // EAX, EBX, ECX, EDI and ES come from the row. All other registers stay at ClientRegs'
    // defaults.
    const auto out = vmm::api(vm, "wavecard", row.dh, row.dl, regs);
    EXPECT_EQ(out.ax(), row.ax);
    EXPECT_EQ(out.carry(), row.carry);
    // The IRQ handle read from the instance is what row "0.3 forty bytes" expects at block offset
    // 11.
    if (row.check) row.check(memory(vm, kBlockSeg, 0, 256), record(184), node_, field32(off::kIrqHandle));
  }
}

// The system VM first acquires the wave device by base 0x534 (3.2). It then copies ECX bytes from
// ES:0 into the DMA buffer at offset EBX (3.4), and copies them back out (3.5). Each copy answers
// 1.
TEST_F(ApiTest, DmaBufferCopiesMoveTheCallersBytesBothWays) {
  vmm::ClientRegs regs;
  regs.eax = 0x534;
  regs.ebx = kKindWave;
  ASSERT_EQ(vmm::api(sys_, "wavecard", 3, 2, regs).ax(), 0);
  auto source = memory(sys_, kBlockSeg, 0, 5);
  for (std::size_t i = 0; i < 5; ++i) source[i] = static_cast<std::uint8_t>(0xA0 + i);
  // Clearing the registers keeps 0x534 and kKindWave from the acquire call out of the copy's EAX
  // and EBX.
  regs = {};
  regs.es = kBlockSeg;
  regs.ebx = 100;
  regs.ecx = 5;
  ASSERT_EQ(vmm::api(sys_, "wavecard", 3, 4, regs).ax(), 1);
  // The buffer's linear address comes from the instance record, so the copy is checked at buffer +
  // 100.
  const auto buffer = *vmm::linearBytes(field32(off::kBufferLinear) + 100, 5);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), source.begin()));

  // Only ES changes, so 3.5 reads the same 5 bytes at buffer offset 100 into 0x2100:0.
  regs.es = 0x2100;
  ASSERT_EQ(vmm::api(sys_, "wavecard", 3, 5, regs).ax(), 1);
  const auto back = memory(sys_, 0x2100, 0, 5);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), source.begin()));
}

// Two ring-3 drivers meeting through a callback pair: recording client functions.
struct Call {
  // The four 32-bit stack arguments, in the order record reads them: argument 3 first, which is
  // the handle, down to argument 0.
  char who;
  std::uint32_t handle, code, devNode, fourth;
  bool operator==(const Call&) const = default;
};
// Globals, because client functions are plain function pointers with no context. The fixture's
// SetUp clears them.
std::vector<Call> g_calls;
// Each callback returns this value in DX:AX. The refusal tests set it to 1, and a nonzero answer
// makes the registration fail.
std::uint32_t g_answerA = 0;
std::uint32_t g_answerB = 0;

std::uint32_t argument(VmHandle vm, const vmm::ClientRegs& client, std::uint32_t fromLast) {
  // Joins two 16-bit argument words, the low word at index 2 * fromLast and the high word at the
  // next index. For example, fromLast 1 reads words 2 and 3.
  return vmm::clientArgWord(vm, client, 2 * fromLast) | (std::uint32_t(vmm::clientArgWord(vm, client, 2 * fromLast + 1)) << 16);
}
void record(char who, VmHandle vm, vmm::ClientRegs& client, std::uint32_t answer) {
  g_calls.push_back({who, argument(vm, client, 3), argument(vm, client, 2), argument(vm, client, 1), argument(vm, client, 0)});
  // The 32-bit answer goes back split into AX for the low half and DX for the high half.
  client.setAx(static_cast<std::uint16_t>(answer));
  client.setDx(static_cast<std::uint16_t>(answer >> 16));
}
void callbackA(VmHandle vm, vmm::ClientRegs& client) { record('A', vm, client, g_answerA); }
void callbackB(VmHandle vm, vmm::ClientRegs& client) { record('B', vm, client, g_answerB); }
void callbackC(VmHandle vm, vmm::ClientRegs& client) { record('C', vm, client, 0); }

// Far pointers as segment << 16 | offset, matching the registerClientFunction calls in SetUp. For
// example, 0x5000:0x0010 gives 0x50000010.
constexpr std::uint32_t kCallbackA = 0x50000010;
constexpr std::uint32_t kCallbackB = 0x50000020;
constexpr std::uint32_t kCallbackC = 0x50000030;

class CallbackPairTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    g_calls.clear();
    g_answerA = g_answerB = 0;
    vmm::registerClientFunction(0x5000, 0x0010, &callbackA, 16);
    vmm::registerClientFunction(0x5000, 0x0020, &callbackB, 16);
    vmm::registerClientFunction(0x5000, 0x0030, &callbackC, 16);
  }
  // 2.0 from the system VM: name at 4000:0000, record at 4000:0020, the stack at 3000:0100.
  vmm::ClientRegs registerPair(const std::string& name, std::uint32_t callback, std::uint32_t devNode = 0) {
    auto text = memory(sys_, 0x4000, 0, 32);
    std::fill(text.begin(), text.end(), std::uint8_t{0});
    std::copy(name.begin(), name.end(), text.begin());
    auto rec = memory(sys_, 0x4000, 0x20, 8);
    // The record's second dword holds the callback. Its first dword is filled with a marker value.
    put32(rec, 0, 0xDEADBEEF);
    put32(rec, 4, callback);
    auto stack = memory(sys_, 0x3000, 0x100, 16);
    // The stack holds four dwords: one at offset 0, then the device node, the far pointer
    // 4000:0000 to the name, and the far pointer 4000:0020 to the record.
    put32(stack, 0, 0x12345678);
    put32(stack, 4, devNode != 0 ? devNode : node_);
    put32(stack, 8, 0x40000000);
    put32(stack, 12, 0x40000020);
    return vmm::api(sys_, "wavecard", 2, 0, stackRegs());
  }
  vmm::ClientRegs unregisterPair(std::uint32_t handle) {
    // Only dwords 4 and 8 are rewritten, with the device node and the handle. Dword 0 keeps what
    // the last registerPair left there.
    auto stack = memory(sys_, 0x3000, 0x100, 12);
    put32(stack, 4, node_);
    put32(stack, 8, handle);
    return vmm::api(sys_, "wavecard", 2, 1, stackRegs());
  }
  static vmm::ClientRegs stackRegs() {
    vmm::ClientRegs regs;
    regs.ss = 0x3000;
    regs.esp = 0x100;
    return regs;
  }
  static void put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // The pair handle is returned in DX:AX.
  static std::uint32_t handleOf(const vmm::ClientRegs& r) { return (std::uint32_t(r.dx()) << 16) | r.ax(); }
};

TEST_F(CallbackPairTest, SecondRegistrantJoinsAndBothAreToldInOrder) {
  const auto first = registerPair("PAIR", kCallbackA);
  ASSERT_FALSE(first.carry());
  const std::uint32_t handle = handleOf(first);
  ASSERT_NE(handle, 0u);
  // A lone registrant is told nothing until a partner arrives.
  EXPECT_TRUE(g_calls.empty());
  const auto second = registerPair("PAIR", kCallbackB);
  EXPECT_EQ(handleOf(second), handle);
  // When the second registrant arrives, both clients are asked with code 0, A first. Both are then
  // told 0x10000, each receiving the other's callback as the fourth argument.
  const std::vector<Call> expected{
      {'A', handle, 0, node_, 0},
      {'B', handle, 0, node_, 0},
      {'A', handle, 0x10000, node_, kCallbackB},
      {'B', handle, 0x10000, node_, kCallbackA},
  };
  EXPECT_EQ(g_calls, expected);

  // The far pointers on the caller's stack became flat addresses.
  const auto stack = memory(sys_, 0x3000, 0x100, 16);
  // Dword 8 held 0x40000000, the far pointer 4000:0000. It now reads vmMemoryBase + 0x40000.
  EXPECT_EQ(stack[8] | (stack[9] << 8) | (stack[10] << 16) | (std::uint32_t(stack[11]) << 24), vmm::vmMemoryBase(sys_) + 0x40000u);

  g_calls.clear();
  // A third registrant under the same name is refused with handle 0, and neither member is called.
  const auto third = registerPair("PAIR", kCallbackC);
  EXPECT_TRUE(third.carry());
  EXPECT_EQ(handleOf(third), 0u);
  EXPECT_TRUE(g_calls.empty());

  g_calls.clear();
  EXPECT_EQ(unregisterPair(handle).ax(), 0);
  // Unregistering tells both members 0x40000, A first.
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', handle, 0x40000, node_, 0}, {'B', handle, 0x40000, node_, 0}}));
  EXPECT_EQ(field32(off::kCallbackList), 0u) << "the empty list is destroyed";

  g_calls.clear();
  EXPECT_EQ(unregisterPair(handle).ax(), 0) << "a dissolved handle is ignored";
  EXPECT_EQ(unregisterPair(0x12345678).ax(), 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(CallbackPairTest, RefusalsRemoveTheRefusingSide) {
  // The first registrant refuses: it is removed and nobody is told.
  registerPair("ONE", kCallbackA);
  g_answerA = 1;
  EXPECT_TRUE(registerPair("ONE", kCallbackB).carry());
  // The handle is taken from the logged call because this registerPair's result is not kept.
  EXPECT_EQ(g_calls, (std::vector<Call>{{'A', g_calls.at(0).handle, 0, node_, 0}}));
  // The refusing side was the only member, so no list remains.
  EXPECT_EQ(field32(off::kCallbackList), 0u);

  // The second refuses: the first is told the pair is dissolved.
  g_calls.clear();
  g_answerA = 0;
  g_answerB = 1;
  const std::uint32_t handle = handleOf(registerPair("TWO", kCallbackA));
  EXPECT_TRUE(registerPair("TWO", kCallbackB).carry());
  const std::vector<Call> expected{{'A', handle, 0, node_, 0}, {'B', handle, 0, node_, 0}, {'A', handle, 0x40000, node_, 0}};
  EXPECT_EQ(g_calls, expected);

  // A callback of 0 is a refusal.
  g_calls.clear();
  registerPair("THREE", kCallbackA);
  EXPECT_TRUE(registerPair("THREE", 0).carry());
}

TEST_F(CallbackPairTest, LongNamesMatchByTheirFirstEightCharactersAndTheCallersNameIsNotWritten) {
  // The name is nine characters long, yet "LONGNAME" alone joins the same pair.
  const std::uint32_t handle = handleOf(registerPair("LONGNAME9", kCallbackA));
  ASSERT_NE(handle, 0u);
  const auto name = memory(sys_, 0x4000, 0, 10);
  EXPECT_EQ(std::string(name.begin(), name.begin() + 9), "LONGNAME9");
  EXPECT_EQ(name[9], 0);
  EXPECT_EQ(handleOf(registerPair("LONGNAME", kCallbackB)), handle);

  // Another pair of the same instance stays when one is dissolved.
  const std::uint32_t other = handleOf(registerPair("OTHER", kCallbackC));
  unregisterPair(handle);
  g_calls.clear();
  EXPECT_EQ(handleOf(registerPair("OTHER", kCallbackA)), other);
  // Four calls: the two code-0 questions and the two 0x10000 join notices.
  EXPECT_EQ(g_calls.size(), 4u);
}

// A client that unregisters its own pair from inside a callback: it is told each thing once and
// the driver touches nothing of the freed pair.
struct ReentrantRow {
  const char* name;
  // The row's fields name who unregisters and on which code, and list the (client, code) pairs
  // expected in g_calls.
  char who;               // the client that unregisters
  std::uint32_t onCode;   // from inside its callback with this code
  bool fromOutside;       // the pair is first joined, then dissolved by an outside 2.1
  bool registrationFails; // B's registration answers carry
  std::vector<std::pair<char, std::uint32_t>> calls;  // (client, code) in order
};

char g_unregisterWho = 0;
std::uint32_t g_unregisterOn = 0;
std::uint32_t g_node = 0;

void unregisterFromInside(char who, VmHandle vm, vmm::ClientRegs& client) {
  const std::uint32_t code = argument(vm, client, 2);
  if (who != g_unregisterWho || code != g_unregisterOn) return;
  g_unregisterWho = 0;  // once: a driver that tells twice would otherwise recurse
  // The nested call builds its arguments at 3000:0200. This leaves the outer call's arguments at
  // 3000:0100 intact while the driver is still inside that call.
  auto stack = *vmm::linearBytes(vmm::vmMemoryBase(vm) + 0x3000 * 16u + 0x200, 12);
  const std::uint32_t handle = argument(vm, client, 3);
  for (int i = 0; i < 4; ++i) {
    stack[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(g_node >> (8 * i));
    stack[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(handle >> (8 * i));
  }
  vmm::ClientRegs regs;
  regs.ss = 0x3000;
  regs.esp = 0x200;
  // The nested unregister must answer 0 like an outside one.
  EXPECT_EQ(vmm::api(vm, "wavecard", 2, 1, regs).ax(), 0);
}
void reentrantA(VmHandle vm, vmm::ClientRegs& client) {
  record('A', vm, client, 0);
  unregisterFromInside('A', vm, client);
}
void reentrantB(VmHandle vm, vmm::ClientRegs& client) {
  record('B', vm, client, 0);
  unregisterFromInside('B', vm, client);
}

TEST_F(CallbackPairTest, AClientUnregisteringFromInsideEachCallbackIsToldOnceAndNothingFreedIsTouched) {
  vmm::registerClientFunction(0x5000, 0x0040, &reentrantA, 16);
  vmm::registerClientFunction(0x5000, 0x0050, &reentrantB, 16);
  constexpr std::uint32_t kReentrantA = 0x50000040;
  constexpr std::uint32_t kReentrantB = 0x50000050;
  g_node = node_;
  const std::vector<ReentrantRow> rows{
      {"first, may the partner join", 'A', 0, false, true, {{'A', 0}, {'A', 0x40000}}},
      {"second, may the partner join", 'B', 0, false, true, {{'A', 0}, {'B', 0}, {'A', 0x40000}, {'B', 0x40000}}},
      {"first, joined", 'A', 0x10000, false, true, {{'A', 0}, {'B', 0}, {'A', 0x10000}, {'A', 0x40000}, {'B', 0x40000}}},
      {"second, joined",
       'B',
       0x10000,
       false,
       true,
       {{'A', 0}, {'B', 0}, {'A', 0x10000}, {'B', 0x10000}, {'A', 0x40000}, {'B', 0x40000}}},
      {"first, dissolved", 'A', 0x40000, true, false, {{'A', 0x40000}, {'B', 0x40000}}},
      {"second, dissolved", 'B', 0x40000, true, false, {{'A', 0x40000}, {'B', 0x40000}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // For rows where the pair is dissolved from outside, the trigger stays off until the pair has
    // joined. It is armed just before the outside 2.1.
    g_unregisterWho = row.fromOutside ? 0 : row.who;
    g_unregisterOn = row.onCode;
    const std::uint32_t handle = handleOf(registerPair("PAIR", kReentrantA));
    ASSERT_NE(handle, 0u);
    const auto second = registerPair("PAIR", kReentrantB);
    // In the first four rows, the client removes itself during the join, so B's registration ends
    // with carry.
    EXPECT_EQ(second.carry(), row.registrationFails);
    if (row.fromOutside) {
      EXPECT_EQ(handleOf(second), handle);
      g_calls.clear();
      g_unregisterWho = row.who;
      EXPECT_EQ(unregisterPair(handle).ax(), 0);
    }
    std::vector<std::pair<char, std::uint32_t>> calls;
    for (const Call& c : g_calls) {
      EXPECT_EQ(c.handle, handle);
      calls.emplace_back(c.who, c.code);
    }
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(g_unregisterWho, 0) << "the client's unregister ran";
    // Each row must leave no pair and no list behind, so the next row starts registering from
    // empty.
    EXPECT_EQ(field32(off::kCallbackList), 0u) << "the pair is gone and the empty list destroyed";
    g_calls.clear();
  }
}

TEST_F(CallbackPairTest, UnmappedNamesAndUnknownDeviceNodesAreRefused) {
  auto stack = memory(sys_, 0x3000, 0x100, 16);
  put32(stack, 4, node_);
  // The name pointer is FFFF:FFF8 and the record pointer 4000:0020.
  put32(stack, 8, 0xFFFFFFF8);  // FFFF:FFF8, past the VM's memory
  put32(stack, 12, 0x40000020);
  const auto out = vmm::api(sys_, "wavecard", 2, 0, stackRegs());
  EXPECT_TRUE(out.carry());
  EXPECT_EQ(handleOf(out), 0u);
  // A device node other than the started card's is refused.
  EXPECT_TRUE(registerPair("PAIR", kCallbackA, node_ + 1).carry());
}

}  // namespace
}  // namespace wavecard::testing
