/*
 * Answers the Plug and Play configuration calls for the card's device nodes. Filtering drops the
 * IRQ choices that the AutoSel logic rejects. Starting parses the allocated logical configuration
 * into a CardConfig, moves and then reads the single-mode DMA setting, programs the board chip,
 * and passes everything to WAVECARD_Set_Config, which probes the card and builds the instance.
 * Stopping releases every owner, quiets DMA and AutoSel, and frees the instance. Around APM
 * suspend and resume, the CODEC and playback DMA state of a DOS VM that owns wave are saved into
 * its node and loaded back.
 */
#include "drivers/wavecard/pnpconfig.h"

#include "drivers/tarvohw/boardchip.h"
#include "drivers/vxd/records.h"
#include "drivers/wavecard/checks.h"
#include "drivers/wavecard/driver.h"
#include "drivers/wavecard/ownership.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/registry.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vdmad.h"
#include "platform/vmm/vms.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <vector>

namespace wavecard {

namespace vmm = px::vmm;
namespace off = vxd::card_offsets;

namespace {

// Buffer size handed to every start, in kilobytes.
constexpr std::uint32_t kBufferKb = 24;
// Used when the bus type cannot be read. The filter then treats the node as ISA.
constexpr std::uint32_t kNoBus = 0;
constexpr const char* kSingleModeDma = "Single Mode DMA";
// Cleared from an APM subfunction before it is compared.
constexpr std::uint32_t kApmTopBit = 0x80000000;
constexpr std::uint8_t kMaxIrq = 15;
constexpr std::uint8_t kMaxDmaChannel = 7;

tarvohw::PortIo ring0() { return tarvohw::PortIo(px::hw::portBus()); }

// Key type 0 finds an instance by its device node.
LinearAddr instanceOf(DevNode devnode) { return framework().Find_Instance_By_Key(devnode, 0); }

bool contains(std::initializer_list<Port> list, Port value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// One allocated I/O range into the configuration; false for an unknown base, a wrong length
// or a field named twice.
bool takeRange(Port base, std::uint16_t length, CardConfig& c) {
  auto once = [](Port& field, Port value) {
    if (field != kNoPort) return false;
    field = value;
    return true;
  };
  if (contains({0x130, 0x204, 0x280, 0x340, 0x530, 0x604, 0xE80, 0xF40}, base)) {
    if (length != 8 || !once(c.autoSelBase, base)) return false;
    c.codecBase = static_cast<Port>(base + 4);
    return true;
  }
  if (base == 0x200) return once(c.gamePort, base);
  if (base == 0x220 || base == 0x240) return length == 16 && once(c.sbBase, base);
  if (contains({0x300, 0x310, 0x320, 0x330}, base)) return length == 2 && once(c.mpuBase, base);
  if (contains({0x30D, 0x32D, 0x34D, 0x36D, 0x38D, 0xF0D, 0xF2D, 0xF4D, 0xF6D, 0xF8D}, base)) {
    return once(c.chipConfigPort, base);
  }
  if (base == 0x344 || base == 0x354) return once(c.controlPort, base);
  if (base == 0x388) return once(c.opl3Base, base);
  // An unknown base fails the whole parse. Base 0x380 is the one base accepted without being
  // stored.
  return base == 0x380;  // accepted, not recorded
}

// One to three IRQs are accepted. The first serves SB and the last serves the CODEC, so a single
// IRQ serves both. For example, {5, 7} gives SB 5 and CODEC 7, and any middle entry is ignored.
bool takeIrqs(const std::vector<std::uint8_t>& irqs, CardConfig& c) {
  if (irqs.empty() || irqs.size() > 3) return false;
  c.sbIrq = irqs.front();
  c.codecIrq = irqs.back();
  return true;
}

// The SB channel is always the capture channel. Channel 3 is used only when paired with 0, and
// then 3 plays and 0 captures in either order. Examples: {1} gives 1/1, {3} fails, {3, 1} gives
// 1/1, {0, 3} gives 3/0, and {1, 0} gives 1/0.
bool takeDma(const std::vector<std::uint8_t>& dma, CardConfig& c) {
  auto set = [&c](std::uint16_t playback, std::uint16_t capture) {
    c.playbackDma = playback;
    c.captureDma = capture;
    c.sbDma = capture;
    return true;
  };
  if (dma.size() == 1) return dma[0] != 3 && set(dma[0], dma[0]);
  if (dma.size() != 2) return false;
  const std::uint8_t a = dma[0];
  const std::uint8_t b = dma[1];
  if (a == 3 && b == 3) return false;
  if ((a == 3 && b == 0) || (a == 0 && b == 3)) return set(3, 0);
  if (a == 3) return set(b, b);
  if (b == 3) return set(a, a);
  return set(a, b);
}

// Only ISA nodes, or nodes whose bus is unknown, are filtered. In each filtered configuration, the
// last 8-port I/O range gives the AutoSel base from its minimum base, and the last IRQ descriptor
// is edited in place.
std::uint32_t configFilter(DevNode devnode) {
  std::uint32_t bus = kNoBus;
  if (vmm::CM_Get_Bus_Info(devnode, &bus) != vmm::CR_SUCCESS) bus = kNoBus;
  if (bus != vmm::BusType_ISA && bus != kNoBus) return vmm::CR_SUCCESS;
  vmm::LogConfHandle conf = 0;
  for (std::uint32_t r = vmm::CM_Get_First_Log_Conf(&conf, devnode, vmm::FILTERED_LOG_CONF); r == vmm::CR_SUCCESS;
       r = vmm::CM_Get_Next_Log_Conf(&conf, conf)) {
    std::optional<Port> autoSelBase;
    vmm::ResourceDescriptor* irq = nullptr;
    std::uint32_t current = conf;
    std::uint32_t walk = vmm::CR_SUCCESS;
    for (vmm::ResDesHandle des = 0; (walk = vmm::CM_Get_Next_Res_Des(&des, current, vmm::ResType::All)) == vmm::CR_SUCCESS;
         current = des) {
      vmm::ResourceDescriptor* data = vmm::CM_Get_Res_Des_Data(des);
      if (data == nullptr) continue;
      if (data->type == vmm::ResType::IO && data->io.portCount == 8) autoSelBase = data->io.minimumBase;
      if (data->type == vmm::ResType::IRQ) irq = data;
    }
    // An error while walking descriptors is returned. Reaching the end of the list is the normal
    // exit.
    if (walk != vmm::CR_NO_MORE_RES_DES) return walk;
    // A configuration missing either descriptor, or whose AutoSel does not answer, ends the filter
    // with success and leaves later configurations unchanged.
    if (!autoSelBase || irq == nullptr || Is_AutoSelect_Valid(ring0(), *autoSelBase) == 0) return vmm::CR_SUCCESS;
    for (std::uint16_t i = 0; i <= kMaxIrq; ++i) {
      const std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
      if ((irq->irq.requestMask & bit) != 0 && Validate_AutoSel_IRQ(ring0(), *autoSelBase, i) != kTrue) {
        irq->irq.requestMask = static_cast<std::uint16_t>(irq->irq.requestMask & ~bit);
      }
    }
  }
  return vmm::CR_SUCCESS;
}

// The order matters. The setting is migrated before it is read, so a value moved during this start
// is already seen. The chip must be found before the instance is built.
std::uint32_t configStart(DevNode devnode) {
  std::string hardwareKey;
  if (const auto r = vmm::CM_Get_DevNode_Key(devnode, false, &hardwareKey); r != vmm::CR_SUCCESS) return r;
  std::uint16_t flags = 0;
  std::uint32_t bus = kNoBus;
  if (vmm::CM_Get_Bus_Info(devnode, &bus) == vmm::CR_SUCCESS) {
    if (bus == vmm::BusType_ISAPNP) flags |= kFlagIsaPnp;
    if (bus == vmm::BusType_BIOS) flags |= kFlagPnpBios;
  }
  CardConfig config;
  if (const auto r = Parse_Alloc_Log_Conf(devnode, config); r != vmm::CR_SUCCESS) return r;
  if (const auto r = Migrate_Single_Mode_DMA(devnode); r != vmm::CR_SUCCESS) return r;
  Read_Single_Mode_DMA(devnode, flags);

  tarvohw::BoardChipConfig chip{config.chipConfigPort, config.sbBase, config.autoSelBase, config.controlPort, 0, 0};
  // Any result other than chip-found fails the start with -1. The chip routine may change the
  // config port, and it supplies the unlock value and chip ID that are copied back.
  if (tarvohw::Program_Board_Chip(ring0(), chip) != tarvohw::kChipFound) return static_cast<std::uint32_t>(-1);
  config.chipConfigPort = chip.chipConfigPort;
  config.unlockValue = chip.unlockValue;
  config.chipId = chip.chipId;
  Ctl_Init(ring0(), config.controlPort);

  const std::uint32_t result = WAVECARD_Set_Config(devnode, config, kBufferKb, flags);
  // The BLASTER variable and the AUX and MIXER devices are published only after the instance
  // exists, and BLASTER only for cards with SB ports.
  if (result == vmm::CR_SUCCESS) {
    if (config.sbBase != kNoPort) {
      vmm::SetEnvironmentString("BLASTER", blasterText(config.sbBase, config.sbIrq, config.sbDma));
    }
    vmm::SetDevicePresence(devnode, "AUX", true);
    vmm::SetDevicePresence(devnode, "MIXER", true);
  }
  return result;
}

std::uint32_t configStop(DevNode devnode) {
  std::uint16_t flags = 0;
  // A device node without an instance is left to the default handling.
  if (WAVECARD_Get_Flags(devnode, flags) == 0) return vmm::CR_DEFAULT;
  if ((flags & kFlagSbPresent) != 0) vmm::RemoveEnvironmentString("BLASTER");
  WAVECARD_Remove_Config(devnode);
  return vmm::CR_SUCCESS;
}

// Acts only when a VM other than the system VM owns wave. Otherwise nothing is saved and the
// suspended flag stays clear, so resume skips the restore. Playback DMA is physically masked only
// when bit 0 of the saved mode is clear.
void apmSuspend(DevNode devnode) {
  const LinearAddr inst = instanceOf(devnode);
  if (inst == 0) return;
  const VmHandle owner = vmm::peek32(inst + off::kWaveOwner);
  if (owner == 0 || vmm::Test_Sys_VM_Handle(owner)) return;
  const LinearAddr node = framework().Find_VM_Node(owner, inst);
  if (node == 0) return;
  CODEC_Save_State(node);
  if (const vmm::DmaHandle dma = vmm::peek32(inst + off::kPlaybackDmaHandle)) {
    const auto state = vmm::VDMAD_Get_Virt_State(dma, owner);
    vxd::VmInstanceNode saved = vxd::loadVmInstanceNode(node);
    saved.savedDmaCount = state.count;
    saved.savedDmaAddress = state.address;
    saved.savedDmaMode = state.mode;
    vxd::storeVmInstanceNode(node, saved);
    if ((state.mode & 0x01) == 0) vmm::VDMAD_Phys_Mask_Channel(dma);
  }
  const Port codec = vmm::peek16(inst + off::kCodecBase);
  CODEC_RegWrite(ring0(), codec, kRegInterfaceConfig, 0);
  CODEC_RegWrite(ring0(), codec, kRegPinControl, 0);
  // The suspended flag is what apmResume requires before it loads the owner's state back.
  vmm::poke16(inst + off::kFlags, static_cast<std::uint16_t>(vmm::peek16(inst + off::kFlags) | kFlagSuspended));
}

void apmResume(DevNode devnode) {
  const LinearAddr inst = instanceOf(devnode);
  if (inst == 0) return;
  const std::uint16_t flags = vmm::peek16(inst + off::kFlags);
  // Cards that are not ISA PnP but have AutoSel get their configuration programmed again on every
  // resume, whoever owns wave.
  if ((flags & kFlagIsaPnp) == 0 && (vmm::peek16(inst + off::kHardwareFlags) & kHwAutoSel) != 0) {
    Program_AutoSel_Config(ring0(), vmm::peek16(inst + off::kAutoSelBase), vmm::peek8(inst + off::kIrq),
                           vmm::peek8(inst + off::kPlaybackDma), vmm::peek8(inst + off::kCaptureDma));
  }
  const VmHandle owner = vmm::peek32(inst + off::kWaveOwner);
  if (owner == 0 || vmm::Test_Sys_VM_Handle(owner) || (flags & kFlagSuspended) == 0) return;
  const LinearAddr node = framework().Find_VM_Node(owner, inst);
  if (node == 0) return;
  vxd::VmInstanceNode saved = vxd::loadVmInstanceNode(node);
  // The saved interface setting carries auto-calibrate only while CODEC_Restore_State runs. It is
  // cleared from the node afterwards and written to the chip without it.
  saved.codecRegisters[kRegInterfaceConfig] |= kAutoCalibrate;
  vxd::storeVmInstanceNode(node, saved);
  CODEC_Restore_State(node);
  saved = vxd::loadVmInstanceNode(node);  // the restore may have taken the system VM's inputs
  if (const vmm::DmaHandle dma = vmm::peek32(inst + off::kPlaybackDmaHandle)) {
    vmm::DmaVirtState state;
    state.count = saved.savedDmaCount;
    state.address = saved.savedDmaAddress;
    state.mode = static_cast<std::uint8_t>(saved.savedDmaMode);
    vmm::VDMAD_Set_Virt_State(dma, owner, state);
    if ((state.mode & 0x01) == 0) vmm::VDMAD_Phys_Unmask_Channel(dma);
  }
  saved.codecRegisters[kRegInterfaceConfig] &= static_cast<std::uint8_t>(~kAutoCalibrate);
  vxd::storeVmInstanceNode(node, saved);
  const Port codec = vmm::peek16(inst + off::kCodecBase);
  CODEC_RegWrite(ring0(), codec, kRegInterfaceConfig, saved.codecRegisters[kRegInterfaceConfig]);
  CODEC_RegWrite(ring0(), codec, kRegPinControl,
                 static_cast<std::uint8_t>(saved.codecRegisters[kRegPinControl] | codecGlobals().gbMute));
  vmm::poke16(inst + off::kFlags, static_cast<std::uint16_t>(vmm::peek16(inst + off::kFlags) & ~kFlagSuspended));
}

// A registry key closed at the end of its scope.
class Key {
 public:
  // Copying is deleted, so two objects never close the same handle. close() sets the handle to 0,
  // so the destructor after an explicit close does nothing.
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { close(); }
  vmm::HKEY* out() { return &key_; }
  vmm::HKEY get() const { return key_; }
  void close() {
    if (key_ != 0) vmm::_RegCloseKey(key_);
    key_ = 0;
  }

 private:
  vmm::HKEY key_ = 0;
};

}  // namespace

// IRQ 9 is reported as 2. For example, base 0x220, IRQ 9 and DMA 1 give "A220 I2 D1 T4".
std::string blasterText(Port sbBase, std::uint16_t sbIrq, std::uint16_t sbDma) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "A%03X I%d D%d T4", static_cast<unsigned>(sbBase), sbIrq == 9 ? 2 : int(sbIrq),
                int(sbDma));
  return text.data();
}

