/*
 * Keeps a fixed table of stream slots. A file is opened into the first free slot and is then
 * addressed by that slot's number, and every read, write, seek or query goes through the number to
 * the slot's stream. A number out of range, or a slot without a stream, makes each call return its
 * failure value. Streams still open are closed when the table is destroyed.
 */
#include "install/profile/file_slots.h"

#include "install/profile/text_helpers.h"

namespace install::profile {

namespace {

constexpr std::string_view kRefusedFileToken = "CARDFFFF.INI";
constexpr std::size_t kTokenSearchChars = 128;

const char* streamMode(SlotMode mode) {
  switch (mode) {
    case SlotMode::Read: return "rb";
    case SlotMode::Write: return "wb";
    case SlotMode::Append: return "ab";
    // The "x" flag makes the open fail where the file already exists.
    case SlotMode::CreateNew: return "wbx";
  }
  return nullptr;
}

}  // namespace

FileSlots::~FileSlots() {
  for (Slot& slot : slots_) {
    if (slot.stream) px::dos::fclose(slot.stream);
  }
}

int FileSlots::OpenFileSlot(std::string_view path, SlotMode mode) {
  // The refused name is sought without regard to case within the path's first 128 characters,
  // before any slot is taken.
  if (FindTokenNoCase(kRefusedFileToken, path, kTokenSearchChars)) return kNoSlot;
  for (std::size_t number = 0; number < slots_.size(); ++number) {
    Slot& slot = slots_[number];
    if (!slot.free) continue;
    const std::string path_text(path);
    slot.stream = px::dos::fopen(path_text.c_str(), streamMode(mode));
    // A failed open returns at once without trying another free slot, and the slot stays free.
    if (!slot.stream) return kNoSlot;
    slot.free = false;
    return static_cast<int>(number);
  }
  return kNoSlot;
}

int FileSlots::CloseFileSlot(int slot) {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  if (!stream) return -1;
  // The slot is emptied before its stream is closed, so it is free again even when fclose fails.
  slots_[static_cast<std::size_t>(slot)] = Slot{};
  return px::dos::fclose(stream) == 0 ? 0 : -1;
}

bool FileSlots::IsFileSlotAtEnd(int slot) const {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  // A slot with no stream reads as at end here and as an error in HasFileSlotError, so loops and
  // checks on a bad slot stop.
  return !stream || px::dos::feof(stream) != 0;
}

bool FileSlots::HasFileSlotError(int slot) const {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  return !stream || px::dos::ferror(stream) != 0;
}

int FileSlots::SeekFileSlot(int slot, long offset, int origin) {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  return stream ? px::dos::fseek(stream, offset, origin) : -1;
}

std::size_t FileSlots::ReadFileSlot(void* buffer, std::size_t size, std::size_t count, int slot) {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  return stream ? px::dos::fread(buffer, size, count, stream) : 0;
}

std::size_t FileSlots::WriteFileSlot(const void* buffer, std::size_t size, std::size_t count, int slot) {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  return stream ? px::dos::fwrite(buffer, size, count, stream) : 0;
}

long FileSlots::TellFileSlot(int slot) const {
  px::dos::Stream* stream = GetFileSlotStream(slot);
  return stream ? px::dos::ftell(stream) : -1;
}

px::dos::Stream* FileSlots::GetFileSlotStream(int slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(slot)].stream;
}

int FileSlots::FindFileSlot(const px::dos::Stream* stream) const {
  for (std::size_t number = 0; number < slots_.size(); ++number) {
    // Free slots hold a null stream, so a null argument never matches.
    if (stream && slots_[number].stream == stream) return static_cast<int>(number);
  }
  return kNoSlot;
}

std::size_t FileSlots::freeSlots() const {
  std::size_t count = 0;
  for (const Slot& slot : slots_) count += slot.free ? 1 : 0;
  return count;
}

}  // namespace install::profile
