// One type-tagged table for every 16-bit handle of the platform.
//
// Values run 0x0021..0xFFFE (0xFFFF is HWND_BROADCAST, values below 33 are Win16 error
// results); window handles start above 0x0200. A freed value is not handed out again until
// the allocator has cycled through the free range, and every lookup checks type and life, so
// a call on a dead, zero or wrong-type handle fails quietly.
//
// The table is kept in pages of 256 values, each made when a value in it is first handed out:
// a start that uses a few hundred handles touches a few pages, not the whole 64K-entry table.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace px {

enum class HandleType : std::uint8_t {
  None,
  Window,
  Global,
  Local,
  Module,
  Instance,
  Task,
  Menu,
  Accelerator,
  Dc,
  Bitmap,
  Brush,
  Pen,
  Font,
  Region,
  Icon,
  Cursor,
  Resource,
  File,
  Drop,
  WaveOut,
  WaveIn,
  Mmio,
  MciDevice,
  Lz,
  Other,
  Count
};

std::string_view handleTypeName(HandleType type);

// Objects kept behind handles derive from this so the table can own them.
struct HandleObject {
  virtual ~HandleObject() = default;
};

class HandleTable {
 public:
  static constexpr WORD kFirst = 0x0021;
  static constexpr WORD kLast = 0xFFFE;
  static constexpr WORD kFirstWindow = 0x0201;

  HandleTable();

  // Hands out a fresh value for the object; 0 when the table is full.
  WORD allocate(HandleType type, std::unique_ptr<HandleObject> object);

  // The object when `handle` is live and of `type`; nullptr otherwise (logged `badhandle`
  // with `api` when given). Every platform call on a handle comes through here: a handle
  // that is found costs a bounds check and two loads, and only a miss reaches the log.
  HandleObject* find(WORD handle, HandleType type, std::string_view api = {}) const {
    if (handle >= kFirst && handle <= kLast) {
      const Slot* slot = slotOf(handle);
      if (slot != nullptr && slot->type == type) return slot->object.get();
    }
    return missed(handle, type, api);
  }

  template <typename T>
  T* get(WORD handle, HandleType type, std::string_view api = {}) const {
    return static_cast<T*>(find(handle, type, api));
  }

  bool isLive(WORD handle, HandleType type) const { return find(handle, type) != nullptr; }
  HandleType typeOf(WORD handle) const {
    const Slot* slot = slotOf(handle);
    return slot == nullptr ? HandleType::None : slot->type;
  }
  // Whatever `handle` holds, with its type in `type` (None and nullptr when it is free): one
  // slot read for a caller that takes several types and logs its own misses.
  HandleObject* objectOf(WORD handle, HandleType& type) const {
    const Slot* slot = slotOf(handle);
    type = slot == nullptr ? HandleType::None : slot->type;
    return slot == nullptr ? nullptr : slot->object.get();
  }

  // Frees a live handle of `type`; false (harmless) otherwise.
  bool release(WORD handle, HandleType type);

  // Takes the object out and frees the handle (for objects whose destruction must wait).
  std::unique_ptr<HandleObject> detach(WORD handle, HandleType type);

  std::size_t liveCount(HandleType type) const { return live_[static_cast<std::size_t>(type)]; }

  // Every live handle of a type, in increasing value order.
  std::vector<WORD> liveHandles(HandleType type) const;

  void clear();

 private:
  struct Slot {
    HandleType type = HandleType::None;
    std::unique_ptr<HandleObject> object;
  };
  static constexpr std::size_t kPageSlots = 256;
  static constexpr std::size_t kPages = 0x10000 / kPageSlots;
  struct Page {
    std::array<Slot, kPageSlots> slots;
    std::size_t live = 0;  // handles of any type live in this page
  };

  // The slot of `handle`, or nullptr when its page was never made (so the value is free).
  const Slot* slotOf(WORD handle) const {
    const Page* page = pages_[handle / kPageSlots].get();
    return page == nullptr ? nullptr : &page->slots[handle % kPageSlots];
  }
  Slot& makeSlot(WORD handle);
  // What a lookup that found no slot of its type answers: nothing, logged `badhandle` when
  // the caller named its call (a value never handed out, asked for as no type, is no miss).
  HandleObject* missed(WORD handle, HandleType type, std::string_view api) const;

  std::array<std::unique_ptr<Page>, kPages> pages_;
  std::array<std::size_t, static_cast<std::size_t>(HandleType::Count)> live_{};
  WORD next_ = kFirstWindow;
};

}  // namespace px