std::uint32_t WAVECARD_PnP_ConfigHandler(std::uint32_t function, std::uint32_t subfunction, DevNode devnode,
                                         std::uint32_t, std::uint32_t) {
  switch (function) {
    case vmm::CONFIG_FILTER:
      return configFilter(devnode);
    case vmm::CONFIG_START:
      return configStart(devnode);
    case vmm::CONFIG_STOP:
    case vmm::CONFIG_REMOVE:
    case vmm::CONFIG_SHUTDOWN:
      return configStop(devnode);
    case vmm::CONFIG_TEST:
      // Subfunctions above 1 get the default answer. Otherwise removal is refused while any VM
      // owns wave or FM.
      if (subfunction > 1) return vmm::CR_DEFAULT;
      return WAVECARD_IsOwned(devnode) != 0 ? vmm::CR_FAILURE : vmm::CR_SUCCESS;
    case vmm::CONFIG_APM: {
      // Subfunctions 4 and 5 suspend and 6 to 8 resume. Every APM call still returns the default
      // result.
      const std::uint32_t what = subfunction & ~kApmTopBit;
      if (what == 4 || what == 5) apmSuspend(devnode);
      if (what >= 6 && what <= 8) apmResume(devnode);
      return vmm::CR_DEFAULT;
    }
    default:
      return vmm::CR_DEFAULT;
  }
}

