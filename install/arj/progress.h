// Progress during extraction. The copy engine owns the progress state (its routine,
// ProgressStep and BytesDone); the extractor adds every output byte to BytesDone and to its
// own count of bytes since the last call, and calls the routine with
// BytesDone / ProgressStep when that count reaches ProgressStep. That count lives with the
// progress state, so members smaller than ProgressStep move the bar as they add up. No calls
// while ProgressStep is 0. A routine result of 2 asks for a cancel.
#pragma once

#include "platform/core/types.h"

#include <functional>

namespace install::arj {

inline constexpr int kProgressCancel = 2;

struct CopyProgress {
  std::function<int(DWORD value)> routine;
  DWORD progress_step = 0;
  DWORD bytes_done = 0;
  DWORD extractor_since_call_bytes = 0;  // the extractor's bytes since its last call
};

class ProgressTicker {
 public:
  explicit ProgressTicker(CopyProgress& progress) : progress_(progress) {}

  // Called before each decoding step with the bytes produced so far in this member.
  void beforeStep(DWORD produced_bytes) {
    if (produced_bytes >= next_call_at_) call(produced_bytes);
  }
  // Starts a member: its produced count begins at 0.
  void startMember();
  // Ends a member: BytesDone gets the bytes not yet counted.
  void finishMember(DWORD produced_bytes);
  bool cancelRequested() const { return cancel_requested_; }
  void clearCancel() { cancel_requested_ = false; }

 private:
  void account(DWORD produced_bytes);
  void call(DWORD produced_bytes);
  void planNextCall(DWORD produced_bytes);

  CopyProgress& progress_;
  DWORD counted_bytes_ = 0;       // of this member, already added to BytesDone
  DWORD next_call_at_ = 0;        // produced count at which the next call is due
  bool cancel_requested_ = false;
};

}  // namespace install::arj
