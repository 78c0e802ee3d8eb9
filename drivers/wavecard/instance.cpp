/*
 * Creates, tears down and serves the card's instance records. Allocate_WAVECARD attaches an empty
 * node to the framework's instance list, then buildInstance fills a zeroed heap record step by
 * step: IRQ, port traps, DMA buffer, selector, DMA channels, and adding the instance to every VM.
 * On any failure, DeAllocate_WAVECARD releases only those resources whose record fields are no
 * longer zero. Per-VM nodes keep CODEC images, which CODEC_Save_State and CODEC_Restore_State move
 * between node and chip. The mode-switch wrappers read and write the board mode kept in the
 * record.
 */
#include "drivers/wavecard/instance.h"

#include "drivers/wavecard/checks.h"
#include "drivers/wavecard/driver.h"
#include "drivers/wavecard/ownership.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/selectors.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vdmad.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

#include <algorithm>
#include <bit>

namespace wavecard {

namespace vmm = px::vmm;
namespace off = vxd::card_offsets;

namespace {

constexpr std::uint32_t kNodeRegs = 8;      // VmInstanceNode: registers 0-15
constexpr std::uint32_t kNodeReg28 = 0x24;  // register 28
constexpr std::uint8_t kSelectorType = 0x92;  // present, ring 0, read/write data
constexpr std::uint32_t kMaxDmaPhysPage = 0xFFF;  // below 16 MB
constexpr std::uint32_t kMaxBufferKb = 64;

// For each port group this records where the instance keeps its base and thunk block, how many
// ports are trapped, the trap handler and the boot-log text for failure.
struct GroupInfo {
  std::uint32_t baseOffset;
  std::uint32_t thunkOffset;
  std::uint16_t count;
  px::vmm::IoCallback::Fn handler;
  const char* failureText;
};

const GroupInfo& groupInfo(PortGroup group) {
  static const GroupInfo kAutoSel{off::kAutoSelBase, off::kAutoSelThunks, 4, &AutoSel_IO_Trap, "unable to allocate AutoSel"};
  static const GroupInfo kCodec{off::kCodecBase, off::kCodecThunks, 4, &CODEC_IO_Trap, "unable to allocate CODEC"};
  static const GroupInfo kOpl3{off::kOpl3Base, off::kOpl3Thunks, 4, &OPL3_IO_Trap, "unable to allocate OPL3"};
  static const GroupInfo kSb{off::kSbBase, off::kSbThunks, 16, &SB_IO_Trap, "unable to allocate SB"};
  switch (group) {
    case PortGroup::AutoSel:
      return kAutoSel;
    case PortGroup::Codec:
      return kCodec;
    case PortGroup::Opl3:
      return kOpl3;
    case PortGroup::Sb:
      break;
  }
  // Sb, and any value outside the enum, ends up at the SB entry.
  return kSb;
}

// WAVECARD_AutoSel_Port_Table, WAVECARD_CODEC_Port_Table, WAVECARD_OPL3_Port_Table and
// WAVECARD_SB_Port_Table.
vxd::PortTrapTable& portTable(PortGroup group) {
  // One static table per group is shared by every instance. Callers refill its base before each
  // install and each removal, so no instance's base is carried between calls.
  static vxd::PortTrapTable autoSel = vxd::makePortTrapTable(4, &AutoSel_IO_Trap);
  static vxd::PortTrapTable codec = vxd::makePortTrapTable(4, &CODEC_IO_Trap);
  static vxd::PortTrapTable opl3 = vxd::makePortTrapTable(4, &OPL3_IO_Trap);
  static vxd::PortTrapTable sb = vxd::makePortTrapTable(16, &SB_IO_Trap);
  switch (group) {
    case PortGroup::AutoSel:
      return autoSel;
    case PortGroup::Codec:
      return codec;
    case PortGroup::Opl3:
      return opl3;
    case PortGroup::Sb:
      break;
  }
  return sb;
}

bool claimGroup(PortGroup group, LinearAddr instance) {
  // On failure the group's text goes to the boot log. The thunk field already holds 0 from
  // installPortGroup, so teardown skips that group.
  if (installPortGroup(group, instance)) return true;
  Boot_Log_Message(groupInfo(group).failureText);
  return false;
}

void orFlags(LinearAddr instance, std::uint32_t offset, std::uint16_t bits) {
  // Read-modify-write of a 16-bit flag word in the record.
  vmm::poke16(instance + offset, static_cast<std::uint16_t>(vmm::peek16(instance + offset) | bits));
}

// Steps 2 to 16 of the allocation on a node already in the instance list.
bool buildInstance(LinearAddr listNode, const AllocateRequest& r, const CardConfig& config) {
  // HEAPZEROINIT leaves every handle, selector, thunk and board-mode field at 0 until it is set.
  // DeAllocate_WAVECARD relies on this to free only what was obtained.
  const LinearAddr inst = vmm::_HeapAllocate(vxd::kCardInstanceSize, vmm::HEAPZEROINIT);
  if (inst == 0) return false;
  // The record goes into the list node at once, so the failure path in Allocate_WAVECARD can find
  // it.
  vmm::poke32(listNode, inst);

  vmm::poke32(inst + off::kDevNode, r.devNode);
  vmm::poke16(inst + off::kFlags, r.flags);
  vmm::poke16(inst + off::kHardwareFlags, r.hardwareFlags);
  // The stored AutoSel base is always the CODEC base minus 4, whatever r.autoSelBase holds. For
  // example, a CODEC at 0x534 gives 0x530.
  vmm::poke16(inst + off::kAutoSelBase, static_cast<std::uint16_t>(r.codecBase - 4));
  vmm::poke16(inst + off::kCodecBase, r.codecBase);
  vmm::poke8(inst + off::kIrq, static_cast<std::uint8_t>(r.irq));
  vmm::poke8(inst + off::kPlaybackDma, static_cast<std::uint8_t>(r.playbackDma));
  vmm::poke8(inst + off::kCaptureDma, static_cast<std::uint8_t>(r.captureDma));
  vmm::poke16(inst + off::kReservedFFFF, 0xFFFF);
  if (r.captureDma != r.playbackDma) orFlags(inst, off::kHardwareFlags, kHwSecondChannel);

  const tarvohw::PortIo io(px::hw::portBus());
  if (r.autoSelBase != kNoPort) {
    const std::uint16_t id = Is_AutoSelect_Valid(io, r.autoSelBase);
    if (id != kAutoSelPresent) return false;  // a rejected AutoSel block fails silently
    orFlags(inst, off::kHardwareFlags, kHwAutoSel);
    // id is 4 here, so the stored word is (4 & 7) | ((4 >> 3) & 7) << 8 = 0x0004.
    vmm::poke16(inst + off::kAutoSelId, static_cast<std::uint16_t>((id & 0x07) | ((id >> 3) & 0x07) << 8));
  }
  vmm::poke16(inst + off::kDriverVersion, 0x0400);

  vmm::VirtualIrqDescriptor irq;
  irq.irq = r.irq;
  irq.options = vmm::VPICD_OPT_REF_DATA;
  irq.hwIntProc = &WAVECARD_Hw_Int_Proc;
  irq.eoiProc = &WAVECARD_EOI_Proc;
  irq.maskChangeProc = &WAVECARD_Mask_Change_Proc;
  irq.iretTimeoutMs = 0;
  // The record's address is the IRQ's reference data, so the interrupt, EOI and mask-change
  // procedures can reach their instance.
  irq.refData = inst;
  const vmm::IrqHandle irqHandle = vmm::VPICD_Virtualize_IRQ(irq);
  if (irqHandle == 0) {
    Boot_Log_Message("unable to allocate IRQ");
    return false;
  }
  vmm::poke32(inst + off::kIrqHandle, irqHandle);
  // The status is read before masking: an IRQ someone had unmasked stays known as such.
  if ((vmm::VPICD_Get_Complete_Status(irqHandle, vmm::Get_Sys_VM_Handle()) & 0x4) == 0) {
    orFlags(inst, off::kFlags, kFlagIrqWasUnmasked);
  }
  // The line is left physically masked, with an EOI sent.
  vmm::VPICD_Physically_Mask(irqHandle);
  vmm::VPICD_Phys_EOI(irqHandle);

  // AutoSel ports are trapped only when the block passed its id check above.
  if ((vmm::peek16(inst + off::kHardwareFlags) & kHwAutoSel) != 0 && !claimGroup(PortGroup::AutoSel, inst)) return false;

  // The class is read through the real ports before the CODEC group's traps are installed.
  const CodecClass cls = Get_CODEC_Class(io, r.codecBase);
  vmm::poke8(inst + off::kCodecVersion, cls.version);
  vmm::poke16(inst + off::kCodecClass, cls.codecClass);
  if (!claimGroup(PortGroup::Codec, inst)) return false;

  if (r.opl3Base != kNoPort) {
    vmm::poke16(inst + off::kOpl3Base, r.opl3Base);
    orFlags(inst, off::kHardwareFlags, kHwOpl3);
    if (!claimGroup(PortGroup::Opl3, inst)) return false;
  }
  if (r.sbBase != kNoPort) {
    vmm::poke16(inst + off::kSbBase, r.sbBase);
    orFlags(inst, off::kFlags, kFlagSbPresent);
    if (!claimGroup(PortGroup::Sb, inst)) return false;
  }

  // The buffer may be smaller than requested, and its actual byte size is what gets stored.
  const auto buffer = Allocate_DMA_Buffer(r.bufferKb);
  if (!buffer) {
    Boot_Log_Message("unable to allocate buffer");
    return false;
  }
  vmm::poke32(inst + off::kBufferHandle, buffer->handle);
  vmm::poke32(inst + off::kBufferPhysical, buffer->physical);
  vmm::poke32(inst + off::kBufferLinear, buffer->linear);
  vmm::poke32(inst + off::kBufferBytes, buffer->sizeBytes);
  // The limit is the last byte of the buffer.
  const std::uint16_t selector =
      vmm::_Allocate_GDT_Selector(vmm::_BuildDescriptorDWORDs(buffer->linear, buffer->sizeBytes - 1, kSelectorType, 0), 0);
  if (selector == 0) {
    Boot_Log_Message("unable to allocate buffer");
    return false;
  }
  vmm::poke16(inst + off::kBufferSelector, selector);

  const vmm::DmaHandle playback = vmm::VDMAD_Virtualize_Channel(static_cast<std::uint8_t>(r.playbackDma), &Virtual_DMA_Handler);
  if (playback == 0) {
    Boot_Log_Message("unable to allocate DMA");
    return false;
  }
  vmm::poke32(inst + off::kPlaybackDmaHandle, playback);
  // The capture channel is virtualised separately only when it differs from playback; otherwise
  // the playback handle serves both.
  if (r.captureDma != r.playbackDma) {
    const vmm::DmaHandle capture = vmm::VDMAD_Virtualize_Channel(static_cast<std::uint8_t>(r.captureDma), &Virtual_DMA_Handler);
    if (capture == 0) {
      Boot_Log_Message("unable to allocate DMA");
      return false;
    }
    vmm::poke32(inst + off::kCaptureDmaHandle, capture);
  }

  // On this failure Allocate_WAVECARD removes the instance from every VM again.
  if (!framework().addInstanceToEveryVm(inst)) return false;  // no log line
  // Chip settings are stored last, and with them the board mode becomes WSS. A record that failed
  // earlier keeps mode 0, which is SB.
  Store_Chip_Settings(inst, config);
  return true;
}

}  // namespace

Port portGroupBase(PortGroup group, LinearAddr instance) { return vmm::peek16(instance + groupInfo(group).baseOffset); }
std::uint32_t portGroupCount(PortGroup group) { return groupInfo(group).count; }

bool installPortGroup(PortGroup group, LinearAddr instance) {
  auto& table = portTable(group);
  vxd::fillPortTrapTable(table, portGroupBase(group, instance));
  const LinearAddr block = vxd::Install_Mult_IO_Handlers_Ex(table, instance);
  // The thunk block is stored even when it is 0, so removePortGroup treats a failed install as
  // nothing to remove.
  vmm::poke32(instance + groupInfo(group).thunkOffset, block);
  return block != 0;
}

void removePortGroup(PortGroup group, LinearAddr instance) {
  const std::uint32_t thunkField = instance + groupInfo(group).thunkOffset;
  const LinearAddr block = vmm::peek32(thunkField);
  if (block == 0) return;
  auto& table = portTable(group);
  vxd::fillPortTrapTable(table, portGroupBase(group, instance));
  vxd::Remove_Mult_IO_Handlers_Ex(table, block);
  vmm::poke32(thunkField, 0);
}

LinearAddr instanceListNode(LinearAddr instance) {
  const vmm::ListHandle list = framework().instanceList();
  if (list == 0) return 0;
  vmm::InterruptsDisabled cli;
  // This is a linear search with interrupts off. It returns 0 when the list is missing or no node
  // points at this record.
  for (LinearAddr node = vmm::List_Get_First(list); node != 0; node = vmm::List_Get_Next(list, node)) {
    if (vmm::peek32(node) == instance) return node;
  }
  return 0;
}

// Returns -1 on success and 0 on failure, including when the list or a node for it cannot be had.
int Allocate_WAVECARD(const AllocateRequest& request, const CardConfig& config) {
  const vmm::ListHandle list = framework().instanceList();
  if (list == 0) return 0;
  LinearAddr listNode = 0;
  {
    vmm::InterruptsDisabled cli;
    listNode = vmm::List_Allocate(list);
    if (listNode == 0) return 0;
    vmm::poke32(listNode, 0);  // an empty instance pointer until the record exists
    vmm::List_Attach_Tail(list, listNode);
  }
  if (buildInstance(listNode, request, config)) return -1;
  const LinearAddr inst = vmm::peek32(listNode);
  if (inst != 0) framework().removeInstanceFromEveryVm(inst);
  // DeAllocate_WAVECARD removes and frees the node itself whether or not a record was attached.
  DeAllocate_WAVECARD(listNode);
  return 0;
}

void DeAllocate_WAVECARD(LinearAddr listNode) {
  const LinearAddr inst = vmm::peek32(listNode);
  if (inst != 0) {
    // Resources are released roughly in reverse of their acquisition, each only when its field is
    // nonzero.
    const vmm::ListHandle pairs = vmm::peek32(inst + off::kCallbackList);
    vmm::poke32(inst + off::kCallbackList, 0);
    if (pairs != 0) vmm::List_Destroy(pairs);
    if (const auto capture = vmm::peek32(inst + off::kCaptureDmaHandle)) vmm::VDMAD_Unvirtualize_Channel(capture);
    if (const auto playback = vmm::peek32(inst + off::kPlaybackDmaHandle)) vmm::VDMAD_Unvirtualize_Channel(playback);
    if (const auto selector = vmm::peek16(inst + off::kBufferSelector)) vmm::_Free_GDT_Selector(selector);
    if (const auto pages = vmm::peek32(inst + off::kBufferHandle)) vmm::_PageFree(pages);
    // Port groups come out in reverse of installation: SB, OPL3, CODEC, then AutoSel.
    for (PortGroup g : {PortGroup::Sb, PortGroup::Opl3, PortGroup::Codec, PortGroup::AutoSel}) removePortGroup(g, inst);
    if (const auto irq = vmm::peek32(inst + off::kIrqHandle)) {
      // The IRQ gets an EOI, is masked and is returned to default behaviour within one
      // interrupts-off section.
      vmm::InterruptsDisabled cli;
      vmm::VPICD_Phys_EOI(irq);
      vmm::VPICD_Physically_Mask(irq);
      vmm::VPICD_Force_Default_Behavior(irq);
    }
    // The board goes back to SB mode before the record is freed. For a record that never reached
    // Store_Chip_Settings the mode field is still 0 (SB), so nothing is switched.
    switchToSbMode(inst);
    vmm::_HeapFree(inst);
  }
  const vmm::ListHandle list = framework().instanceList();
  vmm::InterruptsDisabled cli;
  vmm::List_Remove(list, listNode);
  vmm::List_Deallocate(list, listNode);
}

std::optional<DmaBuffer> Allocate_DMA_Buffer(std::uint32_t sizeKb) {
  // Kilobytes are capped at 64 and rounded up to 4 KB pages. For example, 10 KB gives 3 pages and
  // 100 KB gives 16, while 0 KB gives none and the result is nullopt.
  std::uint32_t pages = (std::min(sizeKb, kMaxBufferKb) + 3) / 4;
  // Pages must lie at or below the lower of VDMAD's highest page and 0xFFF.
  const std::uint32_t highest = std::min(vmm::VDMAD_Get_Max_Phys_Page(), kMaxDmaPhysPage);
  while (pages != 0) {
    // The alignment is the page count rounded up to a power of two and passed as a mask: 3 pages
    // align to 4, mask 3. Each failed attempt halves the count, 3 then 1, until it reaches 0.
    const std::uint32_t alignment = std::bit_ceil(pages);
    const auto got = vmm::_PageAllocate(pages, alignment - 1, highest,
                                        vmm::PAGEFIXED | vmm::PAGECONTIG | vmm::PAGEUSEALIGN);
    if (got) return DmaBuffer{got->handle, got->physical, got->linear, pages * vmm::kPageBytes};
    pages /= 2;
  }
  return std::nullopt;
}

void Boot_Log_Message(const std::string& text) {
  // Each message opens the boot log, appends the prefixed text and closes it. Nothing is written
  // when the log cannot be opened.
  if (!vmm::bootLogOpen()) return;
  vmm::bootLogAppend("TARVO: " + text + "\n");
  vmm::bootLogClose();
}

void Virtual_DMA_Handler(vmm::DmaHandle dma, VmHandle vm) {
  // The system VM's transfers pass through unchanged. For other VMs, the owning instance is looked
  // up under key 2, then key 3.
  if (!vmm::Test_Sys_VM_Handle(vm)) {
    LinearAddr inst = framework().Find_Instance_By_Key(dma, 2);
    if (inst == 0) inst = framework().Find_Instance_By_Key(dma, 3);
    if (inst != 0) {
      vmm::DmaVirtState state = vmm::VDMAD_Get_Virt_State(dma, vm);
      state.mode &= 0x3F;  // demand transfer
      // Bit 6 is set again when the instance asked for single-mode transfers. The extended mode is
      // cleared in every case, and the default handler always runs afterwards.
      if ((vmm::peek16(inst + off::kFlags) & kFlagSingleModeDma) != 0) state.mode |= 0x40;
      state.extendedMode = 0;
      vmm::VDMAD_Set_Virt_State(dma, vm, state);
    }
  }
  vmm::VDMAD_Default_Handler(dma, vm);
}

void Store_Chip_Settings(LinearAddr inst, const CardConfig& config) {
  vmm::poke16(inst + off::kChipConfigPort, config.chipConfigPort);
  vmm::poke16(inst + off::kGamePort, config.gamePort);
  vmm::poke16(inst + off::kMpuBase, config.mpuBase);
  vmm::poke16(inst + off::kControlPort, config.controlPort);
  vmm::poke8(inst + off::kSbIrq, static_cast<std::uint8_t>(config.sbIrq));
  vmm::poke8(inst + off::kChipUnlock, config.unlockValue);
  vmm::poke8(inst + off::kChipId, config.chipId);
  vmm::poke8(inst + off::kBoardMode, kBoardModeWss);
}

CodecTarget codecOf(LinearAddr inst) {
  return CodecTarget{tarvohw::PortIo(px::hw::portBus()), vmm::peek16(inst + off::kCodecBase),
                     vmm::peek16(inst + off::kCodecClass)};
}

BoardTarget boardOf(LinearAddr inst) {
  // The SB DMA channel is taken from the capture channel field.
  return BoardTarget{tarvohw::PortIo(px::hw::portBus()),
                     vmm::peek16(inst + off::kCodecBase),
                     vmm::peek16(inst + off::kChipConfigPort),
                     vmm::peek8(inst + off::kChipUnlock),
                     vmm::peek8(inst + off::kChipId),
                     vmm::peek16(inst + off::kSbBase),
                     vmm::peek8(inst + off::kSbIrq),
                     vmm::peek8(inst + off::kCaptureDma)};
}

void switchToSbMode(LinearAddr inst) {
  // The mode is copied out of the record, passed by reference to the switch and written back, so
  // the record sees any change the switch makes.
  std::uint8_t mode = vmm::peek8(inst + off::kBoardMode);
  Switch_To_SB_Mode(boardOf(inst), mode);
  vmm::poke8(inst + off::kBoardMode, mode);
}

void switchToWssMode(LinearAddr inst) {
  std::uint8_t mode = vmm::peek8(inst + off::kBoardMode);
  Switch_To_WSS_Mode(boardOf(inst), mode);
  vmm::poke8(inst + off::kBoardMode, mode);
}

CodecImages nodeImages(LinearAddr node) {
  CodecImages images;
  // In the node, registers 0-15 start at offset 8 and register 28 sits at 0x24.
  for (std::uint32_t r = 0; r < 16; ++r) images.regs[r] = vmm::peek8(node + kNodeRegs + r);
  images.reg28 = vmm::peek8(node + kNodeReg28);
  return images;
}

void storeNodeImages(LinearAddr node, const CodecImages& images) {
  for (std::uint32_t r = 0; r < 16; ++r) vmm::poke8(node + kNodeRegs + r, images.regs[r]);
  vmm::poke8(node + kNodeReg28, images.reg28);
}

// Fills the node with the VmInstanceNode defaults; the instance argument is unused.
void fillDefaultNode(LinearAddr node, LinearAddr) {
  const vxd::VmInstanceNode defaults;
  storeNodeImages(node, CodecImages{defaults.codecRegisters, defaults.codecRegister28});
}

void CODEC_Save_State(LinearAddr node) {
  const LinearAddr inst = vmm::peek32(node + vxd::kVmNodeInstanceOffset);
  // Starting from the node's images keeps register 0, and any register whose read times out, at
  // its stored value.
  CodecImages images = nodeImages(node);
  saveCodecImages(codecOf(inst), images);
  storeNodeImages(node, images);
}

void CODEC_Restore_State(LinearAddr node) {
  const LinearAddr inst = vmm::peek32(node + vxd::kVmNodeInstanceOffset);
  CodecImages images = nodeImages(node);
  // The auxiliary inputs (registers 2-5) always follow the system VM's settings.
  if (const LinearAddr sys = framework().Find_VM_Node(vmm::Get_Sys_VM_Handle(), inst); sys != 0 && sys != node) {
    const CodecImages system = nodeImages(sys);
    // begin + 2 up to begin + 6 covers registers 2, 3, 4 and 5.
    std::copy(system.regs.begin() + 2, system.regs.begin() + 6, images.regs.begin() + 2);
    storeNodeImages(node, images);
  }
  restoreCodecImages(codecOf(inst), images);
}

}  // namespace wavecard