std::uint32_t Parse_Alloc_Log_Conf(DevNode devnode, CardConfig& c) {
  vmm::LogConfHandle conf = 0;
  // Only the first allocated logical configuration is read. A descriptor without data, an IRQ
  // above 15 or a channel above 7 fails the parse.
  if (const auto r = vmm::CM_Get_First_Log_Conf(&conf, devnode, vmm::ALLOC_LOG_CONF); r != vmm::CR_SUCCESS) return r;
  std::vector<std::uint8_t> irqs;
  std::vector<std::uint8_t> dma;
  std::uint32_t current = conf;
  for (vmm::ResDesHandle des = 0; vmm::CM_Get_Next_Res_Des(&des, current, vmm::ResType::All) == vmm::CR_SUCCESS; current = des) {
    const vmm::ResourceDescriptor* data = vmm::CM_Get_Res_Des_Data(des);
    if (data == nullptr) return vmm::CR_FAILURE;
    switch (data->type) {
      case vmm::ResType::IO:
        if (!takeRange(data->io.allocatedBase, data->io.allocatedLength, c)) return vmm::CR_FAILURE;
        break;
      case vmm::ResType::IRQ:
        if (data->irq.allocated > kMaxIrq) return vmm::CR_FAILURE;
        irqs.push_back(data->irq.allocated);
        break;
      case vmm::ResType::DMA:
        if (data->dma.channel > kMaxDmaChannel) return vmm::CR_FAILURE;
        dma.push_back(data->dma.channel);
        break;
      default:
        break;
    }
  }
  // The control port defaults to 0x354 when none was allocated. Only an AutoSel range sets the
  // CODEC base, so a configuration without one fails.
  if (c.controlPort == kNoPort) c.controlPort = 0x354;
  if (!takeIrqs(irqs, c) || !takeDma(dma, c)) return vmm::CR_FAILURE;
  return c.codecBase == kNoPort ? vmm::CR_FAILURE : vmm::CR_SUCCESS;
}

