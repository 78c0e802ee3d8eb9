/*
 * Shares the card between virtual machines by keeping all its ports trapped and recording in the
 * instance record which VM owns the wave part and which owns the FM part. Each trap handler takes
 * only single byte accesses and does one of three things: it performs the access on the real port
 * for the owner, lets Acquire_Hardware claim a free part for the caller, or refuses it and shows
 * the contention message once per node. In this file only Acquire_Hardware and Release_Hardware
 * write the two owner fields, and they also switch trapping, DMA translation and the physical IRQ
 * mask, so an owner runs untrapped. The interrupt procedures send the card's IRQ to the wave owner
 * and hold an OPL3 timer status for the FM owner until it reads it.
 */
#include "drivers/wavecard/ownership.h"

#include "drivers/vxd/records.h"
#include "drivers/wavecard/driver.h"
#include "drivers/wavecard/instance.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vdmad.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

namespace wavecard {

namespace vmm = px::vmm;
namespace off = vxd::card_offsets;

namespace {

// Bits in the first dword of a VM's instance node that record a contention message already shown
// for wave or FM. Release_Hardware clears them, so a VM that has owned and released a part is told
// again.
constexpr std::uint32_t kNodeWaveShown = 0x1;
constexpr std::uint32_t kNodeFmShown = 0x2;
constexpr std::uint8_t kFloating = 0xFF;

// Owner fields are 32-bit VM handles at fixed offsets in the instance record, and 0 means no VM.
VmHandle field(LinearAddr inst, std::uint32_t offset) { return vmm::peek32(inst + offset); }
void setField(LinearAddr inst, std::uint32_t offset, VmHandle vm) { vmm::poke32(inst + offset, vm); }
std::uint16_t flags(LinearAddr inst) { return vmm::peek16(inst + off::kFlags); }
void setFlags(LinearAddr inst, std::uint16_t value) { vmm::poke16(inst + off::kFlags, value); }
bool hasHw(LinearAddr inst, std::uint16_t bit) { return (vmm::peek16(inst + off::kHardwareFlags) & bit) != 0; }

// Only single byte reads and writes are arbitrated. Every other I/O type goes to Simulate_IO
// unchanged.
bool isByteAccess(std::uint32_t ioType) { return ioType == vmm::Byte_Input || ioType == vmm::Byte_Output; }
bool isOutput(std::uint32_t ioType) { return (ioType & vmm::Output) != 0; }

// A byte access performed on the real port for the VM.
std::uint32_t perform(VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out) {
  // An output writes the low byte of out and returns 0. An input returns the byte read from the
  // real port.
  auto& bus = px::hw::portBus();
  if (isOutput(ioType)) {
    bus.out8(port, static_cast<std::uint8_t>(out), vm);
    return 0;
  }
  return bus.in8(port, vm);
}

// A refused write returns 0 and never reaches the port. A refused read returns 0xFF.
std::uint32_t refuse(std::uint32_t ioType) { return isOutput(ioType) ? 0 : kFloating; }

// Switches local trapping for count consecutive ports starting at base, in the given VM only.
void setLocalTrapping(VmHandle vm, Port base, std::uint32_t count, bool on) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const Port port = static_cast<Port>(base + i);
    if (on) {
      vmm::Enable_Local_Trapping(vm, port);
    } else {
      vmm::Disable_Local_Trapping(vm, port);
    }
  }
}

// The CODEC group is always switched. The SB group is switched only when the card has SB ports,
// and the AutoSel group only when the hardware has it.
void setWaveTrapping(VmHandle vm, LinearAddr inst, bool on) {
  setLocalTrapping(vm, portGroupBase(PortGroup::Codec, inst), portGroupCount(PortGroup::Codec), on);
  if ((flags(inst) & kFlagSbPresent) != 0) {
    setLocalTrapping(vm, portGroupBase(PortGroup::Sb, inst), portGroupCount(PortGroup::Sb), on);
  }
  // The AutoSel ports stay trapped for DOS VMs: they may read them but never write.
  if (hasHw(inst, kHwAutoSel) && (on || vmm::Test_Sys_VM_Handle(vm))) {
    setLocalTrapping(vm, portGroupBase(PortGroup::AutoSel, inst), portGroupCount(PortGroup::AutoSel), on);
  }
}

