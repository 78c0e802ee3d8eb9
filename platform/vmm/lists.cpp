/*
 * Keeps each machine's lists as records in a map from handle to node size, flags, the set of every
 * node allocated from the list, and the ordered vector of attached nodes. List_Allocate takes
 * memory from the arena heap and records it. List_Attach, List_Attach_Tail and List_Remove only
 * reorder the vector, while List_Deallocate and List_Destroy free heap memory. Walk calls go
 * through walkStep, which counts the calls made with interrupts enabled and calls the test
 * observer before the handle is looked up.
 */
#include "platform/vmm/lists.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/interrupts.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace px::vmm {

namespace {

// `attached` only fixes the walk order, while `allocated` decides what is freed, so List_Destroy
// releases every allocated node whether or not it is attached.
struct ListRecord {
  std::uint32_t flags = 0;
  std::uint32_t nodeSize = 0;
  std::vector<LinearAddr> attached;  // in order
  std::set<LinearAddr> allocated;     // every node of the list, attached or not
};

struct ListState {
  std::map<ListHandle, ListRecord> lists;
  // Handles start here and go up by 0x10, so the first three are 0xC3000000, 0xC3000010 and
  // 0xC3000020; a destroyed handle's number is not given out by the next create.
  ListHandle next = 0xC3000000;
  // Read back by walksWithInterruptsEnabled.
  std::uint64_t openWalks = 0;
  ListWalkObserver observer = nullptr;
};

ListState& state() { return machine().state<ListState>(); }

// An unknown or already destroyed handle throws invalid_argument; every per-list call below goes
// through here.
ListRecord& require(ListState& s, ListHandle list) {
  auto& lists = s.lists;
  auto it = lists.find(list);
  if (it == lists.end()) throw std::invalid_argument("vmm: not a list handle");
  return it->second;
}

ListRecord& require(ListHandle list) { return require(state(), list); }

// A walk's step: counted when interrupts are enabled, shown to the test's observer.
ListRecord& walkStep(ListHandle list) {
  auto& s = state();
  if (interruptsEnabled()) ++s.openWalks;
  if (s.observer) s.observer();
  return require(s, list);
}

}  // namespace

ListHandle List_Create(std::uint32_t flags, std::uint32_t nodeSizeBytes) {
  // An injected failure returns before `next` moves, so the following create still gets the handle
  // this one would have had.
  if (failures().shouldFail("vmm.list.create")) return 0;
  auto& s = state();
  const ListHandle handle = s.next;
  s.next += 0x10;
  s.lists[handle] = ListRecord{flags, nodeSizeBytes, {}, {}};
  return handle;
}

void List_Destroy(ListHandle list) {
  ListRecord& r = require(list);
  // `r` refers into the map, so the record may only be erased after this loop has freed its nodes.
  for (LinearAddr node : r.allocated) _HeapFree(node);
  state().lists.erase(list);
}

LinearAddr List_Allocate(ListHandle list) {
  ListRecord& r = require(list);
  // The failure point is passed the node size. With LF_Alloc_Error the caller gets 0; without it
  // the failure throws.
  if (failures().shouldFail("vmm.list", r.nodeSize)) {
    if (r.flags & LF_Alloc_Error) return 0;
    throw std::runtime_error("vmm: fatal list allocation failure");
  }
  const LinearAddr node = _HeapAllocate(r.nodeSize, 0);
  // A heap that answers 0 gives 0 whatever the flags, and nothing is recorded.
  if (node == 0) return 0;
  r.allocated.insert(node);
  return node;
}

void List_Deallocate(ListHandle list, LinearAddr node) {
  ListRecord& r = require(list);
  // A node not allocated from this list throws before the order vector or the heap is touched.
  if (r.allocated.erase(node) == 0) throw std::invalid_argument("vmm: node of another list");
  // Removes every occurrence of the node from the walk order before its memory goes back to the
  // heap.
  std::erase(r.attached, node);
  _HeapFree(node);
}

void List_Attach_Tail(ListHandle list, LinearAddr node) { require(list).attached.push_back(node); }
void List_Attach(ListHandle list, LinearAddr node) {
  auto& a = require(list).attached;
  // Inserting at the front shifts every attached node one place.
  a.insert(a.begin(), node);
}

bool List_Remove(ListHandle list, LinearAddr node) {
  auto& a = require(list).attached;
  // Only the first occurrence is taken out; the node stays allocated to the list.
  auto it = std::find(a.begin(), a.end(), node);
  if (it == a.end()) return false;
  a.erase(it);
  return true;
}

LinearAddr List_Get_First(ListHandle list) {
  const auto& a = walkStep(list).attached;
  return a.empty() ? 0 : a.front();
}

LinearAddr List_Get_Next(ListHandle list, LinearAddr node) {
  const auto& a = walkStep(list).attached;
  auto it = std::find(a.begin(), a.end(), node);
  // Answers 0 both after the last node and for a node that is not attached: with [A, B],
  // Get_Next(B) and Get_Next(X) are both 0.
  if (it == a.end() || ++it == a.end()) return 0;
  return *it;
}

void setListWalkObserver(ListWalkObserver observer) { state().observer = observer; }

bool listValid(ListHandle list) { return state().lists.count(list) != 0; }
// Counts attached nodes only; allocated but unattached nodes are not included.
std::uint32_t listLength(ListHandle list) { return static_cast<std::uint32_t>(require(list).attached.size()); }
std::uint32_t liveLists() { return static_cast<std::uint32_t>(state().lists.size()); }
std::uint64_t walksWithInterruptsEnabled() { return state().openWalks; }

}  // namespace px::vmm