// Moves the one-byte Single Mode DMA value from Config under the hardware key to Config under the
// software key, then deletes the old key. When there is no old key, nothing happens and the call
// succeeds.
std::uint32_t Migrate_Single_Mode_DMA(DevNode devnode) {
  std::string hardwareKey;
  if (const auto r = vmm::CM_Get_DevNode_Key(devnode, false, &hardwareKey); r != vmm::CR_SUCCESS) return r;
  const std::string oldPlace = hardwareKey + "\\Config";
  Key old;
  if (vmm::_RegOpenKey(vmm::HKEY_LOCAL_MACHINE, oldPlace, old.out()) != vmm::ERROR_SUCCESS) return vmm::CR_SUCCESS;
  std::string softwareKey;
  if (const auto r = vmm::CM_Get_DevNode_Key(devnode, true, &softwareKey); r != vmm::CR_SUCCESS) return r;
  Key software;
  if (vmm::_RegOpenKey(vmm::HKEY_LOCAL_MACHINE, softwareKey, software.out()) != vmm::ERROR_SUCCESS) {
    return vmm::CR_REGISTRY_ERROR;
  }
  std::uint8_t value = 0;
  std::uint32_t size = 1;
  std::uint32_t type = 0;
  const long query = vmm::_RegQueryValueEx(old.get(), kSingleModeDma, &type, &value, &size);
  // A missing value, or one longer than a byte, is nothing to migrate: the old key stays.
  if (query == vmm::ERROR_FILE_NOT_FOUND || query == vmm::ERROR_MORE_DATA) return vmm::CR_SUCCESS;
  if (query != vmm::ERROR_SUCCESS) return vmm::CR_REGISTRY_ERROR;
  // A value of size 0 is not copied, but the old key is still deleted.
  if (size != 0) {
    Key config;
    if (vmm::_RegOpenKey(software.get(), "Config", config.out()) != vmm::ERROR_SUCCESS &&
        vmm::_RegCreateKey(software.get(), "Config", config.out()) != vmm::ERROR_SUCCESS) {
      return vmm::CR_REGISTRY_ERROR;
    }
    // The old key goes only once the setting is stored in its new place.
    if (vmm::_RegSetValueEx(config.get(), kSingleModeDma, vmm::REG_BINARY, &value, 1) != vmm::ERROR_SUCCESS) {
      return vmm::CR_REGISTRY_ERROR;
    }
  }
  // The old key's handle is closed before the key is deleted.
  old.close();
  // An old key that cannot be deleted holds the same setting and is moved again next start.
  vmm::_RegDeleteKey(vmm::HKEY_LOCAL_MACHINE, oldPlace);
  return vmm::CR_SUCCESS;
}

