// VMM lists: List_Create(flags, node size) and friends. Nodes live in the linear arena; a node
// handle is its address. Allocation failures are injected at the n-th List_Allocate
// ("vmm.list"); a list made with LF_Alloc_Error answers 0 then, as the drivers need.
//
// Every List_Get_First/List_Get_Next made with interrupts enabled is counted, so tests can
// assert that no walk ran open to an interrupt procedure.
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>

namespace px::vmm {

inline constexpr std::uint32_t LF_Async = 0x00000001;
inline constexpr std::uint32_t LF_Use_Heap = 0x00000002;
inline constexpr std::uint32_t LF_Alloc_Error = 0x00000004;

// 0 on failure ("vmm.list.create").
ListHandle List_Create(std::uint32_t flags, std::uint32_t nodeSizeBytes);
void List_Destroy(ListHandle list);
// A node, not attached and not zeroed. 0 on failure.
LinearAddr List_Allocate(ListHandle list);
void List_Deallocate(ListHandle list, LinearAddr node);
void List_Attach_Tail(ListHandle list, LinearAddr node);
void List_Attach(ListHandle list, LinearAddr node);  // at the head
// Takes an attached node out of its list; false when it is not in the list.
bool List_Remove(ListHandle list, LinearAddr node);
LinearAddr List_Get_First(ListHandle list);
LinearAddr List_Get_Next(ListHandle list, LinearAddr node);

// Tests: called at every List_Get_First/List_Get_Next (to inject an interrupt into a walk).
using ListWalkObserver = void (*)();
void setListWalkObserver(ListWalkObserver observer);

bool listValid(ListHandle list);
std::uint32_t listLength(ListHandle list);
std::uint32_t liveLists();
std::uint64_t walksWithInterruptsEnabled();

}  // namespace px::vmm