// A DMA handle of 0 has no channel, so it is skipped.
void setTranslation(VmHandle vm, LinearAddr inst, bool on) {
  for (const std::uint32_t offset : {off::kPlaybackDmaHandle, off::kCaptureDmaHandle}) {
    const vmm::DmaHandle dma = vmm::peek32(inst + offset);
    if (dma == 0) continue;
    if (on) {
      vmm::VDMAD_Enable_Translation(dma, vm);
    } else {
      vmm::VDMAD_Disable_Translation(dma, vm);
    }
  }
}

// A VM with no node for this instance has no bits to clear.
void clearNodeBit(VmHandle vm, LinearAddr inst, std::uint32_t bit) {
  const LinearAddr node = framework().Find_VM_Node(vm, inst);
  if (node != 0) vmm::poke32(node, vmm::peek32(node) & ~bit);
}

// The wave rule: the owner performs, a free card is acquired, anyone else is refused.
bool mayUseWave(VmHandle vm, LinearAddr inst) {
  const VmHandle owner = field(inst, off::kWaveOwner);
  if (owner == vm) return true;
  // The Acquire_Hardware call covers the window in which the owner field reads 0. If it fails, the
  // caller is refused like any other VM.
  if (owner == 0 && Acquire_Hardware(kKindWave, vm, inst)) return true;
  Show_Contention_Message(kKindWave, vm, inst);
  return false;
}

// Moves the CODEC from its current VM to vm. The outgoing registers are saved into that VM's node
// only when the recorded handle is a real, still valid VM, and not 0 or the marker that
// forgetEndingVm writes. For example, if VM A is loaded and VM B acquires, A's registers go into
// A's node and then B's node is restored into the CODEC.
void loadCodecFor(VmHandle vm, LinearAddr inst) {
  const VmHandle loaded = field(inst, off::kLoadedVm);
  if (loaded == vm) return;  // the CODEC holds its registers already
  if (loaded != 0 && loaded != vmm::kVmMarkerNone && vmm::Validate_VM_Handle(loaded)) {
    if (const LinearAddr previous = framework().Find_VM_Node(loaded, inst)) CODEC_Save_State(previous);
  }
  if (const LinearAddr node = framework().Find_VM_Node(vm, inst)) CODEC_Restore_State(node);
  setField(inst, off::kLoadedVm, vm);
}

// The OPL3 write that the interrupt procedure issues after a timer interrupt when no DOS VM will
// see it.
void clearOpl3Timers(LinearAddr inst) {
  OPL3_RegWrite(tarvohw::PortIo(px::hw::portBus()), vmm::peek16(inst + off::kOpl3Base), {0, 0x04}, 0x60);
}

}  // namespace

// A VM other than the system VM never acquires through these ports. Its writes are dropped and its
// reads are performed.
std::uint32_t AutoSel_IO_Trap(std::uint32_t inst, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out) {
  if (!isByteAccess(ioType)) return vmm::Simulate_IO(vm, ioType, port, out);
  if (!vmm::Test_Sys_VM_Handle(vm)) return isOutput(ioType) ? 0 : perform(vm, ioType, port, out);
  return mayUseWave(vm, inst) ? perform(vm, ioType, port, out) : refuse(ioType);
}

std::uint32_t CODEC_IO_Trap(std::uint32_t inst, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out) {
  if (!isByteAccess(ioType)) return vmm::Simulate_IO(vm, ioType, port, out);
  return mayUseWave(vm, inst) ? perform(vm, ioType, port, out) : refuse(ioType);
}

