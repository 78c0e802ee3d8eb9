// Sharing the card between virtual machines: all card ports are trapped; the first VM that
// touches them owns the part it touched (wave: CODEC, AutoSel, SB, IRQ and DMA; FM: the OPL3),
// gets its CODEC registers loaded and is no longer trapped. Any other VM is refused: it reads
// 0xFF, its writes vanish, and it is told once by a message box. The card's IRQ goes to the
// wave owner; an OPL3 timer interrupt is latched for the FM owner.
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>

namespace wavecard {

using px::vmm::LinearAddr;
using px::vmm::Port;
using px::vmm::VmHandle;

inline constexpr std::uint32_t kKindWave = 1;
inline constexpr std::uint32_t kKindFm = 2;

inline constexpr std::uint32_t kContentionFlags = 0x30;  // OK button, exclamation icon
inline constexpr const char* kWaveContentionText =
    "Unable to play sound - the tarvo Sound Card is in use by another application.";
inline constexpr const char* kFmContentionText =
    "Unable to play MIDI - the tarvo Sound Card MIDI Synthesizer is use by another application.";

// Trap handlers: (instance, VM, I/O type, port, output value) -> input value.
std::uint32_t AutoSel_IO_Trap(std::uint32_t instance, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out);
std::uint32_t CODEC_IO_Trap(std::uint32_t instance, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out);
std::uint32_t SB_IO_Trap(std::uint32_t instance, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out);
std::uint32_t OPL3_IO_Trap(std::uint32_t instance, VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t out);

bool Acquire_Hardware(std::uint32_t kinds, VmHandle vm, LinearAddr instance);
void Release_Hardware(std::uint32_t kinds, VmHandle vm, LinearAddr instance);

void Enable_Wave_Trapping(VmHandle vm, LinearAddr instance);
void Disable_Wave_Trapping(VmHandle vm, LinearAddr instance);
void Enable_FM_Trapping(VmHandle vm, LinearAddr instance);
void Disable_FM_Trapping(VmHandle vm, LinearAddr instance);

void Show_Contention_Message(std::uint32_t kind, VmHandle vm, LinearAddr instance);
void OPL3_Retrap_Event(std::uint32_t instance);

void WAVECARD_Hw_Int_Proc(px::vmm::IrqHandle irq, VmHandle currentVm, std::uint32_t instance);
void WAVECARD_EOI_Proc(px::vmm::IrqHandle irq, VmHandle vm, std::uint32_t instance);
void WAVECARD_Mask_Change_Proc(px::vmm::IrqHandle irq, VmHandle vm, bool masking, std::uint32_t instance);

// What the VM owns of the instance, as kinds.
std::uint32_t ownedKinds(VmHandle vm, LinearAddr instance);
// End_V86_App of a DOS VM: releases what the VM owns.
void releaseOwnedBy(VmHandle vm, LinearAddr instance);
// The VM stops executing: every field naming it becomes -1, then what it owns is released.
void forgetEndingVm(VmHandle vm, LinearAddr instance);

}  // namespace wavecard
