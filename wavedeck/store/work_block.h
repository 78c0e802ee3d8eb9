// A movable global block locked for its lifetime: the working memory of the store's file
// transfers, the clipboard's images and the Open dialog's file buffer.
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/memory.h"

#include <algorithm>

namespace wavedeck {

// data() is nullptr when the block could not be had. A request for 0 bytes takes 1, so the
// block is still there to lock.
class WorkBlock {
 public:
  explicit WorkBlock(DWORD bytes, UINT flags = GMEM_MOVEABLE)
      : handle_(GlobalAlloc(flags, std::max<DWORD>(bytes, 1))) {
    if (handle_ != 0) data_ = static_cast<BYTE*>(GlobalLock(handle_));
  }
  ~WorkBlock() {
    if (handle_ == 0) return;
    if (data_ != nullptr) GlobalUnlock(handle_);
    GlobalFree(handle_);
  }
  WorkBlock(const WorkBlock&) = delete;
  WorkBlock& operator=(const WorkBlock&) = delete;

  HGLOBAL handle() const { return handle_; }
  BYTE* data() const { return data_; }
  char* chars() const { return reinterpret_cast<char*>(data_); }

 private:
  HGLOBAL handle_ = 0;
  BYTE* data_ = nullptr;
};

}  // namespace wavedeck
