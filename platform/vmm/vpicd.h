// VPICD: virtualised IRQs. A driver virtualises an IRQ with its procedures; a hardware
// interrupt on that line is queued and its Hw_Int_Proc runs only while the interrupt flag is
// set and only at a defined point (interrupts.h). A request that comes while the line is
// physically masked is kept and delivered once the line is unmasked, as the PIC keeps it.
// Virtual requests are kept per VM; a VM's virtual mask changes reach the Mask_Change_Proc.
// A line no driver virtualised has the default behaviour: the first VM that unmasks it owns
// it (its virtual mask is then the physical one) and its interrupts are reflected into that
// VM as virtual requests, or into the running VM while nobody owns it.
//
// Failure point: "vmm.vpicd" (VPICD_Virtualize_IRQ).
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <vector>

namespace px::vmm {

inline constexpr std::uint16_t VPICD_OPT_REF_DATA = 0x0004;

using HwIntProc = void (*)(IrqHandle irq, VmHandle currentVm, std::uint32_t refData);
using EoiProc = void (*)(IrqHandle irq, VmHandle vm, std::uint32_t refData);
using MaskChangeProc = void (*)(IrqHandle irq, VmHandle vm, bool masking, std::uint32_t refData);

struct VirtualIrqDescriptor {
  std::uint16_t irq = 0;
  std::uint16_t options = 0;
  HwIntProc hwIntProc = nullptr;
  EoiProc eoiProc = nullptr;
  MaskChangeProc maskChangeProc = nullptr;
  std::uint32_t iretTimeoutMs = 0;
  std::uint32_t refData = 0;
};

// 0 (carry) when the IRQ is virtualised already or the call is made to fail.
IrqHandle VPICD_Virtualize_IRQ(const VirtualIrqDescriptor& descriptor);
// Gives the IRQ back to the default behaviour (no driver procedures; requests reflected).
void VPICD_Force_Default_Behavior(IrqHandle irq);
void VPICD_Physically_Mask(IrqHandle irq);
void VPICD_Physically_Unmask(IrqHandle irq);
void VPICD_Phys_EOI(IrqHandle irq);
void VPICD_Set_Int_Request(IrqHandle irq, VmHandle vm);
void VPICD_Clear_Int_Request(IrqHandle irq, VmHandle vm);
// Bit 0: the VM's virtual IRQ is requested; bit 1: it is virtually masked; bit 2: the IRQ is
// physically masked; bit 3: it is physically in service (from its Hw_Int_Proc until a
// physical EOI).
inline constexpr std::uint32_t VPICD_STAT_PHYS_IN_SERVICE = 0x8;
std::uint32_t VPICD_Get_Complete_Status(IrqHandle irq, VmHandle vm);

// The hardware side and the tests.
void raiseHardwareIrq(int irq);
// A VM's program ends its interrupt (EOI to its virtual PIC): the driver's EOI_Proc, or the
// default physical EOI when nobody virtualised the line.
void virtualEoi(VmHandle vm, int irq);
// A VM's program masks or unmasks its virtual PIC line.
void setVirtualMask(VmHandle vm, int irq, bool masked);
bool irqVirtualized(int irq);
bool irqPhysicallyMasked(int irq);
bool virtualRequestPending(VmHandle vm, int irq);
std::uint32_t physicalEois(int irq);
// IRQs that came in while nobody virtualised them (reflected by the default behaviour).
const std::vector<int>& defaultInterrupts();

// Runs the queued hardware interrupts (used by deliverInterrupts).
void runPendingHardwareInterrupts();

}  // namespace px::vmm