// Every SB access by the owner switches the card to SB mode first. Release_Hardware switches it
// back to WSS mode.
std::uint32_t SB_IO_Trap(std::uint32_t inst, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out) {
  if (!isByteAccess(ioType)) return vmm::Simulate_IO(vm, ioType, port, out);
  if (!mayUseWave(vm, inst)) return refuse(ioType);
  switchToSbMode(inst);
  return perform(vm, ioType, port, out);
}

// The FM owner gets the real chip, except on its first read while a status is latched. That read
// clears the latch, stops trapping that port again and returns the latched byte. A free FM part is
// claimed and the chip is reset before the first access goes through.
std::uint32_t OPL3_IO_Trap(std::uint32_t inst, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out) {
  if (!isByteAccess(ioType)) return vmm::Simulate_IO(vm, ioType, port, out);
  const VmHandle owner = field(inst, off::kFmOwner);
  if (owner == vm) {
    // A latched timer status is the FM owner's alone.
    if ((flags(inst) & kFlagOpl3Latched) == 0 || isOutput(ioType)) return perform(vm, ioType, port, out);
    setFlags(inst, static_cast<std::uint16_t>(flags(inst) & ~kFlagOpl3Latched));
    vmm::Disable_Local_Trapping(vm, port);
    return vmm::peek8(inst + off::kLatchedOpl3Status);
  }
  if (owner == 0 && Acquire_Hardware(kKindFm, vm, inst)) {
    OPL3_Reset(tarvohw::PortIo(px::hw::portBus()), vmm::peek16(inst + off::kOpl3Base));
    return perform(vm, ioType, port, out);
  }
  Show_Contention_Message(kKindFm, vm, inst);
  return refuse(ioType);
}

// Claims FM first, then wave. When both are asked for, the call is all or nothing. It returns true
// without changes for a part the VM already owns.
bool Acquire_Hardware(std::uint32_t kinds, VmHandle vm, LinearAddr inst) {
  bool tookFm = false;
  // Read before any change, so that a refused wave claim can put the last FM owner back exactly as
  // it was.
  const VmHandle lastFmBefore = field(inst, off::kLastFmOwner);
  if ((kinds & kKindFm) != 0) {
    const VmHandle fm = field(inst, off::kFmOwner);
    if (fm != 0 && fm != vm) return false;
    if (fm == 0) {
      setField(inst, off::kFmOwner, vm);
      Disable_FM_Trapping(vm, inst);
      setField(inst, off::kLastFmOwner, vm);
      tookFm = true;
    }
  }
  if ((kinds & kKindWave) != 0) {
    const VmHandle wave = field(inst, off::kWaveOwner);
    if (wave != 0 && wave != vm) {
      // The FM part this call took is given back: a refused acquire claims nothing.
      if (tookFm) {
        setField(inst, off::kFmOwner, 0);
        Enable_FM_Trapping(vm, inst);
        setField(inst, off::kLastFmOwner, lastFmBefore);
      }
      return false;
    }
    if (wave == vm) return true;
    setField(inst, off::kWaveOwner, vm);
    loadCodecFor(vm, inst);
    Disable_Wave_Trapping(vm, inst);
    // DOS VMs have translation of the card's DMA channels turned off while they own wave, and
    // Release_Hardware turns it back on. The system VM's translation is never touched.
    if (!vmm::Test_Sys_VM_Handle(vm)) setTranslation(vm, inst, false);
    const vmm::IrqHandle irq = vmm::peek32(inst + off::kIrqHandle);
    // The new owner's physical mask is taken from bit 0x2 of its VPICD status, the same bit
    // WAVECARD_Mask_Change_Proc reads.
    if ((vmm::VPICD_Get_Complete_Status(irq, vm) & 0x2) != 0) {
      vmm::VPICD_Physically_Mask(irq);
    } else {
      vmm::VPICD_Physically_Unmask(irq);
    }
  }
  return true;
}

