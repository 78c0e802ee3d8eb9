/*
 * Exercises several VMM services through their public calls: DMA channel virtualisation with its
 * default handler, GDT selectors and Map_Flat address translation, the binary registry,
 * Configuration Manager logical configurations and driver entries, and the shell, boot log and
 * environment entries. Each test creates what it needs through VmmTest helpers, drives the
 * service, then checks the outcome through query helpers and the event log. Failures are injected
 * by arming named failure points, which make the next or every call of that service fail.
 */
#include "platform/vmm/configmg.h"
#include "platform/vmm/registry.h"
#include "platform/vmm/selectors.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vdmad.h"

#include "platform/core/eventlog.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/tests/vmmtest.h"
#include "platform/vmm/vms.h"

#include <vector>

namespace px::vmm::testing {
namespace {

class ServicesTest : public VmmTest {};

std::vector<std::pair<DmaHandle, VmHandle>> g_dmaCalls;
void dmaProc(DmaHandle dma, VmHandle vm) { g_dmaCalls.push_back({dma, vm}); }

TEST_F(ServicesTest, ProgrammedChannelReachesItsDriverOrTheDefaultHandler) {
  g_dmaCalls.clear();
  const VmHandle a = *createDosVm();
  const DmaHandle dma = VDMAD_Virtualize_Channel(1, &dmaProc);
  ASSERT_NE(dma, 0u);
  // A channel can be virtualised once only; the second attempt answers handle 0.
  EXPECT_EQ(VDMAD_Virtualize_Channel(1, &dmaProc), 0u);
  const DmaVirtState demand{0x12000, 0x7FF, 0x08, 0};
  // Programming a virtualised channel calls the driver's procedure with its handle and the VM, not
  // the default handler.
  programDmaChannel(a, 1, demand);
  EXPECT_EQ(g_dmaCalls, (std::vector<std::pair<DmaHandle, VmHandle>>{{dma, a}}));
  EXPECT_TRUE(defaultHandled().empty());

  DmaVirtState single = VDMAD_Get_Virt_State(dma, a);
  // Keeps the low six bits of mode and sets the top two to 01; from 0x08 that gives 0x48, the
  // value the default handler then records.
  single.mode = static_cast<std::uint8_t>((single.mode & 0x3F) | 0x40);
  VDMAD_Set_Virt_State(dma, a, single);
  VDMAD_Default_Handler(dma, a);
  ASSERT_EQ(defaultHandled().size(), 1u);
  EXPECT_EQ(defaultHandled()[0].state.mode, 0x48);

  VDMAD_Unvirtualize_Channel(dma);
  // Once unvirtualised, programming the channel goes to the default handler, making its second
  // entry.
  programDmaChannel(a, 1, demand);
  EXPECT_EQ(defaultHandled().size(), 2u);
  failures().arm("vmm.vdmad", FailureRule::always());
  // The armed failure point refuses even a channel not yet virtualised.
  EXPECT_EQ(VDMAD_Virtualize_Channel(0, &dmaProc), 0u);
}

TEST_F(ServicesTest, SelectorRecordsBaseAndLimitAndMapFlatChecksIt) {
  const LinearAddr buffer = _HeapAllocate(0x6000, HEAPZEROINIT);
  // The limit argument is size minus one, so valid offsets run from 0 to 0x5FFF.
  const std::uint16_t sel = _Allocate_GDT_Selector(_BuildDescriptorDWORDs(buffer, 0x6000 - 1, 0x92, 0), 0);
  ASSERT_NE(sel, 0);
  EXPECT_EQ(selectorInfo(sel)->base, buffer);
  EXPECT_EQ(selectorInfo(sel)->limit, 0x5FFFu);
  ClientRegs pm;
  pm.protectedMode = true;
  const VmHandle sys = Get_Sys_VM_Handle();
  EXPECT_EQ(Map_Flat(sys, pm, sel, 0x5FFF), buffer + 0x5FFF);
  // One past the limit answers 0xFFFFFFFF instead of an address.
  EXPECT_EQ(Map_Flat(sys, pm, sel, 0x6000), 0xFFFFFFFFu);
  // 0x5FFE plus 3 bytes reaches 0x6000, one past the limit, so the range fails although its start
  // is valid.
  EXPECT_FALSE(mapFlatRange(sys, pm, sel, 0x5FFE, 3));
  EXPECT_TRUE(_Free_GDT_Selector(sel));
  // A freed selector no longer maps.
  EXPECT_EQ(Map_Flat(sys, pm, sel, 0), 0xFFFFFFFFu);
  const auto big = selectorInfo(_Allocate_GDT_Selector(_BuildDescriptorDWORDs(0x80400000, 0x3FFFFF, 0x92, 0), 0));
  EXPECT_EQ(big->limit, 0x3FFFFFu);
}

TEST_F(ServicesTest, V86AddressesStayInsideTheVmsMegabyte) {
  const VmHandle a = *createDosVm();
  ClientRegs v86;
  // V86 mapping is segment times 16 plus offset, from the VM's memory base: 0x1234 * 16 + 0x10 =
  // 0x12350.
  EXPECT_EQ(Map_Flat(a, v86, 0x1234, 0x10), vmMemoryBase(a) + 0x12350);
  // 0xFFFF * 16 + 0x10 = 0x100000, exactly 1 MB, which lies outside the VM's megabyte.
  EXPECT_EQ(Map_Flat(a, v86, 0xFFFF, 0x10), 0xFFFFFFFFu);  // past 1 MB
  EXPECT_FALSE(mapFlatRange(a, v86, 0x2000, 0xFFFE, 4));   // offset wraps the segment
  // 0xFFF0 + 16 ends exactly at 0x10000, so the range fits the segment, while 0xFFFE + 4 above
  // goes past it.
  EXPECT_TRUE(mapFlatRange(a, v86, 0x2000, 0xFFF0, 16));
  EXPECT_EQ(Map_Flat(0x1234, v86, 0, 0), 0xFFFFFFFFu);     // not a VM
}

TEST_F(ServicesTest, RegistryKeepsBinaryValuesAndAnswersItsErrors) {
  HKEY key = 0;
  EXPECT_EQ(_RegOpenKey(HKEY_LOCAL_MACHINE, "System\\Enum\\X", &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(_RegCreateKey(HKEY_LOCAL_MACHINE, "System\\Enum\\X\\Config", &key), ERROR_SUCCESS);
  const std::uint8_t one = 1;
  ASSERT_EQ(_RegSetValueEx(key, "Single Mode DMA", REG_BINARY, &one, 1), ERROR_SUCCESS);
  std::uint8_t buffer[4] = {};
  // size is in-out: the buffer's length going in, the value's length coming out.
  std::uint32_t size = 1;
  std::uint32_t type = 0;
  // Value names match without regard to case.
  EXPECT_EQ(_RegQueryValueEx(key, "single mode dma", &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(type, REG_BINARY);
  const std::uint8_t two[2] = {1, 2};
  _RegSetValueEx(key, "Wide", REG_BINARY, two, 2);
  size = 1;
  buffer[0] = 0x55;
  // A buffer too small answers ERROR_MORE_DATA, sets size to the needed 2 and leaves the buffer
  // untouched.
  EXPECT_EQ(_RegQueryValueEx(key, "Wide", &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(buffer[0], 0x55);
  EXPECT_EQ(_RegQueryValueEx(key, "Missing", &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(_RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(_RegDeleteKey(HKEY_LOCAL_MACHINE, "System\\Enum\\X"), ERROR_SUCCESS);
  EXPECT_FALSE(registryKeyExists("SYSTEM\\ENUM\\X\\CONFIG"));
  EXPECT_TRUE(registryKeyExists("System\\Enum"));
  // nth(1, 1010) fails only the next open, answering 1010; the open after it succeeds.
  failures().arm("vmm.reg.open", FailureRule::nth(1, 1010));
  EXPECT_EQ(_RegOpenKey(HKEY_LOCAL_MACHINE, "System", &key), 1010);
  EXPECT_EQ(_RegOpenKey(HKEY_LOCAL_MACHINE, "System", &key), ERROR_SUCCESS);
  // The count matches the eleven underscore-prefixed registry calls above; the registryKeyExists
  // lookups are not among them.
  EXPECT_EQ(eventLog().count("registry"), 11u);  // every call, failed ones too
}

TEST_F(ServicesTest, ResourceWalkVisitsDescriptorsOfTheTypeInOrder) {
  const DevNode node = createDevNode(BusType_ISA, "ISAPNP\\TAR0001\\0", "MEDIA\\0001");
  LogicalConfiguration alloc;
  alloc.resources = {{ResType::IO, {0x534, 4, 0x530, 8}, {}, {}},
                     {ResType::IRQ, {}, {0x0EA0, 5}, {}},
                     {ResType::IO, {0x388, 4, 0x388, 4}, {}, {}},
                     {ResType::DMA, {}, {}, {1}},
                     {ResType::IRQ, {}, {0x0EA0, 7}, {}}};
  setAllocatedLogConf(node, alloc);
  LogConfHandle conf = 0;
  ASSERT_EQ(CM_Get_First_Log_Conf(&conf, node, ALLOC_LOG_CONF), CR_SUCCESS);
  std::vector<std::uint8_t> irqs;
  ResDesHandle rd = 0;
  // Each call searches forward from at for the next descriptor of the type, and the found handle
  // becomes the next start; starting at the configuration handle finds the first IRQ.
  for (std::uint32_t at = conf; CM_Get_Next_Res_Des(&rd, at, ResType::IRQ) == CR_SUCCESS; at = rd) {
    irqs.push_back(CM_Get_Res_Des_Data(rd)->irq.allocated);
  }
  // The IO and DMA descriptors in between are skipped, leaving IRQs 5 and 7 in list order.
  EXPECT_EQ(irqs, (std::vector<std::uint8_t>{5, 7}));
  EXPECT_EQ(CM_Get_Next_Log_Conf(&conf, conf), CR_NO_MORE_LOG_CONF);
  // Only an allocated configuration was set, so no filtered one exists.
  EXPECT_EQ(CM_Get_First_Log_Conf(&conf, node, FILTERED_LOG_CONF), CR_NO_MORE_LOG_CONF);

  std::uint32_t bus = 99;
  failures().arm("vmm.configmg.businfo", FailureRule::always());
  // The failed call still writes BusType_None into its output, replacing the 99 placed there.
  EXPECT_NE(CM_Get_Bus_Info(node, &bus), CR_SUCCESS);
  EXPECT_EQ(bus, BusType_None);
  std::string key;
  // true selects the software key given at creation, not the hardware one.
  EXPECT_EQ(CM_Get_DevNode_Key(node, true, &key), CR_SUCCESS);
  EXPECT_EQ(key, "MEDIA\\0001");
}

TEST_F(ServicesTest, FilterChangesReachTheStoredConfiguration) {
  const DevNode node = createDevNode(BusType_ISA, "hw", "sw");
  LogicalConfiguration conf;
  conf.resources = {{ResType::IRQ, {}, {0x0EA0, 0}, {}}};
  addFilteredLogConf(node, conf);
  LogConfHandle lc = 0;
  ASSERT_EQ(CM_Get_First_Log_Conf(&lc, node, FILTERED_LOG_CONF), CR_SUCCESS);
  ResDesHandle rd = 0;
  ASSERT_EQ(CM_Get_Next_Res_Des(&rd, lc, ResType::All), CR_SUCCESS);
  // The data pointer reaches the stored descriptor, so clearing bit 5 (0x20) of 0x0EA0 leaves
  // 0x0E80 in the stored configuration.
  CM_Get_Res_Des_Data(rd)->irq.requestMask &= static_cast<std::uint16_t>(~(1u << 5));
  EXPECT_EQ(filteredLogConfs(node)[0].resources[0].irq.requestMask, 0x0E80);
}

std::vector<std::uint32_t> g_configCalls;
std::uint32_t configEntry(std::uint32_t function, std::uint32_t subfunction, DevNode devnode, std::uint32_t ref, std::uint32_t) {
  g_configCalls = {function, subfunction, devnode, ref};
  return CR_FAILURE;
}

TEST_F(ServicesTest, ConfigurationCallsReachTheRegisteredEntry) {
  const DevNode node = createDevNode(BusType_ISA, "hw", "sw");
  // With no driver registered the call answers CR_DEFAULT.
  EXPECT_EQ(configureDevNode(node, CONFIG_START, 0, 0), CR_DEFAULT);
  Register_Device_Driver(node, &configEntry, 0xABC);
  // The registered entry gets function, subfunction, devnode and the reference 0xABC, and its
  // return value comes back unchanged.
  EXPECT_EQ(configureDevNode(node, CONFIG_TEST, 1, 0), CR_FAILURE);
  EXPECT_EQ(g_configCalls, (std::vector<std::uint32_t>{CONFIG_TEST, 1, node, 0xABC}));
}

TEST_F(ServicesTest, ShellBootLogAndEnvironmentAreLogged) {
  const VmHandle a = *createDosVm();
  SHELL_Message(a, 0x30, "Unable to play sound");
  EXPECT_EQ(shellMessages(a), std::vector<std::string>{"Unable to play sound"});
  EXPECT_TRUE(shellMessages(Get_Sys_VM_Handle()).empty());
  ASSERT_TRUE(bootLogOpen());
  bootLogAppend("TARVO: unable to allocate buffer\n");
  bootLogClose();
  // An append after close is not logged, so only one bootlog entry exists.
  bootLogAppend("lost\n");
  ASSERT_EQ(eventLog().count("bootlog"), 1u);
  // The logged line drops its trailing newline.
  EXPECT_EQ(eventLog().last("bootlog")->get("line"), "TARVO: unable to allocate buffer");
  failures().arm("vmm.bootlog.open", FailureRule::always());
  EXPECT_FALSE(bootLogOpen());
  SetEnvironmentString("BLASTER", "A220 I5 D0 T4");
  EXPECT_EQ(environmentString("BLASTER"), "A220 I5 D0 T4");
  RemoveEnvironmentString("BLASTER");
  EXPECT_FALSE(environmentString("BLASTER"));
  SetDevicePresence(0x77, "AUX", true);
  EXPECT_TRUE(devicePresent(0x77, "AUX"));
  // Two env entries, from the set and the remove; the presence call is logged under its own kind.
  EXPECT_EQ(eventLog().count("env"), 2u);
}

}  // namespace
}  // namespace px::vmm::testing
