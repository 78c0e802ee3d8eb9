// The VMM's 32-bit values: handles and linear addresses are arena numbers, never host
// pointers, and none is handed out twice within a run.
#pragma once

#include <cstdint>

namespace px::vmm {

using LinearAddr = std::uint32_t;
using VmHandle = std::uint32_t;
using ListHandle = std::uint32_t;
using IrqHandle = std::uint32_t;
using DmaHandle = std::uint32_t;
using PageHandle = std::uint32_t;
using Port = std::uint16_t;

inline constexpr VmHandle kNoVm = 0;
inline constexpr VmHandle kVmMarkerNone = 0xFFFFFFFF;  // the -1 "no VM" a driver stores

}  // namespace px::vmm
