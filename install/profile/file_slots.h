// The installer's two file slots over the platform's buffered C streams. The section reader,
// the copy engine and the archive extractor open every file through them, so at most two
// files are open at a time. Any path naming CARDFFFF.INI is refused.
#pragma once

#include "platform/kernel/dosfiles.h"


#include <array>
#include <cstddef>
#include <string_view>

namespace install::profile {

// CreateNew writes a file it makes, only where no entry of the name exists (the open fails
// with errno EEXIST where one does).
enum class SlotMode { Read = 1, Write = 2, Append = 3, CreateNew = 4 };

inline constexpr int kNoSlot = -1;
inline constexpr std::size_t kFileSlotCount = 2;

class FileSlots {
 public:
  FileSlots() = default;
  FileSlots(const FileSlots&) = delete;
  FileSlots& operator=(const FileSlots&) = delete;
  ~FileSlots();

  // The slot number (0 or 1), or -1: a path naming CARDFFFF.INI, no free slot, or the
  // stream can't be opened ("rb", "wb", "ab").
  int OpenFileSlot(std::string_view path, SlotMode mode);
  // 0, or -1 when the slot has no stream or closing fails. The slot is free afterwards.
  int CloseFileSlot(int slot);

  bool IsFileSlotAtEnd(int slot) const;
  bool HasFileSlotError(int slot) const;
  int SeekFileSlot(int slot, long offset, int origin);
  std::size_t ReadFileSlot(void* buffer, std::size_t size, std::size_t count, int slot);
  std::size_t WriteFileSlot(const void* buffer, std::size_t size, std::size_t count, int slot);
  long TellFileSlot(int slot) const;
  px::dos::Stream* GetFileSlotStream(int slot) const;
  int FindFileSlot(const px::dos::Stream* stream) const;
  std::size_t freeSlots() const;

 private:
  struct Slot {
    px::dos::Stream* stream = nullptr;
    bool free = true;
  };
  std::array<Slot, kFileSlotCount> slots_{};
};

// A slot opened for one scope and closed when it ends.
class ScopedSlot {
 public:
  ScopedSlot(FileSlots& slots, std::string_view path, SlotMode mode)
      : slots_(slots), slot_(slots.OpenFileSlot(path, mode)) {}
  // Takes over a slot already open (kNoSlot: none).
  ScopedSlot(FileSlots& slots, int slot) : slots_(slots), slot_(slot) {}
  ScopedSlot(const ScopedSlot&) = delete;
  ScopedSlot& operator=(const ScopedSlot&) = delete;
  ~ScopedSlot() { close(); }

  bool isOpen() const { return slot_ != kNoSlot; }
  int slot() const { return slot_; }
  // 0, or -1 when closing failed (or nothing was open).
  int close() {
    if (slot_ == kNoSlot) return -1;
    const int result = slots_.CloseFileSlot(slot_);
    slot_ = kNoSlot;
    return result;
  }

 private:
  FileSlots& slots_;
  int slot_;
};

}  // namespace install::profile
