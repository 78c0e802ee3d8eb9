/*
 * Maps 16-bit handle values to typed objects. Slots live in pages created on first use, and live
 * counts are kept per page and per type so scans can skip empty parts. allocate searches
 * round-robin from a cursor, and window handles start at a higher floor than the rest. missed logs
 * lookups that failed, release and detach free slots, and clear destroys every object before
 * dropping the pages.
 */
#include "platform/core/handles.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"

namespace px {

std::string_view handleTypeName(HandleType type) {
  static constexpr std::array<std::string_view, static_cast<std::size_t>(HandleType::Count)> names = {
      "none",   "window", "global", "local",  "module", "instance", "task",    "menu",  "accelerator",
      "dc",     "bitmap", "brush",  "pen",    "font",   "region",   "icon",    "cursor", "resource",
      "file",   "drop",   "waveout", "wavein", "mmio",  "mcidevice", "lz",     "other"};
  return names[static_cast<std::size_t>(type)];
}

HandleTable::HandleTable() = default;

HandleTable::Slot& HandleTable::makeSlot(WORD handle) {
  // The page is the handle divided by kPageSlots, and the slot is the remainder.
  std::unique_ptr<Page>& page = pages_[handle / kPageSlots];
  if (page == nullptr) page = std::make_unique<Page>();
  return page->slots[handle % kPageSlots];
}

WORD HandleTable::allocate(HandleType type, std::unique_ptr<HandleObject> object) {
  // Windows never receive values below kFirstWindow; other types start at kFirst.
  const WORD low = type == HandleType::Window ? kFirstWindow : kFirst;
  // One pass over the whole range starting at the cursor, so freed values wait their turn.
  WORD candidate = next_;
  // 0x10000 tries covers every WORD value, so a full table ends the loop and returns 0.
  for (std::size_t tries = 0; tries < 0x10000; ++tries) {
    // Wraps past kLast, or below kFirst, back to kFirst.
    if (candidate > kLast || candidate < kFirst) candidate = kFirst;
    if (candidate >= low && typeOf(candidate) == HandleType::None) {
      Slot& slot = makeSlot(candidate);
      slot.type = type;
      slot.object = std::move(object);
      ++pages_[candidate / kPageSlots]->live;
      ++live_[static_cast<std::size_t>(type)];
      // The cursor moves past the value just given, so freed values come back only after the rest
      // of the range.
      next_ = static_cast<WORD>(candidate + 1);
      return candidate;
    }
    ++candidate;
  }
  return 0;
}

HandleObject* HandleTable::missed(WORD handle, HandleType type, std::string_view api) const {
  const bool inRange = handle >= kFirst && handle <= kLast;
  // An in-range value looked up as None, on a slot that was never created, returns null quietly.
  // Other misses are logged when an API is named and the handle is non-zero.
  if (inRange && type == HandleType::None && slotOf(handle) == nullptr) return nullptr;
  if (!api.empty() && handle != 0) {
    eventLog().add("badhandle", {{"api", std::string(api)}, {"handle", int(handle)}, {"type", std::string(handleTypeName(type))}});
  }
  return nullptr;
}

bool HandleTable::release(WORD handle, HandleType type) {
  if (handle < kFirst || handle > kLast || typeOf(handle) != type) return false;
  detach(handle, type);
  return true;
}

std::unique_ptr<HandleObject> HandleTable::detach(WORD handle, HandleType type) {
  // Also refuses None, so the live counts are never decremented for a free slot.
  if (handle < kFirst || handle > kLast || typeOf(handle) != type || type == HandleType::None) return nullptr;
  Page& page = *pages_[handle / kPageSlots];
  Slot& slot = page.slots[handle % kPageSlots];
  auto object = std::move(slot.object);
  slot.type = HandleType::None;
  --page.live;
  --live_[static_cast<std::size_t>(type)];
  return object;
}

std::vector<WORD> HandleTable::liveHandles(HandleType type) const {
  std::vector<WORD> result;
  // Pages never created or with no live slots are skipped without scanning.
  if (liveCount(type) == 0) return result;
  for (std::size_t p = 0; p < kPages; ++p) {
    const Page* page = pages_[p].get();
    if (page == nullptr || page->live == 0) continue;
    for (std::size_t i = 0; i < kPageSlots; ++i) {
      const std::size_t h = p * kPageSlots + i;
      if (h >= kFirst && h <= kLast && page->slots[i].type == type) result.push_back(static_cast<WORD>(h));
    }
  }
  return result;
}

void HandleTable::clear() {
  // Objects go in increasing handle order while every page still stands, so a destructor
  // that looks a handle up finds the table as it was; the pages go after.
  for (auto& page : pages_) {
    if (page == nullptr) continue;
    for (auto& slot : page->slots) {
      slot.object.reset();
      slot.type = HandleType::None;
    }
    page->live = 0;
  }
  for (auto& page : pages_) page.reset();
  live_.fill(0);
  // The cursor restarts at kFirstWindow, as in a fresh table.
  next_ = kFirstWindow;
}

}  // namespace px
