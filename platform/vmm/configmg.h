// CONFIGMG device nodes and MMDEVLDR. A test builds a device node (bus type, hardware and
// software key names, filtered logical configurations and one allocated configuration) and
// the driver walks it with the configuration manager's calls; MMDEVLDR keeps the driver's
// configuration entry per device node, through which the configuration manager calls it.
//
// Failure points: "vmm.configmg.<query>" with query businfo, key, logconf, resdata (the rule's
// code is the answer, CR_FAILURE when it names none; a failing bus-type query counts as none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace px::vmm {

using DevNode = std::uint32_t;
using LogConfHandle = std::uint32_t;
using ResDesHandle = std::uint32_t;

// Configuration functions and results.
inline constexpr std::uint32_t CONFIG_FILTER = 0, CONFIG_START = 1, CONFIG_STOP = 2, CONFIG_TEST = 3,
                               CONFIG_REMOVE = 4, CONFIG_APM = 8, CONFIG_SHUTDOWN = 13;
inline constexpr std::uint32_t CR_SUCCESS = 0, CR_DEFAULT = 1, CR_NO_MORE_LOG_CONF = 14, CR_NO_MORE_RES_DES = 15,
                               CR_FAILURE = 19, CR_REGISTRY_ERROR = 29, CR_DEVICE_NOT_THERE = 36;
inline constexpr std::uint32_t BusType_None = 0, BusType_ISA = 1, BusType_ISAPNP = 0x10, BusType_BIOS = 0x40;
inline constexpr std::uint32_t FILTERED_LOG_CONF = 1, ALLOC_LOG_CONF = 2;

enum class ResType : std::uint32_t { All = 0, Mem = 1, IO = 2, DMA = 3, IRQ = 4 };

struct IoResource {
  std::uint16_t allocatedBase = 0;
  std::uint16_t allocatedLength = 0;
  std::uint16_t minimumBase = 0;  // the requirement's first range
  std::uint16_t portCount = 0;
};
struct IrqResource {
  std::uint16_t requestMask = 0;  // the filter may clear bits
  std::uint8_t allocated = 0;
};
struct DmaResource {
  std::uint8_t channel = 0;
};

struct ResourceDescriptor {
  ResType type = ResType::IO;
  IoResource io;
  IrqResource irq;
  DmaResource dma;
};

struct LogicalConfiguration {
  std::vector<ResourceDescriptor> resources;  // in order
};

// Descriptors as a configuration holds them: an I/O range allocated at its requirement's base,
// an IRQ line (with the filter's request mask) and a DMA channel.
inline ResourceDescriptor ioRange(std::uint16_t base, std::uint16_t length) {
  ResourceDescriptor d;
  d.type = ResType::IO;
  d.io = {base, length, base, length};
  return d;
}
inline ResourceDescriptor irqLine(std::uint8_t irq, std::uint16_t requestMask = 0) {
  ResourceDescriptor d;
  d.type = ResType::IRQ;
  d.irq = {requestMask, irq};
  return d;
}
inline ResourceDescriptor dmaChannel(std::uint8_t channel) {
  ResourceDescriptor d;
  d.type = ResType::DMA;
  d.dma = {channel};
  return d;
}

// The test side.
DevNode createDevNode(std::uint32_t busType, const std::string& hardwareKey, const std::string& softwareKey);
void addFilteredLogConf(DevNode devnode, const LogicalConfiguration& conf);
void setAllocatedLogConf(DevNode devnode, const LogicalConfiguration& conf);
// The filtered configurations as the driver left them.
std::vector<LogicalConfiguration> filteredLogConfs(DevNode devnode);

// The driver side.
std::uint32_t CM_Get_Bus_Info(DevNode devnode, std::uint32_t* busType);
// Key names are at most 255 characters (a 256-byte buffer).
std::uint32_t CM_Get_DevNode_Key(DevNode devnode, bool softwareKey, std::string* name);
std::uint32_t CM_Get_First_Log_Conf(LogConfHandle* conf, DevNode devnode, std::uint32_t which);
std::uint32_t CM_Get_Next_Log_Conf(LogConfHandle* conf, LogConfHandle current);
// The descriptor after `current` (a logical configuration or a descriptor) of the type.
std::uint32_t CM_Get_Next_Res_Des(ResDesHandle* next, std::uint32_t current, ResType type);
// The descriptor's data; the driver may change an IRQ request mask through it. Null on failure.
ResourceDescriptor* CM_Get_Res_Des_Data(ResDesHandle descriptor);

// MMDEVLDR.
using ConfigHandler = std::uint32_t (*)(std::uint32_t function, std::uint32_t subfunction, DevNode devnode,
                                        std::uint32_t refData, std::uint32_t flags);
std::uint32_t Register_Device_Driver(DevNode devnode, ConfigHandler entry, std::uint32_t refData);
bool driverRegistered(DevNode devnode);
// The configuration manager calls the node's driver; CR_DEFAULT when none registered.
std::uint32_t configureDevNode(DevNode devnode, std::uint32_t function, std::uint32_t subfunction, std::uint32_t flags);

}  // namespace px::vmm