// Sets the flag only for a one-byte, nonzero value. Any failure leaves flags as they were.
void Read_Single_Mode_DMA(DevNode devnode, std::uint16_t& flags) {
  std::string softwareKey;
  if (vmm::CM_Get_DevNode_Key(devnode, true, &softwareKey) != vmm::CR_SUCCESS) return;
  Key config;
  if (vmm::_RegOpenKey(vmm::HKEY_LOCAL_MACHINE, softwareKey + "\\Config", config.out()) != vmm::ERROR_SUCCESS) return;
  std::uint8_t value = 0;
  std::uint32_t size = 1;
  std::uint32_t type = vmm::REG_BINARY;
  if (vmm::_RegQueryValueEx(config.get(), kSingleModeDma, &type, &value, &size) == vmm::ERROR_SUCCESS && size == 1 &&
      value != 0) {
    flags |= kFlagSingleModeDma;
  }
}

std::uint32_t WAVECARD_Set_Config(DevNode devnode, const CardConfig& c, std::uint32_t bufferKb, std::uint16_t flags) {
  // A second instance on the same CODEC base (key type 4) is refused.
  if (framework().Find_Instance_By_Key(c.codecBase, 4) != 0) return vmm::CR_FAILURE;
  const auto io = ring0();
  // ISA PnP cards are not probed or programmed here. PnP BIOS cards get AutoSel programmed without
  // validation, and all others must pass the AutoSel probe and the IRQ and DMA checks first.
  if ((flags & kFlagIsaPnp) == 0) {
    if (!Is_CODEC_Valid(io, c.codecBase)) return vmm::CR_DEVICE_NOT_THERE;
    if (c.opl3Base != kNoPort && !Is_OPL3_Valid(io, c.opl3Base)) return vmm::CR_DEVICE_NOT_THERE;
    if ((flags & kFlagPnpBios) != 0) {
      Program_AutoSel_Config(io, c.autoSelBase, c.codecIrq, c.playbackDma, c.captureDma);
    } else {
      if (Is_AutoSelect_Valid(io, c.autoSelBase) == 0) return vmm::CR_DEVICE_NOT_THERE;
      if (Validate_AutoSel_IRQ(io, c.autoSelBase, c.codecIrq) != kTrue) return vmm::CR_FAILURE;
      if (Validate_AutoSel_DMA(io, c.autoSelBase, c.playbackDma, c.captureDma) != kTrue) return vmm::CR_FAILURE;
      Program_AutoSel_Config(io, c.autoSelBase, c.codecIrq, c.playbackDma, c.captureDma);
    }
  }
  AllocateRequest request;
  request.devNode = devnode;
  request.codecBase = c.codecBase;
  request.autoSelBase = c.autoSelBase;
  request.opl3Base = c.opl3Base;
  request.sbBase = c.sbBase;
  request.irq = c.codecIrq;
  request.playbackDma = c.playbackDma;
  request.captureDma = c.captureDma;
  request.bufferKb = bufferKb;
  request.flags = flags;
  // Allocate_WAVECARD returns -1 on success and 0 on failure.
  return Allocate_WAVECARD(request, c) != 0 ? vmm::CR_SUCCESS : vmm::CR_FAILURE;
}