// Releases only the parts this VM owns. A VM with no node for the instance releases nothing, even
// if an owner field names it.
void Release_Hardware(std::uint32_t kinds, VmHandle vm, LinearAddr inst) {
  if (framework().Find_VM_Node(vm, inst) == 0) return;
  if ((kinds & kKindFm) != 0 && field(inst, off::kFmOwner) == vm) {
    // Timers are cleared and the latch dropped, so a pending OPL3 status never reaches the next FM
    // owner.
    OPL3_Clear_Timers(tarvohw::PortIo(px::hw::portBus()), vmm::peek16(inst + off::kOpl3Base));
    Enable_FM_Trapping(vm, inst);
    setField(inst, off::kFmOwner, 0);
    setFlags(inst, static_cast<std::uint16_t>(flags(inst) & ~kFlagOpl3Latched));
    clearNodeBit(vm, inst, kNodeFmShown);
  }
  if ((kinds & kKindWave) != 0 && field(inst, off::kWaveOwner) == vm) {
    if (!vmm::Test_Sys_VM_Handle(vm)) setTranslation(vm, inst, true);
    // The board returns to WSS mode before trapping resumes, so the next acquirer starts from that
    // mode.
    switchToWssMode(inst);
    Enable_Wave_Trapping(vm, inst);
    setField(inst, off::kWaveOwner, 0);
    const vmm::IrqHandle irq = vmm::peek32(inst + off::kIrqHandle);
    // Masking, a physical EOI and clearing the request on the old owner keep an interrupt raised
    // for it from reaching the next owner.
    vmm::VPICD_Physically_Mask(irq);
    vmm::VPICD_Phys_EOI(irq);
    vmm::VPICD_Clear_Int_Request(irq, vm);
    clearNodeBit(vm, inst, kNodeWaveShown);
  }
}

void Enable_Wave_Trapping(VmHandle vm, LinearAddr inst) { setWaveTrapping(vm, inst, true); }
void Disable_Wave_Trapping(VmHandle vm, LinearAddr inst) { setWaveTrapping(vm, inst, false); }
void Enable_FM_Trapping(VmHandle vm, LinearAddr inst) {
  setLocalTrapping(vm, portGroupBase(PortGroup::Opl3, inst), portGroupCount(PortGroup::Opl3), true);
}
void Disable_FM_Trapping(VmHandle vm, LinearAddr inst) {
  setLocalTrapping(vm, portGroupBase(PortGroup::Opl3, inst), portGroupCount(PortGroup::Opl3), false);
}

// Shows the message at most once per node and kind. A VM without a node is refused silently.
void Show_Contention_Message(std::uint32_t kind, VmHandle vm, LinearAddr inst) {
  const LinearAddr node = framework().Find_VM_Node(vm, inst);
  if (node == 0) return;
  const std::uint32_t bit = kind == kKindWave ? kNodeWaveShown : kNodeFmShown;
  if ((vmm::peek32(node) & bit) != 0) return;
  vmm::poke32(node, vmm::peek32(node) | bit);
  vmm::SHELL_Message(vm, kContentionFlags, kind == kKindWave ? kWaveContentionText : kFmContentionText);
}

// Runs as a global event after a latched timer interrupt. It traps only the OPL3 base port of the
// current FM owner, so that owner's next status read reaches OPL3_IO_Trap. Nothing happens if FM
// was released in the meantime.
void OPL3_Retrap_Event(std::uint32_t inst) {
  const VmHandle owner = field(inst, off::kFmOwner);
  if (owner != 0) vmm::Enable_Local_Trapping(owner, vmm::peek16(inst + off::kOpl3Base));
}

