// ZV_SHOWMESSAGE: a modal box in the library's light grey look, with an optional system icon,
// one or two texts and up to three buttons, that calls the caller's routine before it shows,
// once it has painted and after it has closed. Each open box has a block of its own; up to
// twenty can be open at once in the whole system.
#include "zvui/message_box.h"

#include "zvui/library_state.h"
#include "zvui/zvui.h"

#include "platform/kernel/memory.h"
#include "platform/kernel/routines.h"
#include "platform/user/dialogs/dialogs.h"

#include <cstring>

namespace zvui {

namespace {

using Routine = void(WORD);

WORD readWord(const BYTE* bytes, std::size_t at) { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); }
DWORD readDword(const BYTE* bytes, std::size_t at) {
  return static_cast<DWORD>(readWord(bytes, at)) | (static_cast<DWORD>(readWord(bytes, at + 2)) << 16);
}

// The first free entry with a fresh zeroed block; -1 when all are busy or there is no memory.
int takeBlock() {
  auto& table = library().messageBlocks;
  for (int i = 0; i < kMessageBlockCount; ++i) {
    MessageBlockEntry& entry = table[static_cast<std::size_t>(i)];
    if (entry.handle) continue;
    const HGLOBAL handle = GlobalAlloc(GHND, sizeof(MessageBlock));
    if (!handle) return -1;
    auto* block = static_cast<MessageBlock*>(GlobalLock(handle));
    if (!block) {
      GlobalFree(handle);
      return -1;
    }
    entry = MessageBlockEntry{handle, block, static_cast<DWORD>(sizeof(MessageBlock)), false};
    return i;
  }
  return -1;
}

void freeBlock(int index) {
  MessageBlockEntry& entry = library().messageBlocks[static_cast<std::size_t>(index)];
  GlobalUnlock(entry.handle);
  GlobalFree(entry.handle);
  entry = MessageBlockEntry{};
}

// The caller's record, with the caption and both texts always ending inside their fields.
void copyRecord(MessageBlock& block, const void* params) {
  std::memcpy(block.params, params, kParamsBytes);
  block.params[kCaptionAt + kCaptionBytes - 1] = 0;
  block.params[kText1At + kTextBytes - 1] = 0;
  block.params[kText2At + kTextBytes - 1] = 0;
}

}  // namespace

void callRoutine(const MessageBlock& block, WORD stage) {
  if (Routine* routine = px::routineOf<Routine>(readDword(block.params, kRoutineAt))) routine(stage);
}

MessageBlockEntry* blockOfDialog(HWND dialog) {
  for (MessageBlockEntry& entry : library().messageBlocks)
    if (entry.handle && entry.block->dialog == dialog) return &entry;
  return nullptr;
}

}  // namespace zvui

int ZV_SHOWMESSAGE(WORD value, HWND owner, const void* params) {
  using namespace zvui;
  if (!params) return 0;
  if (!owner) owner = GetActiveWindow();
  const int index = takeBlock();
  if (index < 0) return 0;
  MessageBlock& block = *library().messageBlocks[static_cast<std::size_t>(index)].block;
  copyRecord(block, params);
  block.value = value;
  callRoutine(block, 0);
  const int result = DialogBoxParam(library().hInstance, "zkErrMsgDlg", owner, ERRMSGDLGPROC,
                                    reinterpret_cast<LPARAM>(&block));
  callRoutine(block, 1);
  freeBlock(index);
  return result == -1 ? 0 : result;
}
