/*
 * Turns each member's running produced count into increments of the shared progress state, and
 * works out the produced count at which the routine is next due, so beforeStep compares one number
 * per step. startMember must open each member, since account books only what lies beyond
 * counted_bytes_.
 */
#include "install/arj/progress.h"

#include <limits>

namespace install::arj {

void ProgressTicker::startMember() {
  counted_bytes_ = 0;
  planNextCall(0);
}

void ProgressTicker::finishMember(DWORD produced_bytes) { account(produced_bytes); }

void ProgressTicker::account(DWORD produced_bytes) {
  // Produced 8100 with 3000 already booked adds 5100.
  const DWORD fresh = produced_bytes - counted_bytes_;
  counted_bytes_ = produced_bytes;
  progress_.extractor_since_call_bytes += fresh;
  progress_.bytes_done += fresh;
}

void ProgressTicker::call(DWORD produced_bytes) {
  account(produced_bytes);
  if (progress_.progress_step > 0 && progress_.extractor_since_call_bytes >= progress_.progress_step) {
    progress_.extractor_since_call_bytes = 0;
    const int answer = progress_.routine ? progress_.routine(progress_.bytes_done / progress_.progress_step) : 0;
    if (answer == kProgressCancel) cancel_requested_ = true;
  }
  planNextCall(produced_bytes);
}

void ProgressTicker::planNextCall(DWORD produced_bytes) {
  if (progress_.progress_step == 0) {
    next_call_at_ = std::numeric_limits<DWORD>::max();
    return;
  }
  const DWORD since_call = progress_.extractor_since_call_bytes;
  // A count carried over from earlier members shortens the wait: 3000 carried with step 4000 makes
  // the call due 1000 bytes into this member.
  const DWORD missing = since_call >= progress_.progress_step ? 0 : progress_.progress_step - since_call;
  // Clamped so the due count cannot wrap past the DWORD maximum.
  const DWORD headroom = std::numeric_limits<DWORD>::max() - produced_bytes;
  next_call_at_ = produced_bytes + (missing < headroom ? missing : headroom);
}

}  // namespace install::arj