// When the card has an OPL3, its status port is read and bit 0x80 counts as a timer interrupt.
// With a wave owner, the first such status is latched for the FM owner. If the wave owner is a DOS
// VM the interrupt is only EOI'd. Otherwise timers are cleared and the request goes to the owner.
void WAVECARD_Hw_Int_Proc(vmm::IrqHandle irq, VmHandle, std::uint32_t inst) {
  const VmHandle owner = field(inst, off::kWaveOwner);
  const bool opl3 = hasHw(inst, kHwOpl3);
  const std::uint8_t status = opl3 ? px::hw::portBus().in8(vmm::peek16(inst + off::kOpl3Base)) : 0;
  const bool timerInterrupt = opl3 && (status & 0x80) != 0;
  if (owner != 0) {
    if (timerInterrupt) {
      if (field(inst, off::kFmOwner) != 0 && (flags(inst) & kFlagOpl3Latched) == 0) {
        vmm::poke8(inst + off::kLatchedOpl3Status, status);
        setFlags(inst, static_cast<std::uint16_t>(flags(inst) | kFlagOpl3Latched));
        vmm::Schedule_Global_Event(&OPL3_Retrap_Event, inst);
      }
      if (!vmm::Test_Sys_VM_Handle(owner)) {
        vmm::VPICD_Phys_EOI(irq);
        return;
      }
      clearOpl3Timers(inst);
    }
    vmm::VPICD_Set_Int_Request(irq, owner);
    return;
  }
  if (timerInterrupt) clearOpl3Timers(inst);
  // With no owner, the interrupt is acknowledged by writing 0 to the port two above the CODEC
  // base, then EOI'd.
  px::hw::portBus().out8(static_cast<std::uint32_t>(vmm::peek16(inst + off::kCodecBase)) + 2, 0);
  vmm::VPICD_Phys_EOI(irq);
}

// A physical EOI is sent only while the IRQ is still physically in service, so one already EOI'd
// elsewhere is not EOI'd twice.
void WAVECARD_EOI_Proc(vmm::IrqHandle irq, VmHandle vm, std::uint32_t) {
  vmm::VPICD_Clear_Int_Request(irq, vm);
  if ((vmm::VPICD_Get_Complete_Status(irq, vm) & vmm::VPICD_STAT_PHYS_IN_SERVICE) != 0) vmm::VPICD_Phys_EOI(irq);
}

void WAVECARD_Mask_Change_Proc(vmm::IrqHandle irq, VmHandle vm, bool masking, std::uint32_t) {
  // Looks up the instance with the IRQ handle as a key of type 1. An IRQ that belongs to no
  // instance is ignored.
  const LinearAddr inst = framework().Find_Instance_By_Key(irq, 1);
  if (inst == 0) return;
  const VmHandle owner = field(inst, off::kWaveOwner);
  bool mask = masking;
  // Only the owner's own mask change passes through unchanged. With no owner, the IRQ is unmasked
  // only when the instance flag says it was unmasked. For example, if owner A is unmasked and VM B
  // masks, A's bit 0x2 is clear and the IRQ stays unmasked.
  if (vm != owner) {
    // Another VM's mask change never silences the owner: while there is one, the physical
    // mask follows the owner's virtual mask.
    mask = owner != 0 ? (vmm::VPICD_Get_Complete_Status(irq, owner) & 0x2) != 0
                      : (flags(inst) & kFlagIrqWasUnmasked) == 0;
  }
  if (mask) {
    vmm::VPICD_Physically_Mask(irq);
  } else {
    vmm::VPICD_Physically_Unmask(irq);
  }
}

std::uint32_t ownedKinds(VmHandle vm, LinearAddr inst) {
  std::uint32_t kinds = 0;
  if (field(inst, off::kWaveOwner) == vm) kinds |= kKindWave;
  if (field(inst, off::kFmOwner) == vm) kinds |= kKindFm;
  return kinds;
}

void releaseOwnedBy(VmHandle vm, LinearAddr inst) {
  const std::uint32_t kinds = ownedKinds(vm, inst);
  if (kinds != 0) Release_Hardware(kinds, vm, inst);
}

// The loaded-VM and last-FM fields are replaced by the marker first. This keeps loadCodecFor from
// saving into a node of a VM that is ending, before its ownership is released.
void forgetEndingVm(VmHandle vm, LinearAddr inst) {
  for (const std::uint32_t offset : {off::kLoadedVm, off::kLastFmOwner}) {
    if (field(inst, offset) == vm) setField(inst, offset, vmm::kVmMarkerNone);
  }
  releaseOwnedBy(vm, inst);
}

}  // namespace wavecard
