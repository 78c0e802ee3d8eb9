// The card instance: one CardInstance record (184 bytes in the linear arena, also the answer
// of API 3.1) per started device node, and everything it claims from the platform: the
// virtualised IRQ, the port traps of its four port groups, the DMA buffer with its selector,
// the virtualised DMA channels, one node in every VM's list and the chip settings.
#pragma once

#include "drivers/vxd/porttraps.h"
#include "drivers/vxd/records.h"
#include "drivers/wavecard/boardcontrol.h"
#include "drivers/wavecard/codecio.h"
#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wavecard {

using px::vmm::LinearAddr;
using px::vmm::VmHandle;

inline constexpr Port kNoPort = 0xFFFF;

// Instance flags (offset 0x04).
inline constexpr std::uint16_t kFlagSingleModeDma = 0x0004;
inline constexpr std::uint16_t kFlagSuspended = 0x0010;
inline constexpr std::uint16_t kFlagIsaPnp = 0x0100;
inline constexpr std::uint16_t kFlagPnpBios = 0x0400;
inline constexpr std::uint16_t kFlagSbPresent = 0x1000;
inline constexpr std::uint16_t kFlagOpl3Latched = 0x2000;
inline constexpr std::uint16_t kFlagIrqWasUnmasked = 0x8000;
// Hardware flags (offset 0x52).
inline constexpr std::uint16_t kHwAutoSel = 0x0004;
inline constexpr std::uint16_t kHwOpl3 = 0x0008;
inline constexpr std::uint16_t kHwSecondChannel = 0x0040;

// The work record of one start: every port, IRQ and channel 0xFFFF until the allocated
// configuration names it.
struct CardConfig {
  Port gamePort = kNoPort;
  Port sbBase = kNoPort;
  Port codecBase = kNoPort;
  Port autoSelBase = kNoPort;
  Port opl3Base = kNoPort;
  Port mpuBase = kNoPort;
  Port chipConfigPort = kNoPort;
  Port controlPort = kNoPort;
  std::uint16_t sbIrq = 0xFFFF;
  std::uint16_t codecIrq = 0xFFFF;
  std::uint16_t playbackDma = 0xFFFF;
  std::uint16_t captureDma = 0xFFFF;
  std::uint16_t sbDma = 0xFFFF;
  std::uint8_t unlockValue = 0xFF;
  std::uint8_t chipId = 0xFF;
};

struct AllocateRequest {
  std::uint32_t devNode = 0;
  Port codecBase = 0;
  Port autoSelBase = kNoPort;
  Port opl3Base = kNoPort;
  Port sbBase = kNoPort;
  std::uint16_t irq = 0;
  std::uint16_t playbackDma = 0;
  std::uint16_t captureDma = 0;
  std::uint32_t bufferKb = 24;
  std::uint16_t flags = 0;
  std::uint16_t hardwareFlags = 0;
};

// -1 on success, 0 on failure (everything undone, the boot log telling which claim failed).
int Allocate_WAVECARD(const AllocateRequest& request, const CardConfig& config);
// Frees everything the instance of an instance-list node holds, then the node. A half-built
// record is fine: every step checks whether its resource exists.
void DeAllocate_WAVECARD(LinearAddr listNode);
// The instance-list node that holds the instance, or 0.
LinearAddr instanceListNode(LinearAddr instance);

struct DmaBuffer {
  std::uint32_t handle = 0;
  std::uint32_t physical = 0;
  LinearAddr linear = 0;
  std::uint32_t sizeBytes = 0;
};
std::optional<DmaBuffer> Allocate_DMA_Buffer(std::uint32_t sizeKb);

void Boot_Log_Message(const std::string& text);
void Virtual_DMA_Handler(px::vmm::DmaHandle dma, VmHandle vm);
void Store_Chip_Settings(LinearAddr instance, const CardConfig& config);

// The instance's CODEC and board as the access routines reach them (ring 0).
CodecTarget codecOf(LinearAddr instance);
BoardTarget boardOf(LinearAddr instance);
void switchToSbMode(LinearAddr instance);
void switchToWssMode(LinearAddr instance);

// The port groups: one table per group, its ports filled from the instance's base before each
// install or remove.
enum class PortGroup { AutoSel, Codec, Opl3, Sb };
bool installPortGroup(PortGroup group, LinearAddr instance);
void removePortGroup(PortGroup group, LinearAddr instance);
Port portGroupBase(PortGroup group, LinearAddr instance);
std::uint32_t portGroupCount(PortGroup group);

// Per-VM CODEC state between the CODEC of the node's instance and the node.
void CODEC_Save_State(LinearAddr node);
void CODEC_Restore_State(LinearAddr node);
CodecImages nodeImages(LinearAddr node);
void storeNodeImages(LinearAddr node, const CodecImages& images);
// A new node's images: the defaults every VM starts with.
void fillDefaultNode(LinearAddr node, LinearAddr instance);

}  // namespace wavecard
