/*
 * Keeps the library-wide data in a function-local static and the call state's sort index in its
 * global block. The index sits after the first 300 bytes as little-endian 16-bit entries.
 * readIndex and writeIndex copy it to or from a vector under a short lock and refuse when the
 * block holds less than 300 plus two bytes per entry, which stays true until refresh grows the
 * block after a scan.
 */
#include "filescan/browse_state.h"

#include "platform/kernel/memory.h"
#include "platform/user/winuser.h"

#include <cstring>

namespace filescan {

namespace {

BYTE* indexOf(BYTE* block) { return block + kStateBytes; }

}  // namespace

BrowseState::~BrowseState() {
  if (hState) GlobalFree(hState);
}

LibraryData& library() {
  static LibraryData data;
  return data;
}

BrowseState* stateOfDialog(HWND dialog) {
  const HWND parent = GetParent(dialog);
  // The dialog's parent identifies the call; the first taken slot with that parent wins.
  for (const BrowseSlot& slot : library().slots)
    if (slot.state && slot.hwndParent == parent) return slot.state;
  return nullptr;
}

bool setScanOrder(BrowseState& state) {
  std::vector<WORD> index(state.entries.count());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<WORD>(i);
  return writeIndex(state, index);
}

std::optional<std::vector<WORD>> readIndex(const BrowseState& state) {
  const WORD count = state.entries.count();
  std::vector<WORD> index(count);
  if (count == 0) return index;
  if (GlobalSize(state.hState) < kStateBytes + 2u * count) return std::nullopt;
  auto* block = static_cast<BYTE*>(GlobalLock(state.hState));
  if (!block) return std::nullopt;
  for (WORD i = 0; i < count; ++i) index[i] = static_cast<WORD>(indexOf(block)[2 * i] | (indexOf(block)[2 * i + 1] << 8));
  GlobalUnlock(state.hState);
  return index;
}

bool writeIndex(BrowseState& state, const std::vector<WORD>& index) {
  if (index.empty()) return true;
  if (GlobalSize(state.hState) < kStateBytes + 2 * index.size()) return false;
  auto* block = static_cast<BYTE*>(GlobalLock(state.hState));
  if (!block) return false;
  for (std::size_t i = 0; i < index.size(); ++i) {
    indexOf(block)[2 * i] = static_cast<BYTE>(index[i] & 0xFF);
    indexOf(block)[2 * i + 1] = static_cast<BYTE>(index[i] >> 8);
  }
  GlobalUnlock(state.hState);
  return true;
}

}  // namespace filescan
