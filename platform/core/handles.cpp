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

HandleTable::HandleTable() : slots_(0x10000) {}

WORD HandleTable::allocate(HandleType type, std::unique_ptr<HandleObject> object) {
  const WORD low = type == HandleType::Window ? kFirstWindow : kFirst;
  // One pass over the whole range starting at the cursor, so freed values wait their turn.
  WORD candidate = next_;
  for (std::size_t tries = 0; tries < 0x10000; ++tries) {
    if (candidate > kLast || candidate < kFirst) candidate = kFirst;
    if (candidate >= low && slots_[candidate].type == HandleType::None) {
      slots_[candidate].type = type;
      slots_[candidate].object = std::move(object);
      ++live_[static_cast<std::size_t>(type)];
      next_ = static_cast<WORD>(candidate + 1);
      return candidate;
    }
    ++candidate;
  }
  return 0;
}

HandleObject* HandleTable::find(WORD handle, HandleType type, std::string_view api) const {
  const Slot& slot = slots_[handle];
  if (handle >= kFirst && handle <= kLast && slot.type == type) return slot.object.get();
  if (!api.empty() && handle != 0) {
    eventLog().add("badhandle", {{"api", std::string(api)}, {"handle", int(handle)}, {"type", std::string(handleTypeName(type))}});
  }
  return nullptr;
}

HandleType HandleTable::typeOf(WORD handle) const { return slots_[handle].type; }

bool HandleTable::release(WORD handle, HandleType type) {
  if (handle < kFirst || handle > kLast || slots_[handle].type != type) return false;
  detach(handle, type);
  return true;
}

std::unique_ptr<HandleObject> HandleTable::detach(WORD handle, HandleType type) {
  if (handle < kFirst || handle > kLast) return nullptr;
  Slot& slot = slots_[handle];
  if (slot.type != type) return nullptr;
  auto object = std::move(slot.object);
  slot.type = HandleType::None;
  --live_[static_cast<std::size_t>(type)];
  return object;
}

std::vector<WORD> HandleTable::liveHandles(HandleType type) const {
  std::vector<WORD> result;
  for (std::size_t h = kFirst; h <= kLast; ++h)
    if (slots_[h].type == type) result.push_back(static_cast<WORD>(h));
  return result;
}

void HandleTable::clear() {
  for (auto& slot : slots_) {
    slot.object.reset();
    slot.type = HandleType::None;
  }
  live_.fill(0);
  next_ = kFirstWindow;
}

}  // namespace px