void removeInstance(LinearAddr inst) {
  // Owners are released first, so trapping, translation and the IRQ mask are restored before the
  // resources go.
  for (const std::uint32_t owner : {off::kWaveOwner, off::kFmOwner}) {
    const VmHandle vm = vmm::peek32(inst + owner);
    if (vm != 0) Release_Hardware(owner == off::kWaveOwner ? kKindWave : kKindFm, vm, inst);
  }
  {
    // With interrupts off, both DMA channels are masked and 0 is written to the AutoSel base.
    vmm::InterruptsDisabled cli;
    for (const std::uint32_t handle : {off::kPlaybackDmaHandle, off::kCaptureDmaHandle}) {
      if (const vmm::DmaHandle dma = vmm::peek32(inst + handle)) vmm::VDMAD_Phys_Mask_Channel(dma);
    }
    if ((vmm::peek16(inst + off::kHardwareFlags) & kHwAutoSel) != 0) {
      px::hw::portBus().out8(vmm::peek16(inst + off::kAutoSelBase), 0);
    }
  }
  // The list node is looked up before the instance is removed from every VM, and freed afterwards.
  const LinearAddr listNode = instanceListNode(inst);
  framework().removeInstanceFromEveryVm(inst);
  if (listNode != 0) DeAllocate_WAVECARD(listNode);
}

// Stops an instance through its recorded device node, exactly as a stop call would.
void stopInstance(LinearAddr inst) { configStop(vmm::peek32(inst + off::kDevNode)); }

void WAVECARD_Remove_Config(DevNode devnode) {
  if (const LinearAddr inst = instanceOf(devnode)) removeInstance(inst);
}

int WAVECARD_IsOwned(DevNode devnode) {
  const LinearAddr inst = instanceOf(devnode);
  if (inst == 0) return 0;
  // Returns -1 while either part has an owner, and 0 otherwise or when there is no instance.
  return vmm::peek32(inst + off::kWaveOwner) != 0 || vmm::peek32(inst + off::kFmOwner) != 0 ? -1 : 0;
}

int WAVECARD_Get_Flags(DevNode devnode, std::uint16_t& flags) {
  const LinearAddr inst = instanceOf(devnode);
  flags = inst != 0 ? vmm::peek16(inst + off::kFlags) : 0;
  // Returns -1 when an instance exists, and 0 with flags set to 0 otherwise.
  return inst != 0 ? -1 : 0;
}

}  // namespace wavecard
