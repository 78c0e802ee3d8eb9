/*
 * Keeps the track table in a movable global block whose handle and count live in the player state.
 * LockedTracks locks it for a scope and hands out 1-based entries. ReplaceTrackTable allocates a
 * zeroed block for the caller to fill and store, and FreeTrackTable releases the current one.
 */
#include "discdeck/drive/track_table.h"

#include "discdeck/player_state.h"

#include "platform/kernel/memory.h"

namespace discdeck {

LockedTracks::LockedTracks() : block_(player().TrackTable) {
  if (!block_ || player().TrackCount <= 0) return;
  entries_ = static_cast<db::TrackEntry*>(GlobalLock(block_));
  if (entries_) count_ = static_cast<std::size_t>(player().TrackCount);
}

LockedTracks::~LockedTracks() {
  if (entries_) GlobalUnlock(block_);
}

db::TrackEntry* LockedTracks::track(int t) const {
  // Track 0, a negative track or one past the locked count gives null.
  if (t < 1 || static_cast<std::size_t>(t) > count_) return nullptr;
  return &entries_[t - 1];
}

bool ReplaceTrackTable(int count, HGLOBAL& newBlock) {
  // At least one entry is allocated, so a disc reporting 0 tracks still gets a block.
  newBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(std::max(count, 1)) * sizeof(db::TrackEntry));
  return newBlock != 0;
}

void FreeTrackTable() {
  if (player().TrackTable) GlobalFree(player().TrackTable);
  player().TrackTable = 0;
  player().TrackCount = 0;
}

}  // namespace discdeck
